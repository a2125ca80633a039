// The reminders' reads and stores on a worker of their own: a tick hands its read over and returns, the
// reminder is listed when the rows come back, a dismissal is stored by the worker, the ticks do not stack reads
// up, and while the database server is given up they skip.
#include "CalendarFixture.h"
#include "admin/calendar/PimWorker.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/pg/PgEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

using caltest::CalendarTest;

namespace
{

// Runs the events until cond holds; false when it never did within a generous time (the worker's read is on
// another thread).
bool EventuallyOnTheEventLoop(const std::function<bool()>& cond)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > 10000)
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace

TEST_F(CalendarTest, ATickHandsItsReadToTheWorkerAndRemindsWhenTheRowsComeBack)
{
    const pim::TAppt due = stored(at(17, 10, 30), at(17, 11));
    pim::TPimWorker worker(*ws->session);
    ws->alarm.SetWorker(&worker);
    ASSERT_TRUE(kyxtest::Tick(ws->alarm.Timer()));
    EXPECT_TRUE(ws->reminders.IsEmpty()) << "the tick read the appointments on the window's thread";
    EXPECT_TRUE(worker.Reading());
    ASSERT_TRUE(EventuallyOnTheEventLoop([&] { return !ws->reminders.IsEmpty(); }));
    EXPECT_EQ(ws->reminders.Items(), QStringList{due.KeyId});

    // The clerk dismisses it; the next tick stores the dismissal, on the worker too.
    ws->reminders.Dismiss(due.KeyId);
    ASSERT_TRUE(kyxtest::Tick(ws->alarm.Timer()));
    EXPECT_TRUE(EventuallyOnTheEventLoop([&] {
        return column(QStringLiteral("select Dismissed from Appointment where KeyId = ?"), {due.KeyId}) ==
               QStringLiteral("1");
    })) << "the dismissal was never stored";
    EXPECT_TRUE(ws->reminders.IsEmpty());
    ws->alarm.SetWorker(nullptr);
}

// A restore or a rebuild swaps the DATA file in place: the worker's next read is from the new file.
TEST_F(CalendarTest, TheWorkerReadsTheDataFileSwappedInSinceItsLastRead)
{
    KYX_SQLITE_ONLY("a data file swapped in place");
    const pim::TAppt first = stored(at(17, 10, 30), at(17, 11));
    pim::TPimWorker worker(*ws->session);
    ws->alarm.SetWorker(&worker);
    ASSERT_TRUE(kyxtest::Tick(ws->alarm.Timer()));
    ASSERT_TRUE(EventuallyOnTheEventLoop([&] { return !worker.Reading(); }));
    ASSERT_EQ(ws->reminders.Items(), QStringList{first.KeyId});

    kyxtest::ScratchDir restored;
    QString second;
    {
        kyx::db::Session other;
        other.OpenDatabase(kyx::db::Session::dbData, restored.path());
        caltest::createAppointmentTables(other);
        pim::TPimStore store(&other);
        pim::TAppt a = first;
        a.KeyId = pim::TPimStore::NewKeyId();
        a.UserId = QStringLiteral("ANN");
        store.Post(a, a.UserId);
        second = a.KeyId;
    }
    const QString file = QDir(dir.path()).filePath(kyx::db::Session::DatabaseFileName);
    ASSERT_EQ(::rename(QFile::encodeName(QDir(restored.path()).filePath(kyx::db::Session::DatabaseFileName)).constData(),
                       QFile::encodeName(file).constData()),
              0);
    ASSERT_TRUE(kyxtest::Tick(ws->alarm.Timer()));
    EXPECT_TRUE(EventuallyOnTheEventLoop([&] { return ws->reminders.Items().contains(second); }))
        << "the worker read the file that was swapped out";
    ws->alarm.SetWorker(nullptr);
}

TEST_F(CalendarTest, TicksDoNotStackReadsUp)
{
    pim::TPimWorker worker(*ws->session);
    int came = 0;
    const QDate day(2031, 6, 17);
    EXPECT_TRUE(worker.Load(QStringLiteral("ANN"), day, day, [&](const QList<pim::TAppt>&) { ++came; }));
    EXPECT_FALSE(worker.Load(QStringLiteral("ANN"), day, day, [&](const QList<pim::TAppt>&) { ++came; }))
        << "a second read was started while one was under way";
    ASSERT_TRUE(EventuallyOnTheEventLoop([&] { return !worker.Reading(); }));
    EXPECT_EQ(came, 1);
    EXPECT_TRUE(worker.Load(QStringLiteral("ANN"), day, day, [&](const QList<pim::TAppt>&) { ++came; }));
    ASSERT_TRUE(EventuallyOnTheEventLoop([&] { return !worker.Reading(); }));
    EXPECT_EQ(came, 2);
}

TEST(PimWorker, WhileTheServerIsGivenUpTheTicksSkipInsteadOfConnectingAnew)
{
    kyx::db::PgConnectionOptions options;
    options.Host = QStringLiteral("127.0.0.1");
    options.Port = 1; // nothing listens: a read that tried would fail and give the server up again
    options.Database = QStringLiteral("nowhere");
    options.User = QStringLiteral("nobody");
    kyx::db::Session session(std::make_unique<kyx::db::PgEngine>(options));
    session.GetEngine().Watch()->GiveUp(QStringLiteral("silent"));
    pim::TPimStore store(&session);
    pim::TScheduleModel model(store);
    pim::TReminderList reminders(model);
    pim::TPimAlarm alarm(model, reminders);
    pim::TPimWorker worker(session);
    alarm.SetWorker(&worker);
    alarm.InitializeAlarm(QStringLiteral("ANN"));
    ASSERT_TRUE(kyxtest::Tick(alarm.Timer()));
    EXPECT_FALSE(worker.Reading()) << "a tick started a read on a server given up";
    const QDate day(2031, 6, 17);
    EXPECT_FALSE(worker.Load(QStringLiteral("ANN"), day, day, [](const QList<pim::TAppt>&) {}));
}
