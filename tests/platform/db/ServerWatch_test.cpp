// Whether the database server answers: each change is said once and in the order the changes were made, a probe
// tries the server while it is given up, the sessions of workers share their workstation's watch, and a worker
// holds its jobs while the server is given up instead of connecting anew for each.
#include "platform/db/ServerWatch.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/SessionWorker.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "support/QStringPrinter.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// What the watch said, in order: "+" answers again, "-<why>" given up. Said on any thread.
struct Heard {
    explicit Heard(ServerWatch& watch)
    {
        QObject::connect(&watch, &ServerWatch::Changed, &watch, [this](bool answering, const QString& why) {
            const std::lock_guard<std::mutex> hold(mutex);
            said << (answering ? QStringLiteral("+") : QStringLiteral("-") + why);
        }, Qt::DirectConnection);
    }
    QStringList Said() const
    {
        const std::lock_guard<std::mutex> hold(mutex);
        return said;
    }
    mutable std::mutex mutex;
    QStringList said;
};

// Polls cond until it holds or a generous time has passed (the work it waits for runs on another thread).
bool Eventually(const std::function<bool()>& cond)
{
    QDeadlineTimer deadline(10000);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// A server engine that is never connected here: where it points nothing listens.
std::unique_ptr<Session> UnconnectedServerSession()
{
    PgConnectionOptions options;
    options.Host = QStringLiteral("127.0.0.1");
    options.Port = 1;
    options.Database = QStringLiteral("nowhere");
    options.User = QStringLiteral("nobody");
    return std::make_unique<Session>(std::make_unique<PgEngine>(options));
}

} // namespace

TEST(ServerWatch, SaysEachChangeOnceAndAnswersAgainOnlyAfterGivingUp)
{
    ServerWatch watch;
    Heard heard(watch);
    const struct {
        const char* step;
        bool givesUp;
        QStringList said;
        bool givenUp;
    } steps[] = {
        {"an answer while it answers", false, {}, false},
        {"given up", true, {QStringLiteral("-A")}, true},
        {"given up again by another connection", true, {QStringLiteral("-A")}, true},
        {"answers again", false, {QStringLiteral("-A"), QStringLiteral("+")}, false},
        {"another answer", false, {QStringLiteral("-A"), QStringLiteral("+")}, false},
        {"given up once more", true, {QStringLiteral("-A"), QStringLiteral("+"), QStringLiteral("-C")}, true},
    };
    char why = 'A';
    for (const auto& step : steps) {
        if (step.givesUp)
            watch.GiveUp(QString(QLatin1Char(why++)));
        else
            watch.Answered();
        EXPECT_EQ(heard.Said(), step.said) << step.step;
        EXPECT_EQ(watch.GivenUp(), step.givenUp) << step.step;
    }
    EXPECT_EQ(watch.Why(), QStringLiteral("C")) << "why the server is given up is what was said when it was";
}

TEST(ServerWatch, WhileGivenUpTheProbeTriesTheServerUntilItAnswersAndThenStops)
{
    ServerWatch watch;
    Heard heard(watch);
    std::atomic<int> tries{0};
    watch.SetProbe([&tries](const WaitBreaker&) { return ++tries >= 3; }, 1);
    QThread::msleep(20);
    EXPECT_EQ(tries.load(), 0) << "the probe tried a server that answers";
    watch.GiveUp(QStringLiteral("silent"));
    // The probe's thread changes the watch and then says so: what the test asserts is waited for as it is said.
    ASSERT_TRUE(Eventually([&] { return heard.Said().size() >= 2; })) << "the probe never found the server again";
    EXPECT_EQ(heard.Said(), (QStringList{QStringLiteral("-silent"), QStringLiteral("+")}));
    EXPECT_FALSE(watch.GivenUp());
    QThread::msleep(20);
    EXPECT_EQ(tries.load(), 3) << "the probe went on trying a server that answers";
}

// One connection gives the server up and, while a receiver still takes that word (as the window writes its log),
// another connection hears the server again: the changes are said in the order they were made, so the last word a
// receiver got is what the watch holds (said the other way round, the window would stay red while the server
// answers). Neither thread waits for the other's receivers.
TEST(ServerWatch, AChangeMadeWhileAnEarlierOneIsBeingSaidIsSaidAfterIt)
{
    const QStringList answersAgain{QStringLiteral("-silent"), QStringLiteral("+")};
    for (int trial = 0; trial < 20; ++trial) {
        ServerWatch watch;
        std::atomic<bool> heardAgain{false};
        QObject::connect(&watch, &ServerWatch::Changed, &watch, [&](bool answering, const QString&) {
            if (!answering) {
                EXPECT_TRUE(Eventually([&] { return heardAgain.load(); })) << "a change waited for a receiver";
            }
        }, Qt::DirectConnection);
        Heard heard(watch);
        std::thread hears([&] {
            EXPECT_TRUE(Eventually([&] { return watch.GivenUp(); }));
            watch.Answered();
            heardAgain = true;
        });
        watch.GiveUp(QStringLiteral("silent"));
        hears.join();
        EXPECT_FALSE(watch.GivenUp());
        ASSERT_EQ(heard.Said(), answersAgain) << "trial " << trial;
    }
}

TEST(ServerWatch, AWorkerSessionSharesItsWorkstationsWatch)
{
    const auto session = UnconnectedServerSession();
    ASSERT_NE(session->GetEngine().Watch(), nullptr);
    EXPECT_EQ(session->Twin()->GetEngine().Watch(), session->GetEngine().Watch());
    EXPECT_NE(UnconnectedServerSession()->GetEngine().Watch(), session->GetEngine().Watch())
        << "two workstations' sessions share a watch";
    session->GetEngine().Watch()->GiveUp(QStringLiteral("silent"));
    EXPECT_TRUE(ServerGivenUp(session.get()));
    EXPECT_FALSE(ServerGivenUp(nullptr));
}

TEST(ServerWatch, AWorkerHoldsItsJobsWhileTheServerIsGivenUpAndRunsThemInOrderOnceItAnswers)
{
    const auto session = UnconnectedServerSession();
    ServerWatch& watch = *session->GetEngine().Watch();
    watch.GiveUp(QStringLiteral("silent"));
    std::mutex mutex;
    QStringList ran;
    {
        SessionWorker worker(session->Twin());
        EXPECT_TRUE(worker.ServerGivenUp());
        for (const QString& job : {QStringLiteral("read"), QStringLiteral("store")})
            worker.Run([&, job](Session&) {
                const std::lock_guard<std::mutex> hold(mutex);
                ran << job;
            });
        QThread::msleep(3 * SessionWorker::kHoldLookMs);
        {
            const std::lock_guard<std::mutex> hold(mutex);
            EXPECT_TRUE(ran.isEmpty()) << "a job ran while the server was given up";
        }
        watch.Answered();
        EXPECT_TRUE(Eventually([&] {
            const std::lock_guard<std::mutex> hold(mutex);
            return ran.size() == 2;
        }));
    }
    EXPECT_EQ(ran, (QStringList{QStringLiteral("read"), QStringLiteral("store")}));
}

TEST(ServerWatch, EmbeddedFilesHaveNoServerToGiveUpAndATwinWorksOnTheSameFiles)
{
    Session first(std::make_unique<SqliteEngine>(QStringLiteral("watch-first")));
    QTemporaryDir dir;
    first.OpenDatabase(Session::dbData, dir.path());
    first.ExecSQL(QStringLiteral("create table Deals (Id integer primary key)"), {}, Session::dbData);
    first.ExecSQL(QStringLiteral("insert into Deals (Id) values (7)"), {}, Session::dbData);
    const auto twin = first.Twin();
    EXPECT_EQ(twin->GetEngine().Watch(), nullptr);
    EXPECT_FALSE(ServerGivenUp(twin.get()));
    EXPECT_FALSE(twin->IsOpen(Session::dbData)) << "a twin opens what it needs on its own thread";
    twin->OpenDatabase(Session::dbData, dir.path());
    EXPECT_EQ(twin->SelectValue(QStringLiteral("select Id from Deals"), {}, Session::dbData).toInt(), 7);
}
