// A server result larger than a page is read a page at a time (a cursor): the rows come in the order of one plain
// read whatever the page they are on, a write or a transaction's end while a reader is open leaves the reader its
// rows and is seen at once by other workstations, and a failure on a later page takes back only the read.
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgCursor.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <algorithm>
#include <QTemporaryDir>
#include <optional>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// Past the first page and the second (256 + 512 rows), ending inside the third.
constexpr int kRows = PgCursor::kFirstPage * 3 + 37;

// The name of the row with Id id: every name differs, and the name order is not the id order.
QString NameOf(int id)
{
    return QStringLiteral("N%1").arg((id * 37) % kRows, 4, 10, QLatin1Char('0'));
}

// The Id of the row whose name is N<n>.
int IdNamed(int n)
{
    int id = 1;
    while ((id * 37) % kRows != n)
        ++id;
    return id;
}

class PgCursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        cluster = kyxtest::PgTestCluster::Shared(&why);
        if (!cluster)
            GTEST_SKIP() << why.toStdString();
        const QString database = QStringLiteral("cursors");
        ASSERT_TRUE(cluster->CreateDatabase(database));
        first = Open(database);
        second = Open(database);
        first->ExecSQL(QStringLiteral("drop table if exists People"), {}, Session::dbData);
        CreateTable(*first, Session::dbData, QStringLiteral("People.db"),
                    {{QStringLiteral("Id"), ftInteger, 0, true}, {QStringLiteral("Name"), ftString, 20, false}},
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                     {QStringLiteral("ByName"), QStringLiteral("Name"), IndexOptions()}});
        Transaction tx(*first);
        for (int id = 1; id <= kRows; ++id)
            first->ExecSQL(QStringLiteral("insert into People.db (Id, Name) values (?1, ?2)"), {id, NameOf(id)},
                           Session::dbData);
        tx.Commit();
    }

    std::unique_ptr<Session> Open(const QString& database)
    {
        auto session = std::make_unique<Session>(std::make_unique<PgEngine>(cluster->Options(database)));
        QDir(root.path()).mkpath(QStringLiteral("DATA"));
        session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
        return session;
    }

    QString Sql(Session& s, const QString& sql) { return s.Translate(sql, s.Schema(Session::dbData)).Sql; }

    // The names of a plain read of every row in name order, as a second workstation reads them now.
    QStringList PlainNames()
    {
        QStringList names;
        Query q(second.get(), Session::dbData, QStringLiteral("select Name from People.db order by Name"));
        for (q.Open(); !q.Eof(); q.Next())
            names << q.FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    }

    kyxtest::PgTestCluster* cluster = nullptr;
    QTemporaryDir root;
    std::unique_ptr<Session> first;
    std::unique_ptr<Session> second;
};

} // namespace

TEST_F(PgCursorTest, AListLargerThanAPageReadsForwardBackAndLastInThePlainOrderWithRowsChangedMeanwhile)
{
    QStringList expected;
    for (int n = 0; n < kRows; ++n)
        expected << QStringLiteral("N%1").arg(n, 4, 10, QLatin1Char('0'));
    ASSERT_EQ(PlainNames(), expected);

    Query q(first.get(), Session::dbData, QStringLiteral("select Id, Name from People.db order by Name"));
    q.Open();
    // Another workstation changes a row the open did not read and takes one away.
    const int changed = IdNamed(kRows - 20);
    const int removed = IdNamed(kRows - 40);
    second->ExecSQL(QStringLiteral("update People.db set Name = ?1 where Id = ?2"),
                    {QStringLiteral("N9999"), changed}, Session::dbData);
    second->ExecSQL(QStringLiteral("delete from People.db where Id = ?1"), {removed}, Session::dbData);
    expected = PlainNames();
    ASSERT_EQ(expected.size(), kRows - 1);
    ASSERT_EQ(expected.back(), QStringLiteral("N9999"));

    QStringList forward;
    for (; !q.Eof(); q.Next())
        forward << q.FieldByName(QStringLiteral("Name"))->AsString();
    EXPECT_EQ(forward, expected);

    QStringList back;
    for (q.Last(); !q.Bof(); q.Prior())
        back.prepend(q.FieldByName(QStringLiteral("Name"))->AsString());
    EXPECT_EQ(back, expected);

    Query last(first.get(), Session::dbData, QStringLiteral("select Id, Name from People.db order by Name"));
    last.Open();
    last.Last();
    EXPECT_EQ(last.FieldByName(QStringLiteral("Id"))->AsInteger(), changed);
    EXPECT_EQ(last.RecordCount(), kRows - 1);
}

// A write, a transaction begun or ended while a reader is open: the reader keeps every row of its result in its
// order, and the write is committed at once, not held back by the reader.
TEST_F(PgCursorTest, AWriteOrATransactionWhileAReaderIsOpenLeavesTheReaderItsRowsAndIsSeenAtOnce)
{
    struct Case {
        const char* name;
        bool inTransaction;
    };
    for (const Case& c : {Case{"on its own", false}, Case{"in a transaction", true}}) {
        SCOPED_TRACE(c.name);
        std::optional<Transaction> tx;
        if (c.inTransaction)
            tx.emplace(*first);
        Statement reader(*first, Sql(*first, QStringLiteral("select Id from People.db order by Id")));
        QList<qint64> ids;
        for (int i = 0; i < PgCursor::kFirstPage + 10 && reader.Step(); ++i)
            ids << reader.ColumnInt64(0);
        first->ExecSQL(QStringLiteral("update People.db set Name = ?1 where Id = 1"), {QString::fromLatin1(c.name)},
                       Session::dbData);
        if (tx)
            tx->Commit();
        Statement seen(*second, Sql(*second, QStringLiteral("select Name from People.db where Id = 1")));
        ASSERT_TRUE(seen.Step());
        EXPECT_EQ(seen.Column(0).toString(), QString::fromLatin1(c.name));
        while (reader.Step())
            ids << reader.ColumnInt64(0);
        ASSERT_EQ(ids.size(), kRows);
        for (int i = 0; i < kRows; ++i)
            ASSERT_EQ(ids[i], i + 1);
    }
}

// A row that fails past the first page fails the read there; the transaction around it goes on.
TEST_F(PgCursorTest, AFailureOnALaterPageFailsTheReadAndKeepsTheTransaction)
{
    Transaction tx(*first);
    first->ExecSQL(QStringLiteral("update People.db set Name = 'kept' where Id = 1"), {}, Session::dbData);
    {
        Statement reader(*first, Sql(*first, QStringLiteral("select 1 / (Id - ?1) from People.db order by Id")));
        reader.Bind(1, kRows - 3);
        int read = 0;
        EXPECT_THROW(
            {
                while (reader.Step())
                    ++read;
            },
            DbError);
        EXPECT_GE(read, PgCursor::kFirstPage);
    }
    first->ExecSQL(QStringLiteral("update People.db set Name = 'also kept' where Id = 2"), {}, Session::dbData);
    tx.Commit();
    Statement seen(*second, Sql(*second, QStringLiteral("select Name from People.db where Id <= 2 order by Id")));
    ASSERT_TRUE(seen.Step());
    EXPECT_EQ(seen.Column(0).toString(), QStringLiteral("kept"));
    ASSERT_TRUE(seen.Step());
    EXPECT_EQ(seen.Column(0).toString(), QStringLiteral("also kept"));
}

// A reader that goes beyond its first page gives each row of its result once: rows that tie in its order (which a
// statement that reads only the first page may place otherwise than one that reads them all), and after a row
// another workstation adds in front of the place the reader has reached.
TEST_F(PgCursorTest, AReaderPastItsFirstPageGivesEachRowOnce)
{
    struct Case {
        const char* name;
        bool addInFront;
    };
    int added = kRows;
    for (const Case& c : {Case{"rows that tie", false}, Case{"a row added in front meanwhile", true}}) {
        SCOPED_TRACE(c.name);
        Statement reader(*first, Sql(*first, QStringLiteral("select Id from People.db order by substr(Name, 1, 3)")));
        QList<qint64> ids;
        for (int i = 0; i < PgCursor::kFirstPage && reader.Step(); ++i)
            ids << reader.ColumnInt64(0);
        if (c.addInFront)
            second->ExecSQL(QStringLiteral("insert into People.db (Id, Name) values (?1, 'N000')"), {++added},
                            Session::dbData);
        while (reader.Step())
            ids << reader.ColumnInt64(0);
        if (c.addInFront)
            ids.removeAll(added); // the added row may come or not: it was not there when the read began
        std::sort(ids.begin(), ids.end());
        ASSERT_EQ(ids.size(), kRows);
        for (int i = 0; i < kRows; ++i)
            ASSERT_EQ(ids[i], i + 1);
    }
}
