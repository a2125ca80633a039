// The list grid's rows: read in batches as the view asks for them, the query's current record as the current
// row (the rows are read on to it), and read again when the query reopens on other rows or its filter changes.
#include "screens/lists/uListGridModel.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "support/TestSupport.h"
#include "support/SqliteTrace.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kyx::db;

namespace
{

constexpr int kRows = 300;

class ListGridModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbCompany, scratch.path());
        const FieldDefList fields{{QStringLiteral("Control"), ftString, 10, false},
                                  {QStringLiteral("TransactionStatus"), ftString, 1, false}};
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), fields, {});
        CreateTable(session, Session::dbCompany, QStringLiteral("RegtPg"), fields, {});
        Transaction tx(session);
        for (int i = 1; i <= kRows; ++i)
            session.ExecSQL(QStringLiteral("insert into Regt values (?1, ?2)"),
                            {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                             i % 2 ? QStringLiteral("I") : QStringLiteral("T")},
                            Session::dbCompany);
        session.ExecSQL(QStringLiteral("insert into RegtPg values ('P1', 'T')"), {}, Session::dbCompany);
        tx.Commit();
        query.SetSQL(QStringLiteral("select * from regt.db"));
        query.Open();
        source.SetDataSet(&query);
        model.SetColumns({TListColumn{QStringLiteral("Control"), 60, QStringLiteral("Control #"), true},
                          TListColumn{QStringLiteral("Missing"), 60, QString(), true}});
        model.SetDataSource(&source);
    }
    void TearDown() override { model.SetDataSource(nullptr); }
    QString Text(int row, int column = 0) { return model.data(model.index(row, column)).toString(); }

    kyxtest::ScratchDir scratch;
    Session session{QStringLiteral("grid-model-test")};
    Query query{&session, Session::dbCompany};
    DataSource source;
    TListGridModel model;
};

} // namespace

TEST_F(ListGridModelTest, ReadsTheRowsInBatchesAsTheViewAsks)
{
    EXPECT_EQ(model.rowCount(), TListGridModel::kBatchRows);
    EXPECT_EQ(Text(0), QStringLiteral("C001"));
    EXPECT_EQ(Text(0, 1), QString()); // a layout column the query does not have stays empty
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Control #"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Missing"));
    EXPECT_EQ(model.CurrentRow(), 0);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(Text(kRows - 1), QStringLiteral("C300"));
    EXPECT_EQ(model.CurrentRow(), 0); // reading moved nothing
}

TEST_F(ListGridModelTest, TheCurrentRecordIsTheCurrentRowAndMovesBothWays)
{
    QSignalSpy current(&model, &TListGridModel::currentRowChanged);
    ASSERT_TRUE(query.Locate(QStringLiteral("Control"), QStringLiteral("C250")));
    EXPECT_EQ(model.CurrentRow(), 249); // read on to it
    EXPECT_EQ(current.last().at(0).toInt(), 249);
    model.MoveTo(10);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Control"))->AsString(), QStringLiteral("C011"));
}

// A record far down the list, found after a sort: the rows on the way show their own texts in the list's order, and
// the cursor stays on the record found.
TEST_F(ListGridModelTest, TheRowsOnTheWayToAFarRecordShowTheirOwnTexts)
{
    struct Case {
        bool descending;
        const char* control;
        int row;
    };
    for (const Case& c : {Case{false, "C250", 249}, Case{true, "C050", 250}}) {
        query.Close();
        query.SetOrderBy(QStringLiteral("Control"), c.descending);
        query.Open();
        ASSERT_TRUE(query.Locate(QStringLiteral("Control"), QString::fromLatin1(c.control)));
        EXPECT_EQ(model.CurrentRow(), c.row) << c.control;
        ASSERT_GT(model.rowCount(), c.row) << c.control;
        for (int row = 0; row < model.rowCount(); ++row) {
            const int number = c.descending ? kRows - row : row + 1;
            ASSERT_EQ(Text(row), QStringLiteral("C%1").arg(number, 3, 10, QLatin1Char('0'))) << c.control << " " << row;
        }
        EXPECT_EQ(query.FieldByName(QStringLiteral("Control"))->AsString(), QString::fromLatin1(c.control));
    }
}

TEST_F(ListGridModelTest, AReopenOrAFilterReadsTheRowsAgain)
{
    query.DisableControls();
    query.Close();
    query.SetSQL(QStringLiteral("select * from regtpg.db"));
    query.Open();
    query.EnableControls();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(Text(0), QStringLiteral("P1"));

    query.Close();
    query.SetSQL(QStringLiteral("select * from regt.db"));
    query.Open();
    query.SetFilter(QStringLiteral("TransactionStatus = 'T'"));
    query.SetFiltered(true);
    EXPECT_EQ(Text(0), QStringLiteral("C002"));
    EXPECT_EQ(Text(1), QStringLiteral("C004"));
    query.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

TEST_F(ListGridModelTest, TheRowColourComesFromEachRow)
{
    model.SetRowColour([](Dataset& row) -> std::optional<QColor> {
        if (row.FieldByName(QStringLiteral("TransactionStatus"))->AsString() == QLatin1String("I"))
            return QColor(Qt::red);
        return std::nullopt;
    });
    model.Reload();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::ForegroundRole).isValid());
}

// A record three quarters down a sorted list of thousands (a clerk's sort that comes back to his row): the model
// reads the rows it shows and their places, not every row between the first screenful and the record; a row far up
// the list, shown or gone to later, is still the list's row of that place.
TEST_F(ListGridModelTest, AFarRecordHasTheModelReadOnlyTheRowsItShows)
{
    KYX_SQLITE_ONLY("the rows read are counted with the embedded engine's own trace");
    constexpr int kMany = 3000;
    {
        Transaction tx(session);
        for (int i = kRows + 1; i <= kMany; ++i)
            session.ExecSQL(QStringLiteral("insert into Regt values (?1, 'T')"), {QStringLiteral("C%1").arg(i)},
                            Session::dbCompany);
        tx.Commit();
    }
    Query plain(&session, Session::dbCompany, QStringLiteral("select Control from regt.db order by Control desc, rowid"));
    plain.Open();
    QStringList expected;
    for (; !plain.Eof(); plain.Next())
        expected << plain.FieldByName(QStringLiteral("Control"))->AsString();
    ASSERT_EQ(expected.size(), kMany);
    query.Close();
    query.SetOrderBy(QStringLiteral("Control"), true);
    query.Open();
    const int far = kMany * 3 / 4;
    int rowsGiven = 0;
    {
        RowsGiven rows(session);
        ASSERT_TRUE(query.Locate(QStringLiteral("Control"), expected[far]));
        EXPECT_EQ(model.CurrentRow(), far);
        for (int row = far - 30; row <= far; ++row)
            ASSERT_EQ(Text(row), expected[row]) << row;
        rowsGiven = rows.Count();
    }
    EXPECT_LT(rowsGiven, far / 2); // a walk back to the first screenful reads some two thousand
    for (const int row : {far / 3, 70, far - 200}) {
        EXPECT_EQ(Text(row), expected[row]) << row;
        model.MoveTo(row);
        EXPECT_EQ(query.FieldByName(QStringLiteral("Control"))->AsString(), expected[row]) << row;
        EXPECT_EQ(model.CurrentRow(), row);
        EXPECT_EQ(model.BookmarkAt(row), query.GetBookmark());
    }
}
