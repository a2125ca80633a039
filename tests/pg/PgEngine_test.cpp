// The dataset layer's session on the database server: schemas for the databases, translated statements,
// transactions, errors as the layer's types, and a row lock of another workstation reported after the wait.
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// A workstation's data root: the folders the databases are named by (the server keeps the data).
struct Root {
    // Each test declares its Root ahead of the sessions opened on it, so the sessions close before
    // this folder is deleted.
    QTemporaryDir dir;
    // mkpath makes missing parents too and accepts a folder that is there already, so
    // "DATA/Company 7" can be asked for in any order and more than once.
    QString Folder(const QString& name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    // Opens the three databases on one engine. Their order is part of the fixture: a bare table
    // name is looked up in TBLS, then DATA, then the company, and the last test counts on it. The
    // company number ends up in the schema's name, so 7 gives the folder "DATA/Company 7" and the
    // schema company_7. A refused connection leaves here as a DbError and no session is returned.
    std::unique_ptr<Session> Open(const PgConnectionOptions& options, int company = 7) const
    {
        auto session = std::make_unique<Session>(std::make_unique<PgEngine>(options));
        session->OpenDatabase(Session::dbTbls, Folder(QStringLiteral("TBLS")));
        session->OpenDatabase(Session::dbData, Folder(QStringLiteral("DATA")));
        session->OpenDatabase(Session::dbCompany, Folder(QStringLiteral("DATA/Company %1").arg(company)));
        return session;
    }
};

// The table name is pasted into the statement, so it may be bare or carry a database prefix such
// as ":DATA:". A table that is not found raises MissingTableError instead of counting as 0.
int Count(Session& s, const QString& table)
{
    return s.SelectValue(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

TEST(PgEngine, TheDatabasesAreSchemasOfOneServerDatabase)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("schemas")));
    Root root;
    auto s = root.Open(cluster->Options(QStringLiteral("schemas")));
    EXPECT_EQ(s->Schema(Session::dbTbls), QStringLiteral("tbls"));
    EXPECT_EQ(s->Schema(Session::dbData), QStringLiteral("data"));
    EXPECT_EQ(s->Schema(Session::dbCompany), QStringLiteral("company_7"));

    // Only Name is quoted here, while the reads below write the table and its columns in other
    // cases: a name must be found whatever its case.
    s->ExecSQL(QStringLiteral("create table :COMPANY:People.db (Id integer primary key, \"Name\" text)"));
    s->ExecSQL(QStringLiteral("insert into :COMPANY:People.db (Id, Name) values (:Id, :Name)"),
               {1, QStringLiteral("O'Brien")});
    EXPECT_TRUE(s->TableExists(Session::dbCompany, QStringLiteral("PEOPLE.DB")));
    EXPECT_FALSE(s->TableExists(Session::dbData, QStringLiteral("People.db")));
    // The bare name People is resolved through the database passed as the last argument, and the
    // apostrophe comes back unchanged because the value was bound, not written into the statement.
    EXPECT_EQ(s->SelectValue(QStringLiteral("select name from People where id = :id"), {1}, Session::dbCompany),
              QVariant(QStringLiteral("O'Brien")));
    // Another workstation, on its own data root, sees the same rows.
    Root other;
    // The second root is a different folder on disk, but its company folder is also named "Company
    // 7", so both sessions meet in the schema company_7.
    auto t = other.Open(cluster->Options(QStringLiteral("schemas")));
    EXPECT_EQ(Count(*t, QStringLiteral(":COMPANY:People.db")), 1);
    // Another company is another schema.
    s->OpenDatabase(Session::dbCompany, root.Folder(QStringLiteral("DATA/Company 8")));
    // Opening dbCompany again on the same session moves it to the new folder's schema. People was
    // made in company_7, so it must not be found through company_8.
    EXPECT_EQ(s->Schema(Session::dbCompany), QStringLiteral("company_8"));
    EXPECT_FALSE(s->TableExists(Session::dbCompany, QStringLiteral("People.db")));
}

TEST(PgEngine, TransactionsSavepointsAndErrorsBehaveAsOnTheEmbeddedFiles)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("work")));
    Root root;
    auto s = root.Open(cluster->Options(QStringLiteral("work")));
    s->ExecSQL(QStringLiteral("create table :DATA:Deal.db (Id integer primary key, Owner text not null)"));
    const QString insert = QStringLiteral("insert into :DATA:Deal.db (Id, Owner) values (:Id, :Owner)");
    {
        Transaction outer(*s);
        s->ExecSQL(insert, {1, QStringLiteral("kept")});
        {
            // A transaction inside another one is a savepoint. This one leaves its block without
            // Commit, so row 2 is taken back while row 1 stays in the outer transaction.
            Transaction inner(*s);
            s->ExecSQL(insert, {2, QStringLiteral("undone")});
        }
        outer.Commit();
    }
    {
        Transaction undone(*s);
        s->ExecSQL(insert, {3, QStringLiteral("undone")});
    }
    // Of the three rows inserted, only row 1 is left: row 2 went with the inner transaction and
    // row 3 with the one that was never committed.
    EXPECT_EQ(Count(*s, QStringLiteral(":DATA:Deal.db")), 1);
    {
        // A refused row takes back only itself: the transaction goes on.
        Transaction tx(*s);
        // PostgreSQL by itself refuses every further statement of a transaction once one has
        // failed, until it is rolled back to a savepoint. The insert of row 5 after this refusal
        // therefore shows that the failed statement was undone alone.
        EXPECT_THROW(s->ExecSQL(insert, {1, QStringLiteral("twice")}), KeyViolationError);
        s->ExecSQL(insert, {5, QStringLiteral("after the refusal")});
        tx.Commit();
    }
    // Rows 1 and 5.
    EXPECT_EQ(Count(*s, QStringLiteral(":DATA:Deal.db")), 2);
    EXPECT_THROW(s->ExecSQL(insert, {1, QStringLiteral("twice")}), KeyViolationError);
    // Id 4 is not in use, so the missing Owner is the only thing that can be refused here.
    EXPECT_THROW(s->ExecSQL(insert, {4, QVariant()}), RequiredFieldError);
    EXPECT_THROW(s->SelectValue(QStringLiteral("select * from :DATA:Missing.db")), MissingTableError);
    // Written as try and catch, not EXPECT_THROW, because the message is checked as well: it has
    // to show the part of the statement that the server does not know. "insert or replace" is
    // SQLite's syntax.
    try {
        s->ExecSQL(QStringLiteral("insert or replace into :DATA:Deal.db (Id, Owner) values (1, 'x')"));
        ADD_FAILURE() << "a statement the server cannot run was run";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("insert or replace"))) << e.message().toStdString();
    }
    // Row 1 was the target of both "twice" inserts and of the replace. The first value still being
    // there shows that none of them wrote anything.
    EXPECT_EQ(s->SelectValue(QStringLiteral("select Owner from :DATA:Deal.db where Id = 1")),
              QVariant(QStringLiteral("kept")));
}

TEST(PgEngine, ARowLockOfAnotherWorkstationIsWaitedOnThenReported)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("locks")));
    Root first;
    Root second;
    auto a = first.Open(cluster->Options(QStringLiteral("locks")));
    auto b = second.Open(cluster->Options(QStringLiteral("locks")));
    a->ExecSQL(QStringLiteral("create table :DATA:Deal.db (Id integer primary key, Owner text)"));
    a->ExecSQL(QStringLiteral("insert into :DATA:Deal.db (Id, Owner) values (1, 'a')"));
    // Keeps the wait for the held row short: b gives up after 200 ms, and a keeps its lock far
    // beyond that.
    b->SetBusyTimeout(200);
    Transaction holder(*a, QStringLiteral("Deal"));
    // The update locks row 1 until holder commits. Without an open transaction on a, the lock
    // would end with the statement and b would have nothing to wait for.
    a->ExecSQL(QStringLiteral("update :DATA:Deal.db set Owner = 'held' where Id = 1"));
    try {
        // Declared inside the try so that the LockError destroys it and rolls b back. The update
        // of b after holder's commit then runs outside any transaction and is committed at once.
        Transaction waiter(*b, QStringLiteral("Deal"));
        b->ExecSQL(QStringLiteral("update :DATA:Deal.db set Owner = 'b' where Id = 1"));
        ADD_FAILURE() << "the locked row was written";
    } catch (const LockError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("locked by another workstation"))) << e.message().toStdString();
    }
    // Ends the row lock. The same update by b that just timed out must now go through, and a reads
    // its result.
    holder.Commit();
    b->ExecSQL(QStringLiteral("update :DATA:Deal.db set Owner = 'b' where Id = 1"));
    EXPECT_EQ(a->SelectValue(QStringLiteral("select Owner from :DATA:Deal.db")), QVariant(QStringLiteral("b")));
}

TEST(PgEngine, AWrongPasswordIsReportedWithoutThePassword)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("tellers")));
    // Roles belong to the whole server, not to one database, so one left by an earlier run has to
    // go before it is made again. An ordinary role may create schemas in a database it owns, which
    // opening the databases needs once the right password is given.
    ASSERT_TRUE(cluster->Sql(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS teller; "
                                                                        "CREATE ROLE teller LOGIN PASSWORD 'Right1'; "
                                                                        "ALTER DATABASE tellers OWNER TO teller;")));
    PgConnectionOptions o = cluster->Options(QStringLiteral("tellers"));
    o.Host = QStringLiteral("127.0.0.1");
    o.User = QStringLiteral("teller");
    // The quote and the backslash are the two characters that must be escaped inside a quoted
    // value of a PostgreSQL connection string. The password still has to arrive as a plain wrong
    // password, giving the refusal checked below and not a complaint about the options.
    o.Password = QStringLiteral("Wrong'\\pass");
    Root root;
    try {
        root.Open(o);
        ADD_FAILURE() << "logged on with a wrong password";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("refused the connection"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(o.Password));
    }
    o.Password = QStringLiteral("Right1");
    // Only the password differs from the failed attempt, so it alone was the reason for the
    // refusal.
    EXPECT_NO_THROW(root.Open(o));
}

// A server that refuses a connection itself answered: the clerk is told that it refused and why, and the server is
// not given up as one that does not answer (which would hold the workstation's background work and show the
// clerk a server that is gone); a server nothing listens for still is. The same for a lost connection made anew.
// The cluster is the test's own, with three connection slots, which the test uses up.
TEST(PgEngine, AConnectionTheServerRefusesIsToldAsRefusedAndTheServerIsNotGivenUp)
{
    kyxtest::PgTestCluster cluster;
    QString why;
    if (!cluster.Start(&why)) {
        // A missing server skips the test, unless the run requires one. A server that is there but
        // does not start is a failure in either case.
        if (cluster.Missing() && !kyxtest::PgTestCluster::Required())
            GTEST_SKIP() << "no private PostgreSQL server: " << why.toStdString();
        FAIL() << "the private PostgreSQL server did not start: " << why.toStdString();
    }
    // PostgreSQL does not start unless superuser_reserved_connections is below max_connections.
    // Its default is 3, so with only three slots it has to be lowered too.
    ASSERT_TRUE(cluster.Sql(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM SET max_connections = 3; "
                                                                       "ALTER SYSTEM SET superuser_reserved_connections = 0;"),
                            nullptr, &why))
        << why.toStdString();
    // Both settings are read only when the server starts, so ALTER SYSTEM has no effect on the
    // slots until this restart.
    ASSERT_TRUE(cluster.Kill(&why) && cluster.Restart(&why)) << why.toStdString();
    ASSERT_TRUE(cluster.CreateDatabase(QStringLiteral("refusing")));
    ASSERT_TRUE(cluster.Sql(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE teller LOGIN PASSWORD 'Right1';")));
    const PgConnectionOptions right = cluster.Options(QStringLiteral("refusing"));
    Root root;
    std::vector<std::unique_ptr<Session>> holders; // each on a connection slot of its own
    // Fills up to three sessions, counting those already held: from an empty list it opens three,
    // with one holder it opens two. Another open connection would take a slot as well and make the
    // last open here throw.
    const auto useUpTheSlots = [&] {
        while (holders.size() < 3)
            holders.push_back(root.Open(right));
    };
    struct Case {
        const char* what;
        // Works on a copy of the good options, so a case changes only what it names and leaves the
        // next case untouched.
        std::function<void(PgConnectionOptions&)> change;
        bool slotsUsedUp;
        const char* says;
        const char* why;
        bool givenUp;
    };
    const Case cases[] = {
        {"a wrong password",
         [](PgConnectionOptions& o) {
             o.Host = QStringLiteral("127.0.0.1");
             o.User = QStringLiteral("teller");
             o.Password = QStringLiteral("Wrong1");
         },
         false, "refused the connection", "password authentication failed", false},
        {"a database that is not there", [](PgConnectionOptions& o) { o.Database = QStringLiteral("missing"); }, false,
         "refused the connection", "does not exist", false},
        {"no slot left for another client", [](PgConnectionOptions&) {}, true, "refused the connection",
         "too many clients", false},
        {"nothing listening",
         [](PgConnectionOptions& o) {
             o.Host = QStringLiteral("127.0.0.1");
             // Nothing is expected to listen on port 1. The refusal then comes from the operating
             // system, not from a database server, and this is the one case where the watch must
             // give the server up.
             o.Port = 1;
         },
         false, "Cannot connect to the database server", "Connection refused", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.slotsUsedUp)
            useUpTheSlots();
        PgConnectionOptions o = right;
        c.change(o);
        // Built here and not through root.Open, which would destroy the session when it throws:
        // the watch has to be asked after the failure. The connection is made by OpenDatabase, so
        // only that call stands in the try. A session for each case also means a watch that no
        // earlier case has touched.
        Session s(std::make_unique<PgEngine>(o));
        try {
            s.OpenDatabase(Session::dbData, root.Folder(QStringLiteral("DATA")));
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.why))) << e.message().toStdString();
        }
        EXPECT_EQ(s.GetEngine().Watch()->GivenUp(), c.givenUp);
        // Gives the slots back. The session opened after the loop needs one of them.
        holders.clear();
    }

    // Connected, and its connection lost (ended by the server) while every slot is taken: made anew, it is refused,
    // and the workstation's watch says so (the window logs it).
    auto s = root.Open(right);
    QStringList refusals;
    QObject::connect(s->GetEngine().Watch(), &ServerWatch::ConnectionRefused, s->GetEngine().Watch(),
                     [&refusals](const QString& refused) { refusals << refused; });
    // The number of the server process behind this session's connection, by which another session
    // can end it.
    const QString pid = s->SelectValue(QStringLiteral("select pg_backend_pid()")).toString();
    holders.push_back(root.Open(right));
    // The second argument makes the server wait up to 10000 ms for the process to end, and true
    // means that it did. The slots are counted on this: s and one holder use two, ending s leaves
    // one, and two more holders make three. Were the old process still there, the last of them
    // would be refused.
    ASSERT_TRUE(holders.front()->SelectValue(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid)).toBool());
    useUpTheSlots();
    try {
        // The session learns that its connection is gone only when it next uses it. It then tries
        // to connect again and finds all three slots taken.
        s->SelectValue(QStringLiteral("select 1"));
        ADD_FAILURE() << "read on a connection the server refused";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("refused the connection"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("too many clients"))) << e.message().toStdString();
        // Joining with a bar checks the number and the text together: a second signal would give
        // "text|text" and no signal an empty string.
        EXPECT_EQ(refusals.join(u'|').toStdString(), e.message().toStdString()) << "said once, as raised";
    }
    EXPECT_FALSE(s->GetEngine().Watch()->GivenUp());
    holders.clear();
    // The same session reads again without being reopened: a refused attempt does not stop it from
    // connecting at its next statement.
    EXPECT_EQ(s->SelectValue(QStringLiteral("select 7")).toInt(), 7) << "the connection was not made anew";
}

TEST(PgEngine, ANamedLockKeepsOtherWorkstationsOutUntilItsHolderGoes)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("named")));
    Root first;
    Root second;
    auto a = first.Open(cluster->Options(QStringLiteral("named")));
    auto b = second.Open(cluster->Options(QStringLiteral("named")));
    const QString deal = QStringLiteral("Deal 17");
    ASSERT_TRUE(a->GetEngine().TryNamedLock(deal));
    // TryNamedLock answers false for a lock held elsewhere, it does not throw. Deal 18 is granted
    // while Deal 17 is held, so each name is a lock of its own.
    EXPECT_FALSE(b->GetEngine().TryNamedLock(deal));
    EXPECT_TRUE(b->GetEngine().TryNamedLock(QStringLiteral("Deal 18")));
    a->GetEngine().ReleaseNamedLock(deal);
    // Besides showing that the release took effect, this leaves b as the holder, which the check
    // of a vanished workstation below starts from.
    ASSERT_TRUE(b->GetEngine().TryNamedLock(deal));
    EXPECT_FALSE(a->GetEngine().TryNamedLock(deal));
    // A workstation that goes away (a crash ends its connection as well) leaves its locks behind it.
    // The server ends the connection's process just after it is closed: the lock is free within moments.
    b.reset();
    bool taken = false;
    // At most 100 tries with 50 ms between them, so about five seconds before the lock counts as
    // left behind. The loop stops at the first success.
    for (int tries = 0; tries < 100 && !taken; ++tries) {
        taken = a->GetEngine().TryNamedLock(deal);
        if (!taken)
            QThread::msleep(50);
    }
    EXPECT_TRUE(taken);
}

TEST(PgEngine, ATransactionsNamedLockIsWaitedOnThenReported)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("xactlock")));
    Root first;
    Root second;
    auto a = first.Open(cluster->Options(QStringLiteral("xactlock")));
    auto b = second.Open(cluster->Options(QStringLiteral("xactlock")));
    b->SetBusyTimeout(200);
    {
        // Both transactions end with this block, holder by its Commit and waiter by its rollback.
        // The transaction begun on b afterwards is therefore a new one, not a savepoint inside the
        // one whose lock request failed.
        Transaction holder(*a);
        a->GetEngine().NamedLockForTransaction(QStringLiteral("Daily pass"), QStringLiteral("Daily pass"));
        Transaction waiter(*b);
        // Waits out b's 200 ms and then throws, unlike TryNamedLock, which reports a held lock by
        // its result.
        EXPECT_THROW(b->GetEngine().NamedLockForTransaction(QStringLiteral("Daily pass"), QStringLiteral("Daily pass")),
                     LockError);
        holder.Commit(); // the lock ends with the transaction
    }
    Transaction next(*b);
    // Nothing released the lock by name, so getting it here shows that holder's commit did.
    EXPECT_NO_THROW(b->GetEngine().NamedLockForTransaction(QStringLiteral("Daily pass"), QStringLiteral("Daily pass")));
}

TEST(PgEngine, ATableIsMadeOnTheServerWithItsFieldsReadBackAsDeclared)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("tables")));
    Root root;
    auto s = root.Open(cluster->Options(QStringLiteral("tables")));
    // Each entry is name, type, size and whether a value is required. Sizes stand only on Control
    // and Notes, and the 0 of the others has to come back as 0 too.
    const FieldDefList fields = {
        {QStringLiteral("Control"), ftString, 12, true}, {QStringLiteral("Fee"), ftCurrency, 0, false},
        {QStringLiteral("Issued"), ftDate, 0, false},    {QStringLiteral("Stamp"), ftDateTime, 0, false},
        {QStringLiteral("Paid"), ftBoolean, 0, false},   {QStringLiteral("Notes"), ftMemo, 240, false},
        {QStringLiteral("Seq"), ftInteger, 0, false},
    };
    // The primary index has no name, and ByNotes ignores case. Both count in the index check at
    // the end.
    const IndexDefList indexes = {{QString(), QStringLiteral("Control"), IndexOptions(ixPrimary | ixUnique)},
                                  {QStringLiteral("ByNotes"), QStringLiteral("Notes"), IndexOptions(ixCaseInsensitive)}};
    CreateTable(*s, Session::dbCompany, QStringLiteral("Regt.db"), fields, indexes);
    EXPECT_EQ(TableNames(*s, Session::dbCompany), QStringList{QStringLiteral("Regt")}); // as declared
    const FieldDefList back = TableColumns(*s, Session::dbCompany, QStringLiteral("REGT"));
    // An ASSERT, because the loop below uses the same index for both lists and would run past the
    // end of a shorter one.
    ASSERT_EQ(back.size(), fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(back[i].Name, fields[i].Name);
        EXPECT_EQ(back[i].DataType, fields[i].DataType) << fields[i].Name.toStdString();
        EXPECT_EQ(back[i].Size, fields[i].Size) << fields[i].Name.toStdString();
        EXPECT_EQ(back[i].Required, fields[i].Required) << fields[i].Name.toStdString();
    }
    // Stored values go in and come back as the layer keeps them; rows get ids from the table's sequence.
    s->ExecSQL(QStringLiteral("insert into :COMPANY:Regt.db (Control, Fee, Issued, Stamp, Paid) values (:c, :f, :i, "
                              ":s, :p)"),
               {QStringLiteral("A1"), qlonglong(125000), QStringLiteral("2026-12-13"),
                QStringLiteral("2026-12-13T09:30:00"), true});
    // The table's key is the text field Control, so the id reported here is not a value that the
    // insert supplied.
    EXPECT_GT(s->GetEngine().LastInsertId(), 0);
    EXPECT_EQ(s->SelectValue(QStringLiteral("select sum(Fee) from :COMPANY:Regt.db")).toLongLong(), 125000);
    EXPECT_EQ(s->SelectValue(QStringLiteral("select Stamp from :COMPANY:Regt.db")),
              QVariant(QStringLiteral("2026-12-13T09:30:00")));
    // The value was bound as true and is matched by 1, so statements that compare a boolean field
    // with a number work on the server.
    EXPECT_EQ(s->SelectValue(QStringLiteral("select Issued from :COMPANY:Regt.db where Paid = 1")),
              QVariant(QStringLiteral("2026-12-13")));
    // "collate nocase" is SQLite's way to ignore case. Notes was left empty in the only row, so 0
    // is the right count, and the point is that the server runs the statement at all.
    EXPECT_EQ(s->SelectValue(QStringLiteral("select count(*) from :COMPANY:Regt.db where Notes = 'x' collate nocase")),
              QVariant(qlonglong(0)));
    // Made again, the table starts empty, with its indexes.
    CreateTable(*s, Session::dbCompany, QStringLiteral("Regt.db"), fields, indexes);
    // The row inserted above is gone, so CreateTable replaces a table that exists; it neither
    // fails nor keeps the old rows.
    EXPECT_EQ(s->SelectValue(QStringLiteral("select count(*) from :COMPANY:Regt.db")).toInt(), 0);
    EXPECT_EQ(TableIndexes(*s, Session::dbCompany, QStringLiteral("Regt.db")).size(), indexes.size());
}

// A bare table name is found in the open databases in the order they were opened, as on the embedded files: the
// first one that has the table wins, and a database closed is no longer looked in.
TEST(PgEngine, ABareTableNameIsLookedUpInTheOpenDatabasesInTheirOrder)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("bare_names")));
    Root root;
    auto s = root.Open(cluster->Options(QStringLiteral("bare_names")));
    s->ExecSQL(QStringLiteral("create table :COMPANY:Lone.db (Id integer)"));
    // Twice is made in DATA first and in TBLS second, the reverse of the order in which the
    // databases were opened, so the order of creation cannot explain which one is found.
    s->ExecSQL(QStringLiteral("create table :DATA:Twice.db (Id integer)"));
    s->ExecSQL(QStringLiteral("create table :TBLS:Twice.db (Id integer)"));
    s->ExecSQL(QStringLiteral("insert into :TBLS:Twice.db (Id) values (1)"));
    // Lone exists only in the company's database, the last one looked in. A count of 0 means that
    // it was found empty, since a table not found throws.
    EXPECT_EQ(Count(*s, QStringLiteral("Lone")), 0);
    // The count tells the two tables apart: the one in TBLS has one row, the one in DATA none.
    EXPECT_EQ(Count(*s, QStringLiteral("Twice")), 1) << "the tables database was opened first";
    // The error has to name the right cause: the table was found through its bare name and only
    // the field is missing.
    EXPECT_THROW(s->ExecSQL(QStringLiteral("select Nope from Lone")), MissingFieldError);
    s->CloseDatabase(Session::dbCompany);
    EXPECT_THROW(Count(*s, QStringLiteral("Lone")), MissingTableError);
    // Closing one database leaves the lookup in the other two, and their order, as it was.
    EXPECT_EQ(Count(*s, QStringLiteral("Twice")), 1);
}
