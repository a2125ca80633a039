#include "screens/lists/rules/uListSource.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

class ListSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbCompany, scratch.path());
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"),
                    {{QStringLiteral("Control"), ftString, 10, false},
                     {QStringLiteral("Own1LastName"), ftString, 30, false},
                     {QStringLiteral("Plate"), ftString, 10, false}},
                    {});
        CreateTable(session, Session::dbCompany, QStringLiteral("RegtPg"),
                    {{QStringLiteral("Control"), ftString, 10, false},
                     {QStringLiteral("Own1LastName"), ftString, 30, false},
                     {QStringLiteral("Plate"), ftString, 10, false}},
                    {});
        const char* rows[][3] = {{"1", "SMITH", "C"}, {"2", "JONES", "A"}, {"3", "SMITHERS", "B"}};
        for (const auto& row : rows)
            Exec(QStringLiteral("insert into Regt (Control, Own1LastName, Plate) values ('%1', '%2', '%3')")
                     .arg(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), QString::fromLatin1(row[2])));
        Exec(QStringLiteral("insert into RegtPg (Control, Own1LastName, Plate) values ('9', 'ARCHIVED', 'Z')"));
    }
    void Exec(const QString& sql)
    {
        Query q(&session, Session::dbCompany, sql);
        q.ExecSQL();
    }
    QStringList Controls()
    {
        QStringList controls;
        for (query.First(); !query.Eof(); query.Next())
            controls << query.FieldByName(QStringLiteral("Control"))->AsString();
        return controls;
    }

    kyxtest::ScratchDir scratch;
    Session session{QStringLiteral("list-source-test")};
    Query query{&session, Session::dbCompany};
};

} // namespace

TEST_F(ListSourceTest, FilterSurvivesSortAndViewSwitch)
{
    TListSource source(query);
    source.Statement().SetMainQueryText(QStringLiteral("select * from regt.db"));
    source.Statement().SetSort(QStringLiteral("Plate"), false); // as read from the layout file
    source.ResetQuery();
    EXPECT_EQ(Controls(), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));

    source.SetQuickFilter(QStringLiteral("Own1LastName"), QStringLiteral("SMITH"));
    EXPECT_EQ(Controls(), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    source.SortOn(QStringLiteral("Plate")); // descending now; the filter column is found again
    EXPECT_EQ(Controls(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));

    source.SetQuickFilter(QString(), QStringLiteral("SMITH")); // no column chosen: every row
    EXPECT_EQ(Controls().size(), 3);

    source.SetQuickFilter(QStringLiteral("Own1LastName"), QString());
    source.SwitchTable(QStringLiteral("regt.db"), QStringLiteral("regtpg.db"));
    EXPECT_EQ(Controls(), QStringList{QStringLiteral("9")});
}

TEST_F(ListSourceTest, ALayoutSortThatIsNoColumnLeavesTheListUnsorted)
{
    TListSource source(query);
    source.Statement().SetMainQueryText(QStringLiteral("select * from regt.db"));
    source.Statement().SetSort(QStringLiteral("Plate) ; delete from Regt; --"), false);
    source.ResetQuery();
    EXPECT_EQ(Controls().size(), 3);
    EXPECT_EQ(query.SQL(), QStringLiteral("select * from regt.db"));
}

// A screen whose query filters through the shared filter: the source hands the field of the query as it is
// now before each row is tested, takes it back before the query closes (so the shared filter never holds a
// field of a closed query) and gives the query its own handlers back when the screen goes.
TEST_F(ListSourceTest, ThePublisherNeverHoldsAFieldOfAClosedQuery)
{
    Field* shared = nullptr;
    QString sharedText;
    int ownCloses = 0;
    query.BeforeClose = [&](Dataset&) { ++ownCloses; };
    query.OnFilterRecord = [&](Dataset& row, bool& accept) {
        accept = shared == nullptr || sharedText.isEmpty() || &shared->DataSet() != &row ||
                 shared->DisplayText().contains(sharedText);
    };
    {
        TListSource source(query, [&](Field* field, const QString& text) {
            if (field != nullptr) {
                EXPECT_TRUE(query.Active()) << "a field of a closed query";
            }
            shared = field;
            sharedText = text;
        });
        source.Statement().SetMainQueryText(QStringLiteral("select * from regt.db"));
        source.ResetQuery();
        source.SetQuickFilter(QStringLiteral("Own1LastName"), QStringLiteral("SMITH"));
        EXPECT_EQ(Controls(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        source.SortOn(QStringLiteral("Plate")); // a reopen: new fields
        EXPECT_EQ(Controls(), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
        EXPECT_EQ(shared, query.FindField(QStringLiteral("Own1LastName")));

        query.Close(); // closed from elsewhere (a list refresh)
        EXPECT_EQ(shared, nullptr);
        EXPECT_GE(ownCloses, 1);
        query.Open();
        EXPECT_EQ(Controls(), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    }
    EXPECT_EQ(shared, nullptr);
    const int closes = ownCloses;
    query.Close();
    EXPECT_EQ(ownCloses, closes + 1); // the query's own handler is back
}

TEST_F(ListSourceTest, TheStatusFilterAndTheSearchFilterTogether)
{
    TListSource source(query);
    source.Statement().SetMainQueryText(QStringLiteral("select * from regt.db"));
    source.ResetQuery();
    source.SetFilterExpression(QStringLiteral("(Plate = 'A' OR Plate = 'B')"));
    source.SetQuickFilter(QStringLiteral("Own1LastName"), QStringLiteral("SMITH"));
    EXPECT_EQ(Controls(), QStringList{QStringLiteral("3")});
    // Clearing the search keeps the status filter on.
    source.SetQuickFilter(QStringLiteral("Own1LastName"), QString());
    EXPECT_TRUE(query.Filtered());
    EXPECT_EQ(Controls(), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    source.SetFilterExpression(QString());
    EXPECT_FALSE(query.Filtered());
    EXPECT_EQ(Controls().size(), 3);
}

// Where the search column holds the text the table stores, SQLite picks the rows; a statement that the query
// cannot narrow, or a column shown through a get-text hook, leaves it to the record filter. The clerk sees the
// same rows in the same order either way, with the status filter and a sort.
TEST_F(ListSourceTest, TheSearchInSqlGivesTheRowsOfTheRecordFilter)
{
    const char* more[][3] = {{"4", "50% OFF", "A"}, {"5", "A_B", "B"}, {"6", "O'BRIEN", "C"},
                             {"7", "o'brien", "A"}, {"8", nullptr, "B"},   {"9", "", "C"}};
    for (const auto& row : more) {
        Query insert(&session, Session::dbCompany,
                     QStringLiteral("insert into Regt (Control, Own1LastName, Plate) values (:C, :N, :P)"));
        insert.ParamByName(QStringLiteral("C"))->SetAsString(QString::fromLatin1(row[0]));
        insert.ParamByName(QStringLiteral("N"))->SetValue(row[1] ? QVariant(QString::fromLatin1(row[1])) : QVariant());
        insert.ParamByName(QStringLiteral("P"))->SetAsString(QString::fromLatin1(row[2]));
        insert.ExecSQL();
    }
    const QString status = QStringLiteral("(Plate = 'A' OR Plate = 'B')");
    const struct {
        const char* text;
        const char* sort;
        bool descending;
        bool status;
        const char* controls;
    } cases[] = {
        {"SMITH", "", false, false, "1 3"}, {"%", "", false, false, "4"},
        {"_", "Plate", false, false, "5"},  {"'", "Plate", true, false, "6 7"},
        {"o'b", "", false, false, "7"},     {"smith", "", false, false, ""},
        {"", "Plate", false, true, "2 4 7 3 5 8"}, {"S", "", false, true, "2 3"},
        {"H", "Plate", true, true, "3"},    {"N", "Control", true, false, "6 2"},
    };
    const QString plain = QStringLiteral("select * from regt.db");
    const QString computed = QStringLiteral("select Control, Own1LastName || '' as Own1LastName, Plate from regt.db");
    for (const auto& c : cases) {
        const QString label = QString::fromLatin1(c.text) + u' ' + QString::fromLatin1(c.sort);
        for (int road = 0; road < 3; ++road) { // in SQL; a statement it cannot narrow; a field with a hook
            query.Close();
            TListSource source(query);
            source.Statement().SetMainQueryText(road == 1 ? computed : plain);
            source.Statement().SetSort(QString::fromLatin1(c.sort), c.descending);
            source.ResetQuery();
            if (road == 2)
                query.FieldByName(QStringLiteral("Own1LastName"))->OnGetText = [](Field& f, QString& text, bool) {
                    text = f.AsString();
                };
            source.SetFilterExpression(c.status ? status : QString());
            source.SetQuickFilter(QStringLiteral("Own1LastName"), QString::fromLatin1(c.text));
            EXPECT_EQ(Controls().join(u' ').toStdString(), c.controls) << qPrintable(label) << " road " << road;
            EXPECT_EQ(query.SearchApplied(), road == 0 && *c.text != 0) << qPrintable(label) << " road " << road;
        }
    }
}
