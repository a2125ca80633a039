// Two workstations of one installation on one server, each a program of its own on its own data root: what
// the embedded files' write lock gave for free (numbers drawn once, a deal worked on by one workstation, one
// daily pass at a time) holds on the server too, and a workstation that crashes gives up what it held.
#include "admin/daily/Overnight.h"
#include "admin/daily/OvernightProgram.h"
#include "admin/daily/uDataMaintenance.h"
#include "framework/cCompany.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "processing/records/DealLock.h"
#include "support/CompanyFixture.h"
#include "support/PgTestCluster.h"
#include "support/QuietOvernightSteps.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using namespace kyx::db;

namespace
{

// A workstation inside the test process.
std::unique_ptr<Session> WorkstationWorkstationLocks(const kyxtest::PgTestCluster& cluster, const QString& database,
                                                     const kyxtest::ScratchDir& root)
{
    const PgConnectionOptions o = cluster.Options(database);
    auto session = std::make_unique<Session>(std::make_unique<PgEngine>(o));
    // A test runs its sessions on one thread, so a session waiting for a lock that another one
    // holds could never see it released. The limit turns that wait into an error the test can
    // expect.
    session->SetBusyTimeout(1000);
    for (const char* folder : {"TBLS", "DATA", "DATA/Company 1"})
        QDir().mkpath(root.file(QString::fromLatin1(folder)));
    session->OpenDatabase(Session::dbTbls, root.file(QStringLiteral("TBLS")));
    session->OpenDatabase(Session::dbData, root.file(QStringLiteral("DATA")));
    session->OpenDatabase(Session::dbCompany, root.file(QStringLiteral("DATA/Company 1")));
    return session;
}

// A workstation program (pg_workstation.cpp) on a data root of its own.
struct Program {
    // Declared before the process and therefore destroyed after it: QProcess's destructor kills a
    // program still running, so none outlives its data root.
    kyxtest::ScratchDir root;
    QProcess process;
    void Start(const kyxtest::PgTestCluster& cluster, const QString& database, const QStringList& work)
    {
        // The server's address, the database and the root come first, then the work, such as
        // "hold" and "1001". Nothing is waited for here; a caller that needs the program's claim
        // in place reads FirstLine before it goes on.
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kyx_pg_workstation"),
                      QStringList{cluster.SocketDir(), QString::number(cluster.Port()), database, root.path()} + work);
    }
    // The first line the program prints.
    QString FirstLine()
    {
        // Waits in short steps for a complete line, up to thirty seconds. A program that ends
        // early stops the wait at once, and the empty text then returned matches no expected
        // answer, so the caller's check fails and can show the error output.
        QDeadlineTimer deadline(30000);
        while (!process.canReadLine() && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(200);
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    void Kill()
    {
        // The program is ended without a chance to release anything, as in a crash, so its claims
        // can go only through the server noticing the lost connection.
        process.kill();
        process.waitForFinished(10000);
    }
};

// Polls until fn holds or ten seconds pass: the server ends a dead workstation's connection as soon as it sees
// the socket close, but not within the same instant.
template <typename Fn> bool Eventually(Fn fn)
{
    const QDeadlineTimer deadline(10000);
    // The condition is tried at least once, and again after each pause. Callers pass conditions
    // that act, such as TryAcquire: when this returns true, the last try has taken the lock and
    // the caller still holds it.
    while (!fn()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Gives each test a database of its own and one workstation, the session here, inside the test
// process. Further workstations are made by the tests, as sessions or as programs. The session is
// declared after its root, so it is closed before the folder goes.
class PgWorkstationLocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cluster = kyxtest::PgTestCluster::Shared(&why, &missing);
        // A machine without the server's programs skips the test, unless the cluster is required.
        // A server that is there but does not start leaves missing false and fails at the next
        // check.
        if (!cluster && missing && !kyxtest::PgTestCluster::Required())
            GTEST_SKIP() << "no private PostgreSQL server: " << why.toStdString();
        ASSERT_NE(cluster, nullptr) << why.toStdString();
        // The name of the running test becomes the database's name, so tables made by one test do
        // not meet those of another.
        database = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
        ASSERT_TRUE(cluster->CreateDatabase(database, &why)) << why.toStdString();
        here = WorkstationWorkstationLocks(*cluster, database, root);
    }

    QString why;
    bool missing = false;
    kyxtest::PgTestCluster* cluster = nullptr;
    QString database;
    kyxtest::ScratchDir root;
    std::unique_ptr<Session> here;
};

} // namespace

// Two programs draw 1000 numbers each from the same company row and table. What they print is
// checked for duplicates, then what the tables hold is compared with it.
TEST_F(PgWorkstationLocks, TwoWorkstationsKeyingDealsDrawEveryIdAndControlNumberOnce)
{
    kyxtest::CreateCompanyTable(*here);
    here->ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, CompM1, UseAutoControl) values (1, 'Acme', "
                                 "'A9Z', 1)"),
                  {}, Session::dbData);
    // Id is unique in the table but Control is not, so a control number handed out twice would be
    // stored without an error and has to be found by counting.
    CreateTable(*here, Session::dbCompany, QStringLiteral("Regt.db"),
                {{QStringLiteral("Id"), ftInteger, 0, false}, {QStringLiteral("Control"), ftString, 8, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});
    constexpr int kEach = 1000;
    const QString go = root.file(QStringLiteral("go"));
    Program workstations[2];
    for (Program& w : workstations)
        w.Start(*cluster, database, {QStringLiteral("draw"), QString::number(kEach), go});
    // The file is created only after both programs have been started with its path, so its
    // appearance can serve both as one signal.
    ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));

    QSet<QString> controls;
    QSet<int> ids;
    for (Program& w : workstations) {
        ASSERT_TRUE(w.process.waitForFinished(240000));
        ASSERT_EQ(w.process.exitCode(), 0) << w.process.readAllStandardError().toStdString();
        const QStringList lines = QString::fromLatin1(w.process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), kEach);
        // A line holds an id and a control number with a space between. The sets swallow
        // duplicates, so a single repeated number among the 2000 lines leaves a set with 1999
        // entries.
        for (const QString& line : lines) {
            ids.insert(line.section(u' ', 0, 0).toInt());
            controls.insert(line.section(u' ', 1, 1));
        }
    }
    EXPECT_EQ(ids.size(), 2 * kEach) << "an id was drawn twice";
    EXPECT_EQ(controls.size(), 2 * kEach) << "a control number was handed out twice";
    // The same rule is applied 2000 times from the starting number, each call changing next in
    // place. The company row must hold exactly that value: a lost update would leave it behind, a
    // skipped number would put it ahead.
    QString next = QStringLiteral("A9Z");
    for (int i = 0; i < 2 * kEach; ++i)
        TCompany::DetermineNewControlNumber(next);
    EXPECT_EQ(here->SelectValue(QStringLiteral("select CompM1 from Company where Id = 1"), {}, Session::dbData),
              QVariant(next));
    EXPECT_EQ(here->SelectValue(QStringLiteral("select count(distinct Control) from Regt"), {}, Session::dbCompany),
              QVariant(qlonglong(2 * kEach)));
    // The count of different ids alone would allow gaps; a highest id of 2000 beside 2000
    // different ones shows that none was passed over.
    EXPECT_EQ(here->SelectValue(QStringLiteral("select max(Id) from Regt"), {}, Session::dbCompany),
              QVariant(qlonglong(2 * kEach)));
}

// One deal is claimed by a program and asked for by this session and by a third program. Killing
// the holder must free it with nobody releasing it.
TEST_F(PgWorkstationLocks, ADealHeldByAnotherWorkstationIsRefusedNamingItUntilItsProgramDies)
{
    Program first;
    first.Start(*cluster, database, {QStringLiteral("hold"), QStringLiteral("1001")});
    // The answer is awaited before this session tries, otherwise it could take the deal first and
    // the refusal would never be seen.
    ASSERT_EQ(first.FirstLine(), QStringLiteral("held")) << first.process.readAllStandardError().toStdString();

    TDealLock same(*here, Session::dbCompany, QStringLiteral("1001"));
    EXPECT_FALSE(same.TryAcquire());
    // The text must name the holder and not the one asking. Both run on one machine here, so it is
    // the process id that tells them apart.
    EXPECT_EQ(same.Refusal(),
              QStringLiteral("Control 1001 is in use at %1 (process %2); it was left alone. Try again when that "
                             "workstation has finished with it.")
                  .arg(QSysInfo::machineHostName())
                  .arg(first.process.processId()));
    TDealLock other(*here, Session::dbCompany, QStringLiteral("1002"));
    EXPECT_TRUE(other.TryAcquire()) << "another deal stays free";

    // A third workstation is refused as well while the first one lives.
    Program third;
    third.Start(*cluster, database, {QStringLiteral("hold"), QStringLiteral("1001")});
    EXPECT_TRUE(third.FirstLine().startsWith(QStringLiteral("refused Control 1001 is in use at ")));
    third.process.waitForFinished(10000);

    first.Kill();
    // The try that succeeds leaves the deal claimed by this session, so it has to be released
    // before another program can get it.
    EXPECT_TRUE(Eventually([&] { return same.TryAcquire(); })) << "the dead workstation's deal stayed locked";
    same.Release();
    // A program gives one answer and is not asked again, so each round starts a new one. It is
    // killed whatever it said, which leaves no holder behind for the next round.
    EXPECT_TRUE(Eventually([&] {
        Program again;
        again.Start(*cluster, database, {QStringLiteral("hold"), QStringLiteral("1001")});
        const bool held = again.FirstLine() == QStringLiteral("held");
        again.Kill();
        return held;
    })) << "a released deal is free for the next workstation";
}

namespace
{

// A pass whose steps only record that it ran; the pass lock is the program's.
struct PassStepsWorkstationLocks : kyxtest::QuietOvernightSteps {
    // The lock lives as long as the steps object, so one object can be refused, run again later
    // and then be asked whether it still holds the claim.
    explicit PassStepsWorkstationLocks(Session& session) : lock(session, kDailyPassLock) {}
    kyx::db::WorkstationLock lock;
    bool ran = false;
    bool ClaimPass(QString& why) override { return ClaimDailyPass(lock, why); }
    void ReleasePass() override { lock.Release(); }
    // The assignment is also the result: the step records that the pass got this far and reports
    // success.
    bool KillAll() override { return ran = true; }
};

} // namespace

// A program holds the claim of the daily pass while a pass is run here. It must be postponed
// without doing a step, and run once the program is dead.
TEST_F(PgWorkstationLocks, TheDailyPassRunsOnOneWorkstationAtATimeAndIsPostponedOnTheOther)
{
    Program first;
    first.Start(*cluster, database, {QStringLiteral("daily")});
    ASSERT_EQ(first.FirstLine(), QStringLiteral("held")) << first.process.readAllStandardError().toStdString();

    PassStepsWorkstationLocks steps(*here);
    QStringList log;
    TOvernightSettings settings;
    // A fixed moment keeps the pass independent of the day and hour at which the tests run.
    settings.Now = QDateTime(QDate(2026, 3, 2), QTime(1, 0));
    TOvernight pass(steps, nullptr, settings, [&log](TLogType, TMsgDlgType, const QString& line) { log << line; });
    const TOvernightOutcome postponed = pass.Run();
    EXPECT_FALSE(postponed.Started);
    EXPECT_FALSE(steps.ran) << "no window is closed for a pass that waits";
    // The whole log is compared, so a second line would fail as well. This has to come before the
    // retries below, since each postponed run may write its line again.
    EXPECT_EQ(log, QStringList{QStringLiteral("Daily processing postponed: the daily processing is running at %1 "
                                              "(process %2)")
                                   .arg(QSysInfo::machineHostName())
                                   .arg(first.process.processId())});

    first.Kill();
    // The same pass object is run until it starts: being postponed must leave it fit for another
    // run.
    EXPECT_TRUE(Eventually([&] { return pass.Run().Started; })) << "the dead workstation's pass stayed claimed";
    EXPECT_TRUE(steps.ran);
    EXPECT_FALSE(steps.lock.Held()) << "the pass gives its claim up when it ends";
    // Held() tells what this object believes; a second program getting the claim shows that the
    // server has let it go too.
    Program next;
    next.Start(*cluster, database, {QStringLiteral("daily")});
    EXPECT_EQ(next.FirstLine(), QStringLiteral("held"));
    next.Kill();
}

// The daily maintenance leaves a finished deal that a clerk holds at another workstation (under its deal lock) in
// the working table, says so in the daily log, and moves the others, more than one round of them; the next pass,
// once the deal is free, takes it. The maintenance gives up the deals it claimed.
TEST_F(PgWorkstationLocks, TheDailyMaintenanceLeavesADealHeldAtAnotherWorkstationForTheNextPass)
{
    struct Case {
        TStationType station;
        const char* status;
        bool archives; // F&I deletes its finished deals instead
    };
    const QDate passDay(2026, 3, 10);
    constexpr int kDeals = 450;
    for (const Case& c : {Case{stTitleClerk, "T", true}, Case{stFnI, "P", false}}) {
        SCOPED_TRACE(c.status);
        for (const char* table : {"Regt", "RegtPg"}) {
            // Both cases use one database, so the tables of the first are dropped before the
            // second. The two tables get the same columns, as the rows of one are to be found in
            // the other.
            if (here->TableExists(Session::dbCompany, QLatin1String(table)))
                here->ExecSQL(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)), {}, Session::dbCompany);
            CreateTable(*here, Session::dbCompany, QLatin1String(table),
                        {{QStringLiteral("ID"), ftInteger, 0, false},
                         {QStringLiteral("Control"), ftString, 10, false},
                         {QStringLiteral("TransactionStatus"), ftString, 1, false},
                         {QStringLiteral("PlateTagCode"), ftString, 2, false},
                         {QStringLiteral("DMVDate"), ftDate, 0, false}},
                        {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}});
        }
        {
            // One transaction around the 450 inserts spares a commit for each. All rows are dated
            // the day before the pass.
            Transaction keying(*here, QStringLiteral("Regt"));
            for (int id = 1; id <= kDeals; ++id)
                here->ExecSQL(QStringLiteral("INSERT INTO Regt (ID, Control, TransactionStatus, DMVDate) VALUES (?, ?, "
                                             "?, ?)"),
                              {id, QStringLiteral("C%1").arg(id), QLatin1String(c.status), passDay.addDays(-1)},
                              Session::dbCompany);
            keying.Commit();
        }
        Program clerk;
        clerk.Start(*cluster, database, {QStringLiteral("hold"), QStringLiteral("C7")});
        // The clerk must have the deal before the maintenance starts, otherwise C7 would be moved
        // with the others.
        ASSERT_EQ(clerk.FirstLine(), QStringLiteral("held")) << clerk.process.readAllStandardError().toStdString();

        QStringList log;
        TDataMaintenance maintenance(*here, Session::dbCompany,
                                     [&log](TMsgDlgType, const QString& line) { log << line; });
        // The result counts the deals taken out of the working table: 450 less the one that is
        // held.
        EXPECT_EQ(maintenance.UpdateRegT(c.station, passDay), kDeals - 1);
        const auto count = [&](const char* table) {
            return here->SelectValue(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)), {},
                                     Session::dbCompany)
                .toInt();
        };
        EXPECT_EQ(count("Regt"), 1);
        // With a single row left, the smallest control number is that row's own, which tells which
        // deal stayed.
        EXPECT_EQ(here->SelectValue(QStringLiteral("SELECT min(Control) FROM Regt"), {}, Session::dbCompany).toString(),
                  QStringLiteral("C7"));
        EXPECT_EQ(count("RegtPg"), c.archives ? kDeals - 1 : 0);
        // The joined log has to equal one sentence, so the held deal is reported once even though
        // the deals take more than one round.
        EXPECT_EQ(log.join(u'\n').toStdString(),
                  QStringLiteral("Control C7 is in use at %1 (process %2): it is left for the next pass.")
                      .arg(QSysInfo::machineHostName())
                      .arg(clerk.process.processId())
                      .toStdString());
        // C8 was among the deals moved. Another program can claim it while the maintenance object
        // still exists, so the claim was not kept until that object's end.
        Program next;
        next.Start(*cluster, database, {QStringLiteral("hold"), QStringLiteral("C8")});
        EXPECT_EQ(next.FirstLine(), QStringLiteral("held")) << "the maintenance kept a deal it moved claimed";
        next.Kill();

        clerk.Kill();
        // A round in which the server still counts the clerk as holder moves nothing and returns
        // 0, so it is repeated. The round that takes C7 returns 1, and no other row is left to
        // count.
        EXPECT_TRUE(Eventually([&] { return maintenance.UpdateRegT(c.station, passDay) == 1; }))
            << "the next pass left the deal the clerk gave up";
        EXPECT_EQ(count("Regt"), 0);
    }
}

// The lock of a draw lives inside a transaction and ends with it. Two sessions show this in turn:
// the same table waits, another table does not, and after the commit the first is free.
TEST_F(PgWorkstationLocks, ADrawOutsideATransactionIsRefusedAndADrawWaitsForTheOtherWorkstationsTransaction)
{
    // No transaction is open on this session yet, so there is nothing that could carry the lock
    // until the number is stored.
    EXPECT_THROW(LockDraw(*here, Session::dbData, QStringLiteral("Owner.db")), DbError);
    kyxtest::ScratchDir otherRoot;
    auto other = WorkstationWorkstationLocks(*cluster, database, otherRoot);
    Transaction holding(*here, QStringLiteral("Owner"));
    LockDraw(*here, Session::dbData, QStringLiteral("Owner.db"));
    {
        Transaction waiting(*other, QStringLiteral("Owner"));
        // The holder commits further down on this same thread, so the wait can end only by running
        // out of time. The alias, the quotes and the other case of the letters must all lead to
        // the name locked above; otherwise this call would succeed.
        EXPECT_THROW(LockDraw(*other, Session::dbData, QStringLiteral(":DATA:\"owner.DB\"")), LockError)
            << "the same table, however it is written, is one lock";
        // After an error PostgreSQL refuses further statements in the transaction, so it is rolled
        // back before the session begins another.
        waiting.Rollback();
    }
    // The Owner lock is still held at this point, which shows that a draw on one table does not
    // hold up a draw on another.
    Transaction elsewhere(*other, QStringLiteral("Lien"));
    EXPECT_NO_THROW(LockDraw(*other, Session::dbData, QStringLiteral("Lien.db")));
    elsewhere.Rollback();
    holding.Commit();
    Transaction after(*other, QStringLiteral("Owner"));
    EXPECT_NO_THROW(LockDraw(*other, Session::dbData, QStringLiteral("Owner.db"))) << "the commit ends the lock";
    after.Commit();
}

// On embedded files the lock calls keep their form but refuse nobody: even two locks of one name
// in one session are both granted.
TEST(EmbeddedWorkstationLocks, OneWorkstationOnTheFilesIsAlwaysGrantedAndDrawsUnderItsWriteLock)
{
    kyxtest::ScratchDir root;
    Session session(std::make_unique<SqliteEngine>(QStringLiteral("locks-embedded"))); // whatever the suites run on
    session.OpenDatabase(Session::dbData, root.path());
    // No transaction is open here, yet the call passes, while the same call on the server throws.
    EXPECT_NO_THROW(LockDraw(session, Session::dbData, QStringLiteral("Owner.db")));
    WorkstationLock first(session, QStringLiteral("deal company 1001"));
    WorkstationLock second(session, QStringLiteral("deal company 1001"));
    EXPECT_TRUE(first.TryAcquire());
    EXPECT_TRUE(second.TryAcquire());
    // The name of a draw's lock ignores case, the alias in front, the quotes and the .db ending,
    // so both spellings of the owner table give one name.
    EXPECT_EQ(DrawLockName(QStringLiteral("DATA"), QStringLiteral(":DATA:\"Owner.db\"")),
              DrawLockName(QStringLiteral("data"), QStringLiteral("owner")));
}

// A claim taken on the claim session outlives the data connection's close, which a backup makes in the middle of
// the daily pass: on the data connection itself the server let it go with the connection.
TEST_F(PgWorkstationLocks, AClaimOnTheClaimSessionOutlivesTheClosingOfTheData)
{
    auto other = WorkstationWorkstationLocks(*cluster, database, root);
    struct Case {
        const char* where;
        bool onClaims;
        bool heldAfterClose;
    };
    // The same steps run with the claim on either connection, and the two must end differently: on
    // the data connection the claim is lost with the close, on the claim session it stays.
    for (const Case& c : {Case{"data connection", false, false}, Case{"claim session", true, true}}) {
        SCOPED_TRACE(c.where);
        auto data = WorkstationWorkstationLocks(*cluster, database, root);
        // Destroyed in reverse order: the lock goes first, then the claim session it stands on,
        // then the data session that one was made from.
        ClaimSession claims(*data);
        std::unique_ptr<WorkstationLock> pass =
            c.onClaims ? std::make_unique<WorkstationLock>(claims, QStringLiteral("pass"))
                       : std::make_unique<WorkstationLock>(*data, QStringLiteral("pass"));
        ASSERT_TRUE(pass->TryAcquire());
        WorkstationLock second(*other, QStringLiteral("pass"));
        EXPECT_FALSE(second.TryAcquire());
        for (const QString& name : {Session::dbCompany, Session::dbData, Session::dbTbls})
            data->CloseDatabase(name);
        // For the data connection this retries until the second workstation gets the claim. For
        // the claim session it holds at the first refusal, so that case is a single look right
        // after the close and not a watch over ten seconds.
        EXPECT_TRUE(Eventually([&] { return second.TryAcquire() != c.heldAfterClose; }));
        // Gives up what the second workstation may have got, so that the next case starts with the
        // name free.
        second.Release();
    }
}

TEST_F(PgWorkstationLocks, SharedClaimsHoldTogetherAndKeepTheLoneClaimOutNamingEveryHolder)
{
    auto data = WorkstationWorkstationLocks(*cluster, database, root);
    // Two claim sessions stand for two workstations. Both belong to this process, so they carry
    // the same workstation name in the checks below.
    ClaimSession mine(*data), theirs(*here);
    const QString name = QStringLiteral("company data acme");
    WorkstationLock signedOn(mine, name, WorkstationLock::Mode::Shared);
    WorkstationLock alsoSignedOn(theirs, name, WorkstationLock::Mode::Shared);
    ASSERT_TRUE(signedOn.TryAcquire());
    ASSERT_TRUE(alsoSignedOn.TryAcquire()) << "a shared claim is taken beside another";
    EXPECT_TRUE(signedOn.StillHeld());

    // Asked on the session that already holds the name shared, and without a mode, which makes it
    // the lone claim.
    WorkstationLock restore(mine, name);
    EXPECT_FALSE(restore.TryAcquire()) << "another workstation holds the claim shared";
    const QString thisStation = WorkstationLock::ThisWorkstation();
    EXPECT_EQ(restore.Holder(), thisStation);
    // Two connections hold the claim at this moment and both would give this name. One entry
    // instead of two shows that the asker's own was left out.
    EXPECT_EQ(restore.Holders(), QStringList{thisStation}) << "the connection that asks is not among the holders";

    alsoSignedOn.Release();
    // Its own shared claim, signedOn, has not been released: the other workstation's release alone
    // makes way.
    EXPECT_TRUE(restore.TryAcquire()) << "the workstation's own shared claim does not keep its lone claim out";
    EXPECT_FALSE(alsoSignedOn.TryAcquire()) << "nobody signs on while the lone claim is held";
    EXPECT_EQ(alsoSignedOn.Holder(), thisStation);
    // Giving up the lone claim is enough for the other workstation to sign on again, with the same
    // lock object that was refused a moment ago.
    restore.Release();
    EXPECT_TRUE(alsoSignedOn.TryAcquire());
}

// The server ends the connection that carries a claim while the lock object still believes in it.
// StillHeld has to find this out, and Held has to agree afterwards.
TEST_F(PgWorkstationLocks, AClaimWhoseConnectionTheServerEndedIsNotHeldAnyMore)
{
    ClaimSession claims(*here);
    WorkstationLock pass(claims, QStringLiteral("pass"));
    ASSERT_TRUE(pass.TryAcquire());
    ASSERT_TRUE(pass.StillHeld());
    auto admin = WorkstationWorkstationLocks(*cluster, database, root);
    // Ends the sessions of the program by their application name, leaving out the one that runs
    // the query. The count must be 1: with 0 the claim's connection would be untouched and the
    // rest would prove nothing.
    EXPECT_EQ(admin->SelectValue(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM "
                                                "pg_catalog.pg_stat_activity WHERE application_name LIKE 'kyx %' AND "
                                                "pid <> pg_backend_pid()")),
              QVariant(qlonglong(1)));
    // Begins as held, so that only an answer from StillHeld can end the wait. An error counts as
    // no answer, and its text is kept for the failure message.
    bool held = true;
    QString error;
    EXPECT_TRUE(Eventually([&] {
        try {
            held = pass.StillHeld();
        } catch (const DbError& e) {
            error = QString::fromUtf8(e.what());
            held = true; // the connection is being made again: ask once more
        }
        return !held;
    })) << error.toStdString();
    EXPECT_FALSE(pass.Held());
}
