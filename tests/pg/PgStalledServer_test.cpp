// A workstation on the server when the server stops where it stands (every process of it stopped, as on a hung
// host): its connections stay open and nothing answers on them, so that no time-out of the server's ever fires.
// The statement waiting is given up with a word after the engine's limits instead of freezing the workstation,
// nothing of the change under way is kept, and the work goes on once the server runs again. A server merely at
// work on a long statement is waited on. A workstation left idle keeps taking events while the server stands
// still, and is told once that it does not answer and once that it answers again. A worker waiting on the stopped
// server is let go within seconds, as when the program is closed then.
#include "admin/calendar/PimAlarm.h"
#include "admin/calendar/PimWorker.h"
#include "platform/db/DbError.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/Session.h"
#include "platform/db/SessionWorker.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "PgDealsFixture.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// The server stopped for as long as the object lives, and never longer than `most` (a minute): a workstation that
// waits on it regardless is let go then, so that the test fails instead of hanging.
class StoppedServer
{
public:
    explicit StoppedServer(kyxtest::PgTestCluster& cluster, std::chrono::seconds most = std::chrono::seconds(60))
        : m_cluster(cluster)
    {
        QString why;
        m_stopped = m_cluster.Pause(&why);
        EXPECT_TRUE(m_stopped) << why.toStdString();
        m_watch = std::thread([this, most] {
            std::unique_lock<std::mutex> hold(m_mutex);
            if (!m_done.wait_for(hold, most, [this] { return m_resumed; }))
                ResumeLocked();
        });
    }
    ~StoppedServer() { Resume(); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

    void Resume()
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            ResumeLocked();
        }
        m_done.notify_all();
        if (m_watch.joinable())
            m_watch.join();
    }

private:
    void ResumeLocked()
    {
        if (m_resumed)
            return;
        m_resumed = true;
        QString why;
        if (m_stopped && !m_cluster.Resume(&why))
            ADD_FAILURE() << why.toStdString();
    }

    kyxtest::PgTestCluster& m_cluster;
    bool m_stopped = false;
    bool m_resumed = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::thread m_watch;
};

// How long the window's thread went without taking an event: a timer that should fire every tenth of a second
// keeps the longest time between two of its turns.
class EventLoopProbe
{
public:
    EventLoopProbe()
    {
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
        m_since.start();
        m_timer.start();
    }
    qint64 LongestGapMs() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs the window's events until cond holds or ms pass; false when it never held.
bool RunEventsUntil(const std::function<bool()>& cond, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// What the clerk was told of the server, and when (milliseconds of the test's clock).
struct Told {
    bool answering;
    qint64 atMs;
};

class PgStalledServer : public kyxtest::PgDealsFixture
{
protected:
    // The limits shortened so that the test need not wait twenty seconds and more.
    static PgConnectionOptions Impatient(PgConnectionOptions options)
    {
        options.AnswerSeconds = 2;
        options.ConnectTimeoutSeconds = 2;
        return options;
    }

    // How long the clerk waits on a statement the server does not answer: the silence the engine allows, then a
    // new connection that is not taken within its time-out, and hardly more. A wait shorter gives up a server
    // that may be at work; a longer one is the window frozen for nothing (with the workstation's own limits,
    // 30 seconds growing to 40 fails here).
    static void ExpectWaitedForTheLimits(qint64 waitedMs, const PgConnectionOptions& options)
    {
        const qint64 limits = qint64(options.AnswerSeconds + options.ConnectTimeoutSeconds) * 1000;
        EXPECT_GE(waitedMs, limits - 500) << "the server was given up before its limits ran out";
        EXPECT_LE(waitedMs, limits + 1000) << "the clerk waited " << waitedMs << " ms on a server that does not answer";
    }

    static void CreateAppointmentTables(kyx::db::Session& s)
    {
        s.ExecSQL(QStringLiteral("create table Appointment (KeyId varchar(40) primary key, UserId varchar(20), "
                                 "StartDate varchar(10), StartTime varchar(12), EndDate varchar(10), "
                                 "EndTime varchar(12), Description varchar(60), AlarmEnabled integer, "
                                 "AlarmAdvance integer, Dismissed integer)"));
        s.ExecSQL(QStringLiteral("create table ApptDismissed (KeyId varchar(40), UserId varchar(20))"));
    }
};

} // namespace

TEST_F(PgStalledServer, AStoppedServerIsGivenUpWithAWordAndNothingOfTheChangeIsKept)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("stalled")));
    auto s = Open(Impatient(cluster->Options(QStringLiteral("stalled"))));
    s->ExecSQL(QStringLiteral("create table Deals (Id integer primary key)"));
    Insert(*s, 1);
    {
        Transaction tx(*s, QStringLiteral("Saving the deal"));
        Insert(*s, 2);
        StoppedServer stopped(*cluster);
        QElapsedTimer waited;
        waited.start();
        try {
            Insert(*s, 3);
            ADD_FAILURE() << "the write waited until the server ran again";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("does not answer"))) << e.message().toStdString();
        }
        ExpectWaitedForTheLimits(waited.elapsed(), Impatient(cluster->Options(QStringLiteral("stalled"))));
        EXPECT_THROW(tx.Commit(), DbError) << "the commit of the transaction the server was given up in passed";
        // While the server stays stopped, the next read fails too (it finds no server to connect to), after the
        // connection's time-out and no longer.
        waited.restart();
        EXPECT_THROW(Ids(*s), DbError);
        EXPECT_LE(waited.elapsed(), 2 * 1000 + 1000) << "the read waited longer than the connection's time-out";
        stopped.Resume();
    }
    EXPECT_EQ(Ids(*s), QStringList{QStringLiteral("1")}) << "a change of the cut-off transaction was kept";
    {
        Transaction tx(*s, QStringLiteral("Saving the deal again"));
        Insert(*s, 2);
        Insert(*s, 3);
        tx.Commit();
    }
    EXPECT_EQ(Ids(*s), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(PgStalledServer, AServerAtWorkOnALongStatementIsWaitedOn)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("at_work")));
    auto s = Open(Impatient(cluster->Options(QStringLiteral("at_work"))));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(s->SelectValue(QStringLiteral("select 7 from pg_sleep(3)")).toInt(), 7);
    // The answer is waited for as long as the statement runs, and hardly longer.
    EXPECT_GE(waited.elapsed(), 3000);
    EXPECT_LE(waited.elapsed(), 3000 + 1000);
    EXPECT_FALSE(s->GetEngine().Watch()->GivenUp()) << "a server at work was given up";
}

// The registration list left on the screen: nothing the clerk does touches the server, but the reminders look at
// the clerk's appointments every ten seconds. With the workstation's own limits.
TEST_F(PgStalledServer, AnIdleWorkstationKeepsTakingEventsAndIsToldOnceThatTheServerDoesNotAnswerAndAgainWhenItDoes)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("idle")));
    const PgConnectionOptions options = cluster->Options(QStringLiteral("idle"));
    auto s = Open(options);
    CreateAppointmentTables(*s);
    pim::TPimStore store(s.get());
    pim::TScheduleModel model(store);
    pim::TReminderList reminders(model);
    pim::TPimAlarm alarm(model, reminders);
    pim::TPimWorker worker(*s);
    alarm.SetWorker(&worker);
    alarm.InitializeAlarm(QStringLiteral("ANN"));

    QElapsedTimer clock;
    clock.start();
    QList<Told> told;
    QObject::connect(s->GetEngine().Watch(), &ServerWatch::Changed, &alarm,
                     [&](bool answering, const QString&) { told.append({answering, clock.elapsed()}); });
    // Nothing to wait for: a tick reads while the server answers, and nothing may be said about it.
    QTest::qWait(pim::TPimAlarm::IntervalMs + 1000);
    ASSERT_TRUE(told.isEmpty());

    {
        StoppedServer stopped(*cluster, std::chrono::seconds(120));
        EventLoopProbe probe;
        const qint64 stoppedAt = clock.elapsed();
        // The next tick's read waits the silence limit, then a connection's time-out, and gives the server up.
        const qint64 least = qint64(options.AnswerSeconds) * 1000;
        const qint64 most = pim::TPimAlarm::IntervalMs + qint64(options.AnswerSeconds + options.ConnectTimeoutSeconds) * 1000 + 5000;
        ASSERT_TRUE(RunEventsUntil([&] { return !told.isEmpty(); }, most + 5000)) << "the clerk was never told";
        EXPECT_FALSE(told.first().answering);
        EXPECT_GE(told.first().atMs - stoppedAt, least);
        EXPECT_LE(told.first().atMs - stoppedAt, most) << "the clerk was told late";
        // Later ticks skip while the server is given up: nothing more is said, nothing waits. Two ticks' time
        // passes with nothing to wait for, in which a second word would show.
        QTest::qWait(2 * pim::TPimAlarm::IntervalMs + 1000);
        EXPECT_EQ(told.size(), 1) << "the clerk was told more than once";
        EXPECT_LT(probe.LongestGapMs(), 1000) << "the window took no event for " << probe.LongestGapMs() << " ms";
        stopped.Resume();
    }
    const qint64 resumedAt = clock.elapsed();
    // The probe tries a connection every few seconds, each waiting at most its own time-out.
    const qint64 again = PgEngine::kProbeRestMs + PgEngine::kProbeConnectSeconds * 1000 + 3000;
    ASSERT_TRUE(RunEventsUntil([&] { return told.size() >= 2; }, again + 5000)) << "the clerk was never told that it answers";
    EXPECT_TRUE(told.at(1).answering);
    EXPECT_LE(told.at(1).atMs - resumedAt, again);

    // The reminders go on: an appointment due now is listed once one of the next ticks has read again.
    const QDateTime start = QDateTime::currentDateTime().addSecs(5 * 60);
    model.CreateAppt(QStringLiteral("CALL DEALER"), start, start.addSecs(30 * 60), 15, true, true);
    EXPECT_TRUE(RunEventsUntil([&] { return !reminders.IsEmpty(); }, 2 * pim::TPimAlarm::IntervalMs + 5000))
        << "the reminders stayed silent after the server answered again";
    EXPECT_EQ(told.size(), 2);
}

// The program closed while the server stands still: the reminders' worker is waiting on a read the server does not
// answer. Letting the worker go cuts the read short instead of waiting out the server's limits (about thirty seconds
// with the workstation's own), and says nothing of the server, which nobody found silent.
TEST_F(PgStalledServer, AWorkerWaitingOnAStoppedServerIsLetGoWithinSeconds)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("let_go")));
    auto s = Open(cluster->Options(QStringLiteral("let_go")));
    s->ExecSQL(QStringLiteral("create table Deals (Id integer primary key)"));
    Insert(*s, 1);
    const QString folder = s->Folder(Session::dbData);
    std::mutex mutex;
    QStringList read;
    QString failure;
    std::atomic<bool> reading{false};
    const auto readIds = [&](Session& w) {
        if (!w.IsOpen(Session::dbData))
            w.OpenDatabase(Session::dbData, folder);
        reading = true;
        try {
            const QStringList ids = Ids(w);
            const std::lock_guard<std::mutex> hold(mutex);
            read << ids.join(u',');
        } catch (const DbError& e) {
            const std::lock_guard<std::mutex> hold(mutex);
            failure = e.message();
        }
    };
    const auto locked = [&](const std::function<bool()>& cond) {
        return [&mutex, cond] {
            const std::lock_guard<std::mutex> hold(mutex);
            return cond();
        };
    };
    auto worker = std::make_unique<SessionWorker>(s->Twin());
    worker->Run(readIds); // connected while the server runs
    ASSERT_TRUE(RunEventsUntil(locked([&] { return !read.isEmpty(); }), 10000));

    StoppedServer stopped(*cluster);
    reading = false;
    worker->Run(readIds);
    ASSERT_TRUE(RunEventsUntil([&] { return reading.load(); }, 10000));
    QElapsedTimer took;
    took.start();
    worker.reset();
    EXPECT_LT(took.elapsed(), 10000) << "the worker was let go after " << took.elapsed() << " ms";
    EXPECT_TRUE(failure.contains(QStringLiteral("cut short"))) << failure.toStdString();
    EXPECT_EQ(read, QStringList{QStringLiteral("1")});
    EXPECT_FALSE(s->GetEngine().Watch()->GivenUp()) << "the wait cut short gave the server up";
    stopped.Resume();
    EXPECT_EQ(Ids(*s), QStringList{QStringLiteral("1")}) << "the window's session was spoilt";
}

// The program's end is asked (from the signal's handler, which breaks the end the workstation's waits follow) while
// the window's own session waits on the stopped server with the workstation's own limits (twenty seconds of silence,
// then a connection's ten): the wait ends within the end's short grace, a later statement of the end fails at once,
// and once the end is refused the session works as before when the server runs again. A server that answers is not
// cut by the end.
TEST_F(PgStalledServer, TheProgramsEndCutsTheWindowsWaitOnAStoppedServerWithinSeconds)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("ending")));
    auto s = Open(cluster->Options(QStringLiteral("ending")));
    WaitBreaker ending;
    s->GetEngine().Watch()->FollowEnd(&ending);
    s->ExecSQL(QStringLiteral("create table Deals (Id integer primary key)"));
    Insert(*s, 1);
    ending.Break();
    Insert(*s, 2);
    ending.Mend();

    StoppedServer stopped(*cluster);
    std::atomic<bool> reading{false};
    std::thread shutdown([&] {
        // As a system shutdown finds it: the window's thread inside its read.
        QElapsedTimer deadline;
        deadline.start();
        while (!reading && deadline.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ending.Break();
    });
    QElapsedTimer took;
    took.start();
    QString failure;
    reading = true;
    try {
        Ids(*s);
    } catch (const DbError& e) {
        failure = e.message();
    }
    const qint64 cut = took.elapsed();
    shutdown.join();
    took.restart();
    EXPECT_THROW(Ids(*s), DbError);
    const qint64 next = took.elapsed();
    std::cout << "the read waited " << cut << " ms, the next one " << next << " ms" << std::endl;
    EXPECT_TRUE(failure.contains(QStringLiteral("while the program ended"))) << failure.toStdString();
    EXPECT_LT(cut, 10000) << "the read waited out the server's limits";
    EXPECT_LT(next, 1000) << "a statement of the end waited on a server given up";

    ending.Mend();
    stopped.Resume();
    EXPECT_EQ(Ids(*s), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}
