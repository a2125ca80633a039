// The registration list's "Name" column shows first name first; sorting on it orders the deals by the last name,
// then the first name of the party shown (the lessee of a lease, a company by its name), both ways, whether the
// rows are read by rowid in order or with the statement's own ORDER BY.
#include "screens/lists/rules/uListSource.h"
#include "screens/lists/rules/uRegtListRules.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "Lib/dictionary/DDCsv.h"
#include "support/FieldCsvDictionary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kyx::db;

namespace
{

class RegtNameSortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbCompany, scratch.path());
        QList<FieldDef> columns;
        for (const char* name : {"Control", "Own1Type", "Own1FirstName", "Own1LastName", "LeaseNameType",
                                 "LeaseFirstName", "LeaseName", "NameDesc"})
            columns.append({QString::fromLatin1(name), ftString, 45, false});
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), columns, {});
        Fill();
    }
    void Fill()
    {
        // control, owner type, first, last, lessee type, lessee first, lessee last, the name as shown
        const char* rows[][8] = {
            {"1", "I", "JOHN", "ZIMMER", "", "", "", "JOHN ZIMMER"},
            {"2", "I", "ZACH", "ADAMS", "", "", "", "ZACH ADAMS"},
            {"3", "I", "anna", "adams", "", "", "", "anna adams"},
            {"4", "C", "", "BAKER MOTORS", "", "", "", "BAKER MOTORS"},
            {"5", "L", "", "ACME LEASING", "I", "BOB", "MILLER", "BOB MILLER"},
            {"6", "L", "", "ACME LEASING", "C", "", "CARTER FLEET", "CARTER FLEET"},
            {"7", nullptr, "AL", "BAKER", nullptr, nullptr, nullptr, "AL BAKER"},
        };
        for (const auto& row : rows) {
            Query insert(&session, Session::dbCompany,
                         QStringLiteral("insert into Regt (Control, Own1Type, Own1FirstName, Own1LastName, "
                                        "LeaseNameType, LeaseFirstName, LeaseName, NameDesc) "
                                        "values (:A, :B, :C, :D, :E, :F, :G, :H)"));
            for (int i = 0; i < 8; ++i)
                insert.Params(i)->SetValue(row[i] != nullptr ? QVariant(QString::fromLatin1(row[i])) : QVariant());
            insert.ExecSQL();
        }
    }
    QString Controls()
    {
        QStringList controls;
        for (query.First(); !query.Eof(); query.Next())
            controls << query.FieldByName(QStringLiteral("Control"))->AsString();
        return controls.join(u' ');
    }

    kyxtest::ScratchDir scratch;
    Session session{QStringLiteral("regt-name-sort-test")};
    Query query{&session, Session::dbCompany};
};

TEST_F(RegtNameSortTest, TheNameColumnSortsByLastNameThenFirstName)
{
    const struct {
        const char* statement; // read by rowid in order, or run with its own ORDER BY
        bool descending;
        const char* controls;
    } cases[] = {
        {"select * from regt.db", false, "3 2 7 4 6 5 1"},
        {"select * from regt.db", true, "1 5 6 4 7 2 3"},
        {"select *, '' as Shown from regt.db", false, "3 2 7 4 6 5 1"},
    };
    for (const auto& c : cases) {
        query.Close();
        TListSource source(query);
        source.Statement().SetMainQueryText(QString::fromLatin1(c.statement));
        source.Statement().SetSortTerms(QStringLiteral("NameDesc"), RegtNameSortTerms());
        source.Statement().SetSort(QStringLiteral("NameDesc"), c.descending);
        source.ResetQuery();
        EXPECT_EQ(Controls().toStdString(), c.controls) << c.statement << (c.descending ? " desc" : "");
    }
}

TEST_F(RegtNameSortTest, WithoutTheNameColumnsTheShownTextIsTheOrder)
{
    TListSource source(query);
    source.Statement().SetMainQueryText(QStringLiteral("select Control, NameDesc from regt.db"));
    source.Statement().SetSortTerms(QStringLiteral("NameDesc"), RegtNameSortTerms());
    source.Statement().SetSort(QStringLiteral("NameDesc"), false);
    source.ResetQuery();
    EXPECT_EQ(Controls().toStdString(), "7 4 5 6 1 2 3"); // SQLite's own order: upper case before lower
    source.SortOn(QStringLiteral("Control"));
    EXPECT_EQ(Controls().toStdString(), "1 2 3 4 5 6 7");
}

// The registration table as the shipped dictionary makes it: the Name sort reads each screenful through the
// dictionary's index of its terms (so a screenful costs the same at any number of deals), in the same order.
class ShippedRegtNameSortTest : public RegtNameSortTest
{
protected:
    void SetUp() override
    {
        KYX_SQLITE_ONLY("it reads the embedded engine's plans of the statements it traces");
        session.OpenDatabase(Session::dbCompany, scratch.path());
        const TDDCsvFile csv = DDReadCsvFile(kyxtest::programDir() + QStringLiteral("/ddFields.csv"));
        ASSERT_TRUE(csv.Error.isEmpty()) << csv.Error.toStdString();
        const TDDTableLayout layout =
            kyxtest::dictionaryFromFieldCsv(csv).Layout(QStringLiteral("Regt"), QStringLiteral("Regt"));
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), layout.Fields, layout.Indexes);
        Fill();
    }

    static int Note(unsigned, void* context, void* statement, void*)
    {
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        if (sql.contains(QLatin1String(" LIMIT ")))
            static_cast<QStringList*>(context)->append(sql);
        return 0;
    }

    QString Plan(const QString& sql)
    {
        Statement plan(session, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QStringList steps;
        while (plan.Step())
            steps << plan.Column(3).toString();
        return steps.join(QStringLiteral("; "));
    }
};

TEST_F(ShippedRegtNameSortTest, EachScreenfulIsReadThroughTheNameIndexInTheSameOrder)
{
    for (const bool descending : {false, true}) {
        QStringList pages;
        sqlite3_trace_v2(session.Handle(), SQLITE_TRACE_STMT, Note, &pages);
        query.Close();
        TListSource source(query);
        source.Statement().SetMainQueryText(QStringLiteral("select * from regt.db"));
        source.Statement().SetSortTerms(QStringLiteral("NameDesc"), RegtNameSortTerms());
        source.Statement().SetSort(QStringLiteral("NameDesc"), descending);
        source.ResetQuery();
        EXPECT_EQ(Controls().toStdString(), descending ? "1 5 6 4 7 2 3" : "3 2 7 4 6 5 1");
        sqlite3_trace_v2(session.Handle(), 0, nullptr, nullptr);
        ASSERT_FALSE(pages.isEmpty());
        for (const QString& page : pages) {
            const QString plan = Plan(page);
            EXPECT_TRUE(plan.contains(QLatin1String("USING INDEX Regt$ixNameSort"))) << plan.toStdString();
            // (descending, the rows of one name stay in the order they came: SQLite sorts those few)
            EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE FOR ORDER BY"))) << plan.toStdString() << "\n" << page.toStdString();
        }
    }
}

} // namespace
