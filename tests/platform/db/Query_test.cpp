/*
 * Checks that a Query gives the right rows and writes the right changes, by comparing what its
 * cursor shows with what the session, a plain Statement or a simpler Query reads from the same
 * tables. A test sets the SQL, the parameters, the live or cached mode, the order and the search,
 * opens the query, then moves, edits and applies. The fixtures derive from one another to share
 * helpers, but each SetUp calls the base DbFixture directly and fills People with rows of its own.
 * Several tests open a second workstation on the data to write while a result is half read. The
 * last two tests stand apart from the fixtures: one calls a function on SQL text, the other opens
 * its own session in a scratch directory.
 */
#include "DbTestFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTerms.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <functional>

using namespace kyx::db;

namespace
{

// The tests below rely on the exact sample rows: Id 1 is Ann of York with an amount of 10.00, Id 2
// is Bob with 2.50. A change to CreateSamplePeople breaks the literal names, counts and sums they
// expect.
class QueryTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateSamplePeople(2);
    }

    // Reads the table through the session and not through the query under test, so it shows what
    // is really stored while a query still holds unapplied edits. The inner select fixes the order
    // before group_concat joins the rows, and coalesce keeps a row without a name visible: Id 3
    // with a null name gives "3:", where a plain concatenation would give null and drop the row.
    QString Names()
    {
        return session
            ->SelectValue(QStringLiteral("select group_concat(Id || ':' || coalesce(Name, ''), ' ') from "
                                         "(select * from People order by Id)"))
            .toString();
    }

    // The order is update, insert, delete. :OLD_Id carries the key as it was read and :Id the key
    // as edited, so a row whose key changes is still found. Callers keep the returned object in a
    // local declared before the query, because SetUpdateObject takes a pointer to it.
    static UpdateSql PeopleUpdates()
    {
        return {QStringLiteral("update People.db set Id = :Id, Name = :Name, City = :City where Id = :OLD_Id"),
                QStringLiteral("insert into People.db (Id, Name, City) values (:Id, :Name, :City)"),
                QStringLiteral("delete from People.db where Id = :OLD_Id")};
    }
};

// The four texts are stored and then searched for through parameters, so each must come back
// unchanged and match exactly one row. The closing count of 2 + 4 = 6 shows that no text ran as
// SQL: nothing was dropped or deleted.
TEST_F(QueryTest, HostileTextInParametersIsOnlyEverAValue)
{
    // The last text looks like parameter markers and ends in a backslash. It would come back
    // altered if parameters were pasted into the statement, or if the text of a value were scanned
    // for markers again.
    const QStringList hostile{QStringLiteral("'; DROP TABLE People; --"), QStringLiteral("x' OR '1'='1"),
                              QStringLiteral("Robert\"); DELETE FROM People;--"), QStringLiteral(":Name ?1 \\")};
    Query insert(session.get(), Session::dbData,
                 QStringLiteral("insert into People.db (Id, Name) values (:Id, :Name)"));
    for (int i = 0; i < hostile.size(); ++i) {
        insert.ParamByName(QStringLiteral("Id"))->SetAsInteger(10 + i);
        // The statement says :Name and the lookup says "name", so parameter names are matched
        // without regard to case.
        insert.ParamByName(QStringLiteral("name"))->SetAsString(hostile[i]);
        insert.ExecSQL();
        EXPECT_EQ(insert.RowsAffected(), 1);
    }
    // Here the table name with its extension stands in double quotes, while the insert above wrote
    // it bare; both forms must reach the same table.
    Query find(session.get(), Session::dbData, QStringLiteral("select * from \"People.db\" where Name = :Name"));
    for (const QString& text : hostile) {
        find.ParamByName(QStringLiteral("Name"))->SetAsString(text);
        find.Open();
        EXPECT_EQ(find.RecordCount(), 1) << text.toStdString();
        EXPECT_EQ(find.FieldByName(QStringLiteral("Name"))->AsString(), text);
        find.Close();
    }
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from People")).toInt(), 2 + hostile.size());
}

// A statement the database cannot run is reported in the database's own words, naming what is wrong; only a
// statement that truly reads nothing is sent to ExecSQL.
TEST_F(QueryTest, OpenReportsWhyTheDatabaseRefusesAStatement)
{
    // Each statement fails for a different reason: an unknown column, an unknown table, a syntax
    // error. The second member is a fragment that the error text must contain, so a general
    // message without the cause does not pass.
    const struct {
        const char* sql;
        const char* named; // in the message, any case
    } cases[] = {
        {"select NoSuchColumn from People", "NoSuchColumn"},
        {"select * from NoSuchTable", "NoSuchTable"},
        {"select Id from People where Name = = 'x'", "="},
    };
    for (const auto& c : cases) {
        Query q(session.get(), Session::dbData, QString::fromLatin1(c.sql));
        try {
            q.Open();
            ADD_FAILURE() << c.sql << " opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named), Qt::CaseInsensitive)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("returns no rows"))) << e.message().toStdString();
        }
    }
    // An update returns no rows, so Open must refuse it. The city is read afterwards because the
    // refusal has to come before the statement runs: a throw after the update would leave Erie
    // instead of York.
    Query update(session.get(), Session::dbData, QStringLiteral("update People set City = 'Erie' where Id = 1"));
    EXPECT_THROW(update.Open(), DbError);
    EXPECT_EQ(session->SelectValue(QStringLiteral("select City from People where Id = 1")).toString(),
              QStringLiteral("York"));
}

// The :COMPANY: prefix picks another database and must not be taken for a parameter, and the two
// uses of :Name must share one value. That leaves a ParamCount of 1. Setting it once finds Ann in
// both databases, Id 1 in the first and Id 7 in the second, and "order by 1" puts 7 last.
TEST_F(QueryTest, ANamedParameterUsedTwiceIsOneParameter)
{
    CreatePeople(*session, Session::dbCompany);
    session->ExecSQL(QStringLiteral("insert into :COMPANY:People.db (Id, Name) values (7, 'Ann')"));
    Query q(session.get(), Session::dbData,
            QStringLiteral("select Id from People where Name = :Name union select Id from :COMPANY:People.db where "
                           "Name = :Name order by 1"));
    ASSERT_EQ(q.ParamCount(), 1);
    q.ParamByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ann"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), 7);
    EXPECT_THROW(q.ParamByName(QStringLiteral("Other")), DbError);
}

// Makes one change of each kind, an edit, an append and a delete, and reads the table before and
// after ApplyUpdates. Before it the table still holds "1:Ann 2:Bob"; after it Ann's row has become
// 10:Anne, Dee is there as 20 and Bob is gone.
TEST_F(QueryTest, CachedUpdatesWaitForApplyUpdatesAndUseTheOldValues)
{
    UpdateSql updates = PeopleUpdates();
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db order by Id"));
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&updates);
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("Id"))->SetAsInteger(10); // the key itself changes: found by :OLD_Id
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Anne"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("Id"))->SetAsInteger(20);
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Dee"));
    q.Post();
    q.Locate(QStringLiteral("Id"), 2);
    q.Delete();
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(Names(), QStringLiteral("1:Ann 2:Bob"));
    q.ApplyUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(Names(), QStringLiteral("10:Anne 20:Dee"));
}

// The edit of row 1 would succeed by itself, but the appended row takes Id 2, which Bob has. The
// first change must therefore be undone together with the failing one, and both must stay in the
// cache so that the user can correct the row and apply again.
TEST_F(QueryTest, ApplyUpdatesIsAllOrNothingAndKeepsTheCacheOnFailure)
{
    UpdateSql updates = PeopleUpdates();
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People order by Id"));
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&updates);
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("Id"))->SetAsInteger(2); // taken: the insert fails
    q.Post();
    EXPECT_THROW(q.ApplyUpdates(), KeyViolationError);
    EXPECT_EQ(Names(), QStringLiteral("1:Ann 2:Bob"));
    EXPECT_TRUE(q.UpdatesPending());
    // The cursor is still on the appended row after the failure, so this Edit corrects that row
    // from Id 2 to Id 3. It has never reached the table and must still go out as an insert, next
    // to the waiting change of row 1.
    q.Edit();
    q.FieldByName(QStringLiteral("Id"))->SetAsInteger(3);
    q.Post();
    q.ApplyUpdates();
    EXPECT_EQ(Names(), QStringLiteral("1:Changed 2:Bob 3:"));
}

// Edits row 1, deletes row 2 and appends a third, then drops all of it. The count must return to
// 2, with the deleted row back in its place and the old name restored. No update object is set,
// since nothing is ever applied.
TEST_F(QueryTest, CancelUpdatesShowsTheRowsAsRead)
{
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People order by Id"));
    q.SetCachedUpdates(true);
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
    q.Post();
    q.Next();
    q.Delete();
    q.Append();
    q.FieldByName(QStringLiteral("Id"))->SetAsInteger(9);
    q.Post();
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Bob"));
}

// Without an update object the query has to work out its own writes from the statement, which it
// can do for a select on one table. Names() after the posts and the delete shows that they reached
// the table without ApplyUpdates.
TEST_F(QueryTest, ALiveResultOfOneTableWritesEachPostAtOnce)
{
    Query q(session.get(), Session::dbData, QStringLiteral("select Id, Name from People where Id > :Low"));
    q.ParamByName(QStringLiteral("Low"))->SetAsInteger(0);
    q.SetRequestLive(true);
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Live"));
    q.Post();
    EXPECT_EQ(Names(), QStringLiteral("1:Live 2:Bob"));
    q.Append();
    q.FieldByName(QStringLiteral("Id"))->SetAsInteger(3);
    q.Post();
    q.Locate(QStringLiteral("Id"), 2);
    q.Delete();
    EXPECT_EQ(Names(), QStringLiteral("1:Live 3:"));
    session->ExecSQL(QStringLiteral("delete from People where Id = 3")); // another cursor deletes the row
    // The query still shows row 3 although the table no longer has it, so Locate finds it and Edit
    // starts. The write then matches no row and Post throws. The dataset stays in dsEdit with the
    // user's text, which is why Cancel has to follow.
    q.Locate(QStringLiteral("Id"), 3);
    q.Edit();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Gone"));
    EXPECT_THROW(q.Post(), UpdateFailedError);
    EXPECT_EQ(q.State(), dsEdit);
    q.Cancel();

    // The two refusals come at different points. A join opened live lets Edit begin and throws at
    // Post, because no single table can be written; a query that is neither live nor cached
    // already throws at Edit.
    Query joined(session.get(), Session::dbData,
                 QStringLiteral("select p.Id, q.Name from People p join People q on q.Id = p.Id"));
    joined.SetRequestLive(true);
    joined.Open();
    joined.Edit();
    joined.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
    EXPECT_THROW(joined.Post(), DbError);
    Query readOnly(session.get(), Session::dbData, QStringLiteral("select * from People"));
    readOnly.Open();
    EXPECT_THROW(readOnly.Edit(), DbError);
}

// A field that is a table column takes that column's type, so Amount is currency. A computed one
// such as Total has no column behind it and comes out as an integer. A second result column called
// Name is renamed Name_1, so that looking up a field by name stays unambiguous.
TEST_F(QueryTest, ResultFieldsTakeTheColumnTypesOrTheDeclaredOnes)
{
    Query q(session.get(), Session::dbData,
            QStringLiteral("select Name, Amount, sum(Amount) over () as Total, Name as Name from People order by Id"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Amount"))->DataType(), ftCurrency);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Amount"))->AsCurrency(), kyx::Currency::fromWhole(10));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Total"))->DataType(), ftInteger);
    EXPECT_EQ(q.GetFieldNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Total"),
                                              QStringLiteral("Name_1")}));
    Query declared(session.get(), Session::dbData, QStringLiteral("select sum(Amount) as Total from People"));
    // Declaring the field before Open overrides the type the result would give, so the same sum
    // reads as currency: 10.00 + 2.50 = 12.50, which is 1250 cents.
    declared.AddField(QStringLiteral("Total"), ftCurrency);
    declared.Open();
    EXPECT_EQ(declared.FieldByName(QStringLiteral("Total"))->AsCurrency(), kyx::Currency::fromCents(1250));

    Query count(session.get(), Session::dbData, QStringLiteral("select count(*) from People where Amount >= :Min"));
    // The limit of 2.50 equals Bob's amount exactly, so ">=" counts 2 rows and ">" counts 1. The
    // different counts show that the second statement really ran, with the value carried over from
    // the first.
    count.ParamByName(QStringLiteral("Min"))->SetAsCurrency(kyx::Currency::fromCents(250));
    count.Open();
    EXPECT_EQ(count.Fields(0)->AsInteger(), 2);
    count.SetSQL(QStringLiteral("select count(*) from People where Amount > :Min")); // the value is kept
    count.Open();
    EXPECT_EQ(count.Fields(0)->AsInteger(), 1);
    Query update(session.get(), Session::dbData, QStringLiteral("update People set City = null"));
    EXPECT_THROW(update.Open(), DbError);
    update.ExecSQL();
    EXPECT_EQ(update.RowsAffected(), 2);
}

// A "*" leaves the row id out, as the embedded files give it; a row id the statement names itself is a column of
// the result, also where the table's every column follows it in its order (as a Locate reads the row it finds).
TEST_F(QueryTest, TheRowIdIsAColumnOnlyWhereTheStatementNamesIt)
{
    // The table has five columns, Id, Name, City, Amount and Born, so the expected width is
    // idColumn + 5. In the second case idColumn is 1: six columns, the value 1 at index 1 and
    // "Ann" at index 2. A row id that slipped in or was lost would shift all of these.
    struct Case {
        const char* sql;
        int idColumn; // where Id stands, the columns before it the row id named
    } cases[] = {
        {"select * from People.db where Id = 1", 0},
        {"select rowid as RowNo, Id, Name, City, Amount, Born from People.db where Id = 1", 1},
        {"select rowid as RowNo, * from People.db where Id = 1", 1},
        {"select * from (select rowid as RowNo, * from People.db) as t where Id = 1", 1},
        {"select * from (select rowid as RowNo, Id, Name, City, Amount, Born from People.db) as t where Id = 1", 1},
    };
    for (const Case& c : cases) {
        // Runs the translated SQL in a bare Statement, without a Query, so the columns checked are
        // those the engine returns before any field handling.
        Statement row(*session, session->Translate(QString::fromLatin1(c.sql), Session::dbData).Sql);
        ASSERT_TRUE(row.Step()) << c.sql;
        EXPECT_EQ(row.ColumnCount(), c.idColumn + 5) << c.sql;
        EXPECT_EQ(row.Column(c.idColumn).toInt(), 1) << c.sql;
        EXPECT_EQ(row.Column(c.idColumn + 1).toString(), QStringLiteral("Ann")) << c.sql;
    }
}

// A result of more rows than one batch holds: read as the cursor goes, with no statement open in between.
class QueryBatchTest : public QueryTest
{
protected:
    // Large enough for several batches: a later test takes more than 256 rows as more than one
    // batch. Many literals in the tests, such as Ids 1000, 1100 and 1150, need rows up to this
    // number.
    static constexpr int kRows = 1200;

    // Calls DbFixture::SetUp and skips QueryTest::SetUp, because the two sample people would
    // already hold Ids 1 and 2 when the loop inserts them. One transaction around the loop avoids
    // a commit for each row.
    void SetUp() override
    {
        DbFixture::SetUp();
        CreatePeople(*session);
        Transaction tx(*session);
        for (int i = 1; i <= kRows; ++i)
            AddPerson(*session, i, QStringLiteral("P%1").arg(i), QString());
        tx.Commit();
    }

    // Starts at the current row and does not go back to the first, so a test can read part of a
    // result, let others write, and add the rest to what it has. Afterwards the dataset is at Eof.
    static QList<int> Walk(Dataset& ds)
    {
        QList<int> ids;
        for (; !ds.Eof(); ds.Next())
            ids << int(ds.FieldByName(QStringLiteral("Id"))->AsInteger());
        return ids;
    }

    // Both ends are included, so Range(1, 3) gives 1, 2, 3, and a start above the end gives an
    // empty list.
    static QList<int> Range(int from, int to)
    {
        QList<int> ids;
        for (int i = from; i <= to; ++i)
            ids << i;
        return ids;
    }
};

TEST_F(QueryBatchTest, OtherWorkstationsWriteWhileTheResultIsReadAndTheReadKeepsItsPlace)
{
    Query q(session.get(), Session::dbData, QStringLiteral("select Id, Name from People.db order by Id"));
    q.Open();
    QList<int> seen;
    // Stops at 300 so that rows 10 to 20 are already read and most of the result is not. The
    // writes below then touch one part the cursor has passed and one it has yet to reach.
    for (int i = 0; i < 300; ++i, q.Next())
        seen << int(q.FieldByName(QStringLiteral("Id"))->AsInteger());
    auto other = OpenWorkstation(); // waits 150 ms at most for a lock
    other->ExecSQL(QStringLiteral("delete from People where Id between 10 and 20"), {}, Session::dbData);
    other->ExecSQL(QStringLiteral("insert into People (Id, Name) values (5000, 'Late')"), {}, Session::dbData);
    seen << Walk(q);
    EXPECT_EQ(seen, Range(1, kRows) << 5000); // every row once, in order, the ones already read as they were
    EXPECT_EQ(q.RecordCount(), kRows + 1);
    // Until here the query counts the 11 deleted rows it had read, plus the late one: 1201.
    // Refresh reads again without them and gives 1200 + 1 - 11 = 1190.
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), kRows + 1 - 11);
}

// Jumps straight to row 1000 while the rows before it have not been visited, then edits it and
// appends row 1201. The record number, the bookmark and the end of the result must agree about
// rows read and unread, and the bookmark must survive both the edit and the append.
TEST_F(QueryBatchTest, NumbersBookmarksAndEditsReachRowsNotReadYet)
{
    UpdateSql updates = PeopleUpdates();
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db order by Id"));
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&updates);
    q.Open();
    q.SetRecNo(1000);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), 1000);
    const Bookmark mark = q.GetBookmark();
    q.Edit();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("Id"))->SetAsInteger(kRows + 1);
    // The new row is numbered after all the existing ones even before Post, though most of those
    // have not been read by then.
    EXPECT_EQ(q.RecNo(), kRows + 1);
    q.Post();
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), kRows + 1);
    q.First();
    q.GotoBookmark(mark);
    EXPECT_EQ(q.RecNo(), 1000);
    q.ApplyUpdates();
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name from People where Id = 1000")).toString(),
              QStringLiteral("Changed"));
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from People")).toInt(), kRows + 1);
}

// For Ids above 400 the expression comes to abs(-9223372036854775808), whose result does not fit
// in 64 bits, so the engine raises an error on that row. Ids up to 400 give null and read well,
// which puts the failure in the middle of a move and not at Open.
TEST_F(QueryBatchTest, AStatementFailingAtItsSecondBatchIsReportedByNameAndNothingIsWritten)
{
    Query q(session.get(), Session::dbData,
            // The overflow depends on the row, so that no engine can find it before it reads row 401.
            QStringLiteral("select Id, case when Id > 400 then abs(Id - Id - 9223372036854775807 - 1) end as Bad "
                           "from People.db order by Id"));
    q.SetName(QStringLiteral("qryPeople"));
    q.Open(); // the first rows are fine
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), 1);
    try {
        q.MoveBy(kRows);
        FAIL() << "the failing rows were not reported";
    } catch (const DbError& e) {
        EXPECT_EQ(e.table(), QStringLiteral("qryPeople"));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("qryPeople: "))) << e.message().toStdString();
    }
    // A failed move must leave the cursor where it was: still browsing, still on row 1, with the
    // row readable. The query's name in the error tells which dataset failed.
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), 1);
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from People")).toInt(), kRows);
}

// Walks 5000 rows forward and then back, with one unapplied edit on the first row. Coming back,
// row 1 must show "First" from the cache and not the stored "P1", even if its row had to be read
// again meanwhile.
TEST_F(QueryBatchTest, AResultLargerThanTheRowsHeldInMemoryWalksBothWaysWithItsEdits)
{
    const int rows = 5000;
    Transaction tx(*session);
    for (int i = kRows + 1; i <= rows; ++i)
        AddPerson(*session, i, QStringLiteral("P%1").arg(i), QString());
    tx.Commit();
    Query q(session.get(), Session::dbData, QStringLiteral("select Id, Name from People.db order by Id"));
    q.SetCachedUpdates(true);
    q.Open();
    EXPECT_EQ(q.RecordCount(), rows); // counted before the rows are read
    q.Edit();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("First"));
    q.Post();
    EXPECT_EQ(Walk(q), Range(1, rows));
    QList<int> backward;
    QStringList names;
    // After Walk the dataset is at Eof but its cursor still stands on the last row, so the loop
    // starts with row 5000 without a Prior first. Prepending turns the backward walk into
    // ascending order for the comparison.
    for (; !q.Bof(); q.Prior()) {
        backward.prepend(int(q.FieldByName(QStringLiteral("Id"))->AsInteger()));
        names.prepend(q.FieldByName(QStringLiteral("Name"))->AsString());
    }
    EXPECT_EQ(backward, Range(1, rows));
    EXPECT_EQ(names.first(), QStringLiteral("First"));
    EXPECT_EQ(names.last(), QStringLiteral("P%1").arg(rows));
    EXPECT_EQ(q.RecordCount(), rows);
}

// The statement has no order and covers the whole table, so the rest of the read goes on after the
// last row seen and meets the table as it is by then. Rows 10 to 20 stay because they were read
// before the delete, rows 2000 to 2010 are missing, and row 5000 turns up at the end.
TEST_F(QueryBatchTest, AWholeTableReadContinuesAfterItsLastRowWhileOthersWrite)
{
    const int rows = 3000;
    Transaction tx(*session);
    for (int i = kRows + 1; i <= rows; ++i)
        AddPerson(*session, i, QStringLiteral("P%1").arg(i), QString());
    tx.Commit();
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.Open();
    QList<int> seen;
    for (int i = 0; i < 300; ++i, q.Next())
        seen << int(q.FieldByName(QStringLiteral("Id"))->AsInteger());
    auto other = OpenWorkstation();
    other->ExecSQL(QStringLiteral("delete from People where Id between 10 and 20 or Id between 2000 and 2010"), {},
                   Session::dbData);
    other->ExecSQL(QStringLiteral("insert into People (Id, Name) values (5000, 'Late')"), {}, Session::dbData);
    seen << Walk(q);
    QList<int> expected = Range(1, rows);
    // Index 1999 holds Id 2000 and the end index is exclusive, so exactly the 11 Ids from 2000 to
    // 2010 are removed.
    expected.erase(expected.begin() + 1999, expected.begin() + 2010);
    EXPECT_EQ(seen, expected << 5000); // the rows read before the writes as they were, the others as they are
}

// A result of more rows than stay in memory, read whichever way its statement allows: the rows of one plain run
// of the statement, in its order, both ways, with the edits of its cache.
TEST_F(QueryBatchTest, ResultsLargerThanTheRowsHeldWalkBothWaysHoweverTheyAreRead)
{
    const int rows = 5000;
    Transaction tx(*session);
    for (int i = kRows + 1; i <= rows; ++i)
        AddPerson(*session, i, QStringLiteral("P%1").arg(i), QString());
    tx.Commit();
    session->ExecSQL(QStringLiteral("create view PeopleView as select Id, Name from People"), {}, Session::dbData);
    // The statements differ in what the query can use to read on: a whole table, a condition,
    // fewer columns, and a view, which has no row id. Id stands first in each, because the plain
    // run reads column 0.
    for (const char* sql :
         {"select * from People.db", "select * from People.db where Amount = 0", "select Id, Name from People.db",
          "select Id, Name, City from People.db where Id > 0", "select Id, Name from PeopleView"}) {
        SCOPED_TRACE(sql);
        QList<int> expected;
        Statement plain(*session, session->Translate(QString::fromLatin1(sql), Session::dbData).Sql);
        while (plain.Step())
            expected << int(plain.ColumnInt64(0));
        // Makes sure each statement returns all 5000 rows, since a shorter result might fit in
        // memory and the walk back would prove little.
        ASSERT_EQ(expected.size(), rows);
        Query q(session.get(), Session::dbData, QString::fromLatin1(sql));
        q.SetCachedUpdates(true);
        q.Open();
        q.Edit();
        q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("First"));
        q.Post();
        EXPECT_EQ(Walk(q), expected);
        QList<int> backward;
        QStringList names;
        for (; !q.Bof(); q.Prior()) {
            backward.prepend(int(q.FieldByName(QStringLiteral("Id"))->AsInteger()));
            names.prepend(q.FieldByName(QStringLiteral("Name"))->AsString());
        }
        EXPECT_EQ(backward, expected);
        // The edit was made on whichever row came first, so the other names are worked out from
        // the expected Ids and not from fixed numbers. The second name is checked too, to show
        // that the edit stayed on its own row.
        EXPECT_EQ(names.first(), QStringLiteral("First"));
        EXPECT_EQ(names[1], QStringLiteral("P%1").arg(expected[1]));
        EXPECT_EQ(names.last(), QStringLiteral("P%1").arg(expected.last()));
        EXPECT_EQ(q.RecordCount(), rows);
        q.CancelUpdates();
    }
}

// Last moves so far ahead that the first rows are no longer held. Going back to row 1 therefore
// reads the table again and shows the name another workstation has written since, while row 2,
// which nobody changed, is still P2.
TEST_F(QueryBatchTest, AWholeTableRowReadAgainShowsItsValuesOfThen)
{
    Transaction tx(*session);
    for (int i = kRows + 1; i <= 5000; ++i)
        AddPerson(*session, i, QStringLiteral("P%1").arg(i), QString());
    tx.Commit();
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.Open();
    q.Last();
    auto other = OpenWorkstation();
    other->ExecSQL(QStringLiteral("update People set Name = 'Renamed' where Id = 1"), {}, Session::dbData);
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Renamed"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("P2"));
}

// The engine is asked how a statement reads before the query picks its road; over a view that question fails (a
// view has no row id). Inside a clerk's transaction that failure is the query's alone: what the transaction wrote
// before and after it is committed with it.
TEST_F(QueryBatchTest, AFailedPlanCheckLeavesTheTransactionAroundItGoing)
{
    session->ExecSQL(QStringLiteral("create view PeopleView as select Id, Name from People"), {}, Session::dbData);
    Transaction tx(*session);
    AddPerson(*session, kRows + 1, QStringLiteral("Before"), QString());
    // Provokes the failure directly with a column the view does not have, inside the open
    // transaction. The steps after it show that the transaction can still read and write.
    EXPECT_THROW(session->GetEngine().QueryPlan(
                     session->Translate(QStringLiteral("select Id, NoSuchColumn from PeopleView"), Session::dbData).Sql, {}),
                 DbError);
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "unordered");
        Query q(session.get(), Session::dbData, QStringLiteral("select Id, Name from PeopleView"));
        if (ordered)
            q.SetOrderBy(QStringLiteral("Name"), true);
        q.Open();
        // The locate and the move to the end make the query read far into the view, both ordered
        // and unordered. The count of 1201 includes the "Before" row, which this session sees
        // although it is not committed yet.
        ASSERT_TRUE(q.Locate(QStringLiteral("Id"), kRows - 1));
        q.Last();
        EXPECT_EQ(q.RecordCount(), kRows + 1);
    }
    AddPerson(*session, kRows + 2, QStringLiteral("After"), QString());
    tx.Commit();
    // A separate workstation sees committed data, so its count of 2 above Id 1200 shows that
    // "Before" and "After" both went in with the commit.
    auto other = OpenWorkstation();
    EXPECT_EQ(other->SelectValue(QStringLiteral("select count(*) from People where Id > ?1"), {kRows}, Session::dbData)
                  .toInt(),
              2);
}

// A walk that reads one column of a whole table: the rows read after the first batch hold only what was read,
// and every other column is still there when it is asked for, in an edit and in a delete.
class QueryNarrowWalkTest : public QueryBatchTest
{
protected:
    // Name, City and Amount all carry the row's number, so row 900 is P900, C900, 900. A value
    // taken from a neighbouring row or left empty is then plain to see.
    void SetUp() override
    {
        DbFixture::SetUp();
        CreatePeople(*session);
        Transaction tx(*session);
        for (int i = 1; i <= kRows; ++i)
            AddPerson(*session, i, QStringLiteral("P%1").arg(i), QStringLiteral("C%1").arg(i), i);
        tx.Commit();
    }

    // The query walked to its end reading Id alone, then back to the row of id.
    static void WalkIdsThenBackTo(Query& q, int id)
    {
        // The margin allows for one missing row: the edit test runs two passes over the same
        // table, and the second finds 1199 rows after the first has deleted one. Reading any field
        // but Id here would defeat the purpose of the walk.
        EXPECT_GT(Walk(q).size(), kRows - 2);
        q.Last();
        // The bound of kRows steps ends the search if the Id is missing, so the test fails on a
        // later check instead of looping.
        for (int i = 0; i < kRows && q.FieldByName(QStringLiteral("Id"))->AsInteger() != id; ++i)
            q.Prior();
    }

    // Shows the stored row as one text, with "-" for a missing city, so that a city lost in an
    // update stands out. A row that does not exist gives an empty string, which the test uses to
    // prove a delete.
    QString Row(int id)
    {
        return session
            ->SelectValue(QStringLiteral("select Name || ',' || coalesce(City, '-') || ',' || Amount from People "
                                         "where Id = %1").arg(id))
            .toString();
    }
};

TEST_F(QueryNarrowWalkTest, ColumnsTheWalkDidNotReadAreThereWhenAskedFor)
{
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.Open();
    WalkIdsThenBackTo(q, 700);
    QStringList seen;
    for (int i = 0; i < 3; ++i, q.Next())
        seen << q.FieldByName(QStringLiteral("City"))->AsString() + q.FieldByName(QStringLiteral("Name"))->AsString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("C700P700"), QStringLiteral("C701P701"), QStringLiteral("C702P702")}));
    // City has not been read for row 1100, so the search must fetch the column and not compare
    // against a gap in the held rows. The record number must still agree with the row found.
    ASSERT_TRUE(q.Locate(QStringLiteral("City"), QStringLiteral("C1100"))); // nobody read it yet
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), 1100);
    EXPECT_EQ(q.RecNo(), 1100);
}

// Runs the same edit and delete once live and once cached, on rows 900 and 901 and then 1000 and
// 1001, so that the passes do not meet. The cached update writes City from the held row, so a city
// the walk skipped would be stored as empty if it were not fetched first.
TEST_F(QueryNarrowWalkTest, AnEditOrADeleteAfterTheWalkKeepsEveryColumn)
{
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached updates" : "live");
        const int base = cached ? 1000 : 900;
        UpdateSql updates = PeopleUpdates();
        Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
        q.SetRequestLive(!cached);
        q.SetCachedUpdates(cached);
        if (cached)
            q.SetUpdateObject(&updates);
        q.Open();
        WalkIdsThenBackTo(q, base);
        q.Edit();
        q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
        q.Post();
        q.Next();
        q.Delete();
        // After a delete the cursor moves to the next remaining row: with base 900, row 901 goes
        // and the cursor is on 902.
        EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), base + 2);
        if (cached) {
            // Cancelling must bring back the deleted row with its city, which the walk never read.
            // The same changes are then made again and applied, so the checks below hold for both
            // passes.
            q.CancelUpdates();
            ASSERT_TRUE(q.Locate(QStringLiteral("Id"), base + 1));
            EXPECT_EQ(q.FieldByName(QStringLiteral("City"))->AsString(), QStringLiteral("C%1").arg(base + 1));
            q.Prior();
            q.Edit();
            q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
            q.Post();
            q.Next();
            q.Delete();
            q.ApplyUpdates();
        }
        EXPECT_EQ(Row(base), QStringLiteral("Changed,C%1,%1").arg(base));
        EXPECT_EQ(Row(base + 1), QString()); // the row deleted, and no other
        EXPECT_EQ(Row(base + 2), QStringLiteral("P%1,C%1,%1").arg(base + 2));
        // The passes share one table, so the count falls by one each time: 1199 after the live
        // pass and 1198 after the cached one.
        EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from People")).toInt(),
                  kRows - (cached ? 2 : 1));
    }
}

// A result ordered by one of its columns, read in batches: what the clerk sees must be what one plain ORDER BY
// read gives, whichever way the query reads it.
class QueryOrderTest : public QueryBatchTest
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreatePeople(*session);
        Transaction tx(*session);
        // Ids out of rowid order, names with many ties, every seventh city missing.
        for (int i = 1; i <= kRows; ++i)
            AddPerson(*session, (i * 7) % kRows + 1, QStringLiteral("N%1").arg((i * 37) % 50),
                      i % 7 == 0 ? QString() : QStringLiteral("C%1").arg(i % 13), (i * 211) % 1000);
        tx.Commit();
    }

    // Goes to the first row itself, so it can be called wherever the cursor stands. Nulls are
    // written as "<null>" to keep them apart from empty texts, which matters when the order has to
    // place both.
    static QStringList Rows(Dataset& ds)
    {
        QStringList rows;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList values;
            for (int i = 0; i < ds.FieldCount(); ++i)
                values << (ds.Fields(i)->IsNull() ? QStringLiteral("<null>") : ds.Fields(i)->AsString());
            rows << values.join(u'|');
        }
        return rows;
    }
};

TEST_F(QueryOrderTest, AnOrderedReadGivesTheRowsOfOnePlainOrderByReadAcrossBatches)
{
    const struct {
        const char* sql;
        const char* column;
        bool descending;
        bool filtered; // a record filter on top, as the list's quick filter
    } cases[] = {
        {"select * from People.db", "Name", false, false},
        {"select * from People.db", "Name", true, false},
        {"select * from People.db", "City", false, false},
        {"select * from People.db", "City", true, true},
        {"select * from People.db where Amount >= :Min", "City", true, false},
        {"select Name, Id from People.db where City is not null", "Id", true, false},
        {"select * from People.db", "Name", false, true},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        // Drops names with a 7 in them, such as N7 and N47. That is 5 of the 50 names, or 120
        // rows, spread over the result, so filtered rows fall inside many batches.
        const auto filter = [](Dataset& row, bool& accept) {
            accept = !row.FieldByName(QStringLiteral("Name"))->AsString().contains(u'7');
        };
        // The expected result spells out the full order, with ties broken by ascending row id even
        // when the column itself descends. The ordered query must give the same order of ties from
        // SetOrderBy alone.
        Query plain(session.get(), Session::dbData,
                    sql + QStringLiteral(" order by \"%1\"%2, rowid")
                              .arg(QString::fromLatin1(c.column), c.descending ? QStringLiteral(" desc") : QString()));
        Query ordered(session.get(), Session::dbData, sql);
        ordered.SetOrderBy(QString::fromLatin1(c.column), c.descending);
        for (Query* q : {&plain, &ordered}) {
            // FindParam gives null for a name the statement does not have, where ParamByName would
            // throw, so one loop serves the statements with and without :Min.
            if (Param* min = q->FindParam(QStringLiteral("Min")))
                min->SetAsInteger(500);
            q->OnFilterRecord = filter;
            q->SetFiltered(c.filtered);
            q->Open();
        }
        const QStringList expected = Rows(plain);
        ASSERT_GT(expected.size(), 256) << c.sql; // more than one batch
        EXPECT_EQ(ordered.RecordCount(), expected.size()) << c.sql << " " << c.column;
        EXPECT_EQ(Rows(ordered), expected) << c.sql << " " << c.column;
        ordered.Last();
        EXPECT_EQ(ordered.RecNo(), expected.size()) << c.sql << " " << c.column;
    }
}

TEST_F(QueryOrderTest, AStatementThatGroupsOrJoinsIsStillOrdered)
{
    for (const char* sql :
         {"select distinct City from People.db",
          "select a.City as Town, b.City from People.db a join People.db b on b.Id = a.Id + 1",
          "select City, count(*) as N from People.db group by City", "select City from People.db group by City"}) {
        Query q(session.get(), Session::dbData, QString::fromLatin1(sql));
        // In the join the first column is called Town and City is the second one, so the order
        // must go by Town for Fields(0) to come out sorted. The other statements have City first.
        q.SetOrderBy(q.SQL().contains(QLatin1String("Town")) ? QStringLiteral("Town") : QStringLiteral("City"), true);
        q.Open();
        QStringList cities;
        for (; !q.Eof(); q.Next())
            cities << q.Fields(0)->AsString();
        QStringList sorted = cities;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        EXPECT_EQ(cities, sorted) << sql;
        // Guards against an empty or tiny result, which would count as sorted whatever the query
        // did. The fewest rows come from the distinct and grouped statements: 13 city names and
        // the missing one.
        EXPECT_GT(cities.size(), 10) << sql;
    }
}

// The order is worked out at open; other workstations write between batches without waiting for this one.
TEST_F(QueryOrderTest, RowsWrittenElsewhereAfterTheOpenKeepTheOrderOfTheOpen)
{
    // With SetOrderBy the list of rows is settled at Open, but their values are read later. So the
    // deleted rows are left out, the new row 5000 does not appear, and the change to row 1150
    // does.
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    q.SetOrderBy(QStringLiteral("Id"), false);
    q.Open();
    QList<int> seen;
    for (int i = 0; i < 300; ++i, q.Next()) // the rows of the first batches are read and kept
        seen << int(q.FieldByName(QStringLiteral("Id"))->AsInteger());
    auto other = OpenWorkstation(); // waits 150 ms at most for a lock
    other->ExecSQL(QStringLiteral("delete from People where Id between 1100 and 1109"), {}, Session::dbData);
    other->ExecSQL(QStringLiteral("update People set Name = 'Changed' where Id = 1150"), {}, Session::dbData);
    other->ExecSQL(QStringLiteral("insert into People (Id, Name) values (5000, 'Late')"), {}, Session::dbData);
    QStringList names;
    for (; !q.Eof(); q.Next()) {
        seen << int(q.FieldByName(QStringLiteral("Id"))->AsInteger());
        names << q.FieldByName(QStringLiteral("Name"))->AsString();
    }
    const QList<int> expected = Range(1, 1099) << Range(1110, kRows);
    EXPECT_EQ(seen, expected);
    // The names were collected after the first 300 rows, so the index is shifted by that much. Id
    // 1150 is at 1139 in the expected list, because ten Ids before it are gone, and so at 839 in
    // the names.
    EXPECT_EQ(names.at(expected.indexOf(1150) - 300), QStringLiteral("Changed"));
    q.Refresh();
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), 5000);
    EXPECT_EQ(q.RecordCount(), kRows - 10 + 1);
}

TEST_F(QueryOrderTest, TheOrderColumnIsOnlyEverAName)
{
    Query q(session.get(), Session::dbData, QStringLiteral("select * from People.db"));
    // The text closes the quoted name and adds a second statement. Taken as one column name it
    // matches nothing, so Open throws and the table keeps its 1200 rows.
    q.SetOrderBy(QStringLiteral("Name\" desc; drop table People; --"), false);
    EXPECT_THROW(q.Open(), DbError);
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from People")).toInt(), kRows);
    q.SetSQL(QStringLiteral("select * from People.db where Id < 3")); // a new statement starts unordered
    EXPECT_TRUE(q.OrderColumn().isEmpty());
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
}

// A column named like the rowid hides it: such a table is read with a plain ORDER BY.
TEST_F(QueryOrderTest, ATableWithAColumnNamedRowidIsOrderedByItsRows)
{
    KYX_SQLITE_ONLY("a column can hide the rowid only there; a server table keeps its own row id under that name and "
                    "refuses a field of it");
    CreateTable(*session, Session::dbData, QStringLiteral("Odd.db"),
                {{QStringLiteral("RowId"), ftInteger, 0, false}, {QStringLiteral("Name"), ftString, 20, false}}, {});
    // All three rows get the same RowId value, so a read that took this column for the engine's
    // row id could not tell them apart and would repeat or lose rows.
    for (const char* name : {"C", "A", "B"})
        session->ExecSQL(QStringLiteral("insert into Odd (RowId, Name) values (1, ?1)"), {QString::fromLatin1(name)},
                         Session::dbData);
    Query q(session.get(), Session::dbData, QStringLiteral("select * from Odd.db"));
    q.SetOrderBy(QStringLiteral("Name"), false);
    q.Open();
    QStringList names;
    for (; !q.Eof(); q.Next())
        names << q.FieldByName(QStringLiteral("Name"))->AsString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

} // namespace

// A search narrows a plain read of one table to the rows a record filter testing the column's text would keep, in
// the same order; text is only ever a value (no wildcards, no quoting), letter case counts, an empty column never
// holds it. A statement it cannot narrow is read whole, and says so.
TEST_F(QueryOrderTest, ASearchGivesTheRowsOfARecordFilterOnTheColumn)
{
    Transaction tx(*session);
    // Each name tests one rule: "%" and "_" must not act as wildcards, the quote must not end the
    // text, "o'brien" and "n1" must differ from their upper-case forms, and the empty name must
    // match no search.
    const char* odd[] = {"50% OFF", "A_B", "O'BRIEN", "o'brien", "n1", ""};
    for (int i = 0; i < 6; ++i)
        AddPerson(*session, 2000 + i, QString::fromLatin1(odd[i]), i % 2 ? QString() : QStringLiteral("C1%"), i);
    tx.Commit();
    // An empty order means the statement's own, and narrowed is what SearchApplied must report.
    // The first case finds N1 and N10 to N19, 11 names of 24 rows, so 264 rows and more than one
    // batch; "n1" in the sixth finds a single row.
    const struct {
        const char* sql;
        const char* column;
        const char* text;
        const char* order;
        bool descending;
        bool narrowed;
    } cases[] = {
        {"select * from People.db", "Name", "N1", "", false, true}, // several batches of matches
        {"select * from People.db", "name", "%", "", false, true},
        {"select * from People.db", "Name", "_", "City", false, true},
        {"select * from People.db", "Name", "'", "Name", true, true},
        {"select * from People.db", "Name", "o'b", "", false, true},
        {"select * from People.db", "Name", "n1", "Id", true, true},
        {"select * from People.db", "City", "C1", "Name", false, true}, // every seventh city is null
        {"select * from People.db where Amount >= :Min", "Name", "N2", "City", true, true},
        {"select Name, Id from People.db where City is not null", "Name", "7", "Id", true, true},
        {"select * from People.db", "Name", "", "", false, false},
        {"select Name || '' as Name, Id from People.db", "Name", "N1", "Id", false, false},
        {"select * from People.db", "Name\") > 0 or 1 = 1 or instr(\"Name", "N1", "", false, false},
        {"select * from People.db", "Nobody", "N1", "Name", false, false},
        // The statement's own order is its index's on the embedded files; the server promises none, and reads
        // one table's rows in row-id order.
        {"select * from People.db where Name >= 'N1' collate nocase", "Name", "N1", "", false,
         kyxtest::OnServerEngine()},
        {"select * from People.db", "Name", "N", "City", true, true}, // found in most rows: paged in the order
        {"select * from People.db", "Name", "N", "", false, true},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromLatin1(c.sql), column = QString::fromLatin1(c.column),
                      text = QString::fromLatin1(c.text);
        Query filtered(session.get(), Session::dbData, sql);
        Query searched(session.get(), Session::dbData, sql);
        // Accepts every row when the text is empty or the result has no such field, so an unusable
        // search is expected to leave the result whole. Both the text and the column are captured
        // by reference and live as long as the two queries.
        filtered.OnFilterRecord = [&](Dataset& row, bool& accept) {
            const Field* field = row.FindField(column);
            accept = text.isEmpty() || field == nullptr || field->AsString().contains(text);
        };
        filtered.SetFiltered(true);
        searched.SetSearch(column, text);
        for (Query* q : {&filtered, &searched}) {
            q->SetOrderBy(QString::fromLatin1(c.order), c.descending);
            if (Param* min = q->FindParam(QStringLiteral("Min")))
                min->SetAsInteger(500);
            q->Open();
        }
        const QString label = sql + u' ' + column + u' ' + text;
        EXPECT_EQ(searched.SearchApplied(), c.narrowed) << qPrintable(label);
        // A query that reports an unapplied search has returned all its rows, so the caller must
        // filter them itself. Adding the filter after Open has to bring the rows and the count to
        // the same result as the other query.
        if (!c.narrowed) {
            searched.OnFilterRecord = filtered.OnFilterRecord; // the caller's own filter does it
            searched.SetFiltered(true);
        }
        const QStringList expected = Rows(filtered);
        EXPECT_EQ(searched.RecordCount(), expected.size()) << qPrintable(label);
        EXPECT_EQ(Rows(searched).join(u' ').toStdString(), expected.join(u' ').toStdString()) << qPrintable(label);
    }
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from People")).toInt(), kRows + 6);
}

namespace
{

// Compares by Id and name, starting from the first row wherever the cursor is. The Id differs in
// each row, so a repeated, missing or misplaced row shows even among equal names.
QStringList RowTexts(Dataset& ds)
{
    QStringList rows;
    for (ds.First(); !ds.Eof(); ds.Next())
        rows << ds.FieldByName(QStringLiteral("Id"))->AsString() + u'|' + ds.FieldByName(QStringLiteral("Name"))->AsString();
    return rows;
}

} // namespace

// Pages of the order and the search against one plain ORDER BY read with a record filter testing the text: ties,
// nulls and empty texts, letter case, names at the end of the alphabet and beyond ASCII, ordered by a column or by
// terms that ignore case; searches that find few rows (collected at once) and most rows (paged in the order).
// Which statements count as one table's rows as they stand: the statement must begin with SELECT and have no word
// that groups, merges, limits or repeats rows, and no comment or second statement. Words are whole words in any
// case; a keyword inside a longer name does not count.
TEST(QueryPlainSelect, OnlyASingleUngroupedSelectIsPlain)
{
    // The last case is refused for the word Over inside a quoted value, so literals are searched
    // like the rest of the text. The names Orders_all, allocated, order_no and grouping show the
    // opposite side: a keyword that is only part of a longer word does no harm.
    const struct {
        const char* sql;
        bool plain;
    } cases[] = {
        {"select * from People", true},
        {"  \n\tSELECT Name, Town FROM People WHERE Town = ?", true},
        {"select * from Orders_all where allocated = 1", true},
        {"select order_no, grouping from T", true},
        {"select * from People order by Name", false},
        {"select distinct Town from People", false},
        {"SELECT Town, count(*) FROM People GROUP BY Town", false},
        {"select * from A union select * from B", false},
        {"select * from People limit 5", false},
        {"select * from People Where x = 1 -- note", false},
        {"select * from People /* c */", false},
        {"select * from People; delete from People", false},
        {"with t as (select 1) select * from t", false},
        {"selectx * from People", false},
        {"select", false},
        {"update People set Name = 'x'", false},
        {"select * from People where Name = 'Over'", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainSelect(QString::fromLatin1(c.sql)), c.plain) << c.sql;
}

TEST(QueryPaging, PagesGiveTheRowsOfOnePlainReadEachOnce)
{
    kyxtest::ScratchDir scratch;
    Session session(QStringLiteral("query-paging-test"));
    session.OpenDatabase(Session::dbData, scratch.path());
    CreateTable(session, Session::dbData, QStringLiteral("Names.db"),
                {{QStringLiteral("Id"), ftInteger, 0, false},
                 {QStringLiteral("Name"), ftString, 30, false},
                 {QStringLiteral("Town"), ftString, 20, false}},
                {{QString(), QStringLiteral("Id"), IndexOptions(ixPrimary | ixUnique)},
                 {QStringLiteral("ixName"), QStringLiteral("Name"), IndexOptions()}});
    // Thirteen entries, one of them null, repeated over 2000 rows, so each name has over 150 ties.
    // Upper and lower case forms, letters outside ASCII and names starting with Z put page
    // boundaries where comparing texts is hardest.
    const char* names[] = {"Müller", "MÜLLER", "muller", "Smither", "SMITHER", "smither", "ZZ Top",
                           "zz",     "Zz",     nullptr,  "Ängström", "Jones",   "ZZZ"};
    {
        Transaction tx(session);
        for (int i = 1; i <= 2000; ++i) {
            // 5 and 13 have no common factor, so the index runs through all thirteen names before
            // it repeats. The Ids, (i * 7) % 2003 + 1, do not repeat within 2000 rows, as the
            // unique primary index requires, and do not follow the order of insertion.
            const char* name = names[(i * 5) % 13];
            session.ExecSQL(QStringLiteral("insert into Names (Id, Name, Town) values (?1, ?2, ?3)"),
                            {(i * 7) % 2003 + 1, name ? QVariant(QString::fromUtf8(name)) : QVariant(),
                             i % 9 == 0 ? QVariant() : QVariant(QStringLiteral("T%1").arg(i % 4))},
                            Session::dbData);
        }
        tx.Commit();
    }
    // In SQLite NOCASE folds ASCII letters only: Smither, SMITHER and smither tie and are then
    // ordered by Town, while Müller and MÜLLER stay different.
    const QStringList noCase{QStringLiteral("\"Name\" COLLATE NOCASE"), QStringLiteral("\"Town\"")};
    const struct {
        const char* column;
        bool descending;
        bool terms;
    } orders[] = {{"", false, false}, {"Name", false, false}, {"Name", true, false},
                  {"Town", false, false}, {"Town", true, false}, {"Name", true, true}, {"Name", false, true}};
    // The empty text means no search, and "q" occurs in no name, so an empty result is covered
    // too. "MÜ" and "Mü" each match one spelling, which shows that case counts outside ASCII as
    // well.
    const char* texts[] = {"", "r", "M", "MÜ", "Mü", "ü", "ZZ", "zz", "Z", "q"}; // "r": most rows
    for (const auto& o : orders) {
        for (const char* t : texts) {
            const QString column = QString::fromLatin1(o.column), text = QString::fromUtf8(t);
            QStringList order = o.terms ? noCase : QStringList{QuoteIdent(column)};
            // The plain statement needs DESC written on each term, while the paged query gets the
            // bare terms and one flag. The two agree only if SetOrderBy applies the flag to every
            // term and leaves the row id, the last tie-breaker, ascending.
            for (QString& term : order)
                term += o.descending ? QStringLiteral(" DESC") : QString();
            Query plain(&session, Session::dbData,
                        QStringLiteral("select * from Names.db") +
                            (column.isEmpty() ? QString() : QStringLiteral(" order by ") + order.join(u',') +
                                                                QStringLiteral(", rowid")));
            plain.OnFilterRecord = [&](Dataset& row, bool& accept) {
                accept = row.FieldByName(QStringLiteral("Name"))->AsString().contains(text);
            };
            plain.SetFiltered(!text.isEmpty());
            plain.Open();
            Query paged(&session, Session::dbData, QStringLiteral("select * from Names.db"));
            paged.SetOrderBy(column, o.descending, o.terms ? noCase : QStringList());
            paged.SetSearch(QStringLiteral("Name"), text);
            paged.Open();
            const std::string label = std::string(o.column) + (o.descending ? " desc " : " ") + t;
            // A search on a stored column of a plain select must be taken over by the query
            // itself, for rare and frequent texts alike. Only the empty text reports no search.
            EXPECT_EQ(paged.SearchApplied(), !text.isEmpty()) << label;
            const QStringList expected = RowTexts(plain);
            EXPECT_EQ(paged.RecordCount(), expected.size()) << label;
            EXPECT_EQ(RowTexts(paged), expected) << label;
        }
    }
}
