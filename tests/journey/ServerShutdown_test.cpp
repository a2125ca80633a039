// The system shuts down (SIGTERM) while the window's own thread waits on a database server that stands still (every
// process of it stopped, as on a hung server host): the window takes no event while it waits, so only the signal
// itself can reach that wait; the program ends within seconds, not after the server's limits (half a minute).
#include "JourneyDeal.h"
#include "PrivateServerFixture.h"
#include "support/ServerTestDatabase.h"

#include <QAction>
#include <QScopeGuard>

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

namespace
{

using namespace journey;

// The program's sessions on a private server of the test's own for the test's length; then the engine the test
// run chose is put back.
class ServerShutdown : public PrivateServerJourney
{
protected:
    void SetUp() override
    {
        PrivateServerJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString why;
        kyxtest::TestEngine server;
        server.Name = QStringLiteral("pg");
        server.Conninfo = cluster.Conninfo();
        ASSERT_TRUE(kyxtest::InstallTestEngine(server, &why)) << why.toStdString();
    }
    void TearDown() override
    {
        kyxtest::RemoveTestEngine();
        kyxtest::TestEngine chosen;
        QString why;
        if (kyxtest::SelectedTestEngine(chosen, &why))
            kyxtest::InstallTestEngine(chosen, &why);
    }
};

TEST_F(ServerShutdown, ASystemShutdownWhileTheWindowWaitsOnAStoppedServerEndsWithinSeconds)
{
    Workstation ws;
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> lastTurn{0}, signalAt{-1};
    std::atomic<bool> armed{false}, over{false};
    // The signal goes once the window has taken no event for a second after the server was stopped: its thread
    // waits on the server.
    std::thread shutdown([&] {
        while (!over && !(armed && clock.elapsed() - lastTurn > 1000))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (over)
            return;
        signalAt = clock.elapsed();
        ::kill(::getpid(), SIGTERM);
    });
    bool stopped = false;
    const auto resume = qScopeGuard([&] {
        QString why;
        if (stopped && !cluster.Resume(&why))
            ADD_FAILURE() << why.toStdString();
        over = true;
        shutdown.join();
    });
    const int code = ws.Run([&](TfrmParent& main) {
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, [&] { lastTurn = clock.elapsed(); });
        turns.start(50);
        // Said while the program ends; nobody is there to read it.
        ws.Modals().Expect({}, QStringLiteral("while the program ended"), [](QWidget*) {}, -1);
        QString why;
        stopped = cluster.Pause(&why);
        ASSERT_TRUE(stopped) << why.toStdString();
        lastTurn = clock.elapsed();
        armed = true;
        // The Options read the workstation's settings on the window's thread; chosen as the clerk's click chooses
        // them, from the event loop.
        QAction* options = main.findChild<QAction*>(QStringLiteral("actOptions"));
        QTimer::singleShot(0, options, [options] { options->trigger(); });
        WaitFor([&main] { return !main.isVisible(); }, 60000);
    });
    const qint64 ended = clock.elapsed();
    std::cout << "the program ended " << (signalAt >= 0 ? ended - signalAt : -1) << " ms after the signal\nShown:\n  "
              << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    ASSERT_GE(signalAt.load(), 0) << "the window never waited on the server";
    // The Options could not read what they show: their failure is the program's unhandled exception here (the
    // journey's event loop has no exception box), which ends the run as one that stopped; the end itself is the
    // point.
    std::cout << "exit code " << code << std::endl;
    EXPECT_LT(ended - signalAt, 15000) << "the end waited out the server's limits";
}

} // namespace
