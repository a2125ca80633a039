// Blocking work on the outside world runs on a worker of its own, the caller waiting through the exchange
// waiter like a host exchange: the exchange counts as open, and the main thread keeps handling its events.
#include "platform/wait/WorkerWait.h"
#include "support/LoopingWaiter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

using kyxtest::LoopingWaiter;

const QString Worker = QString::fromUtf16(kyx::kWebServiceWorkerName);

} // namespace

// A timer that comes due meanwhile still runs, and finds the exchange open: timer-driven work skips its turn.
TEST(WorkerWait, OnTheMainThreadTheWorkRunsOnItsWorkerWhileTheWaiterKeepsEventsGoing)
{
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    LoopingWaiter waiter;
    QString ranOn;
    QList<bool> openAtTimer;
    QTimer::singleShot(20, [&openAtTimer] { openAtTimer << kyx::ExchangeOpen(); });
    const std::exception_ptr error =
        kyx::runOffGuiThread(Worker, {QStringLiteral("Sending the NMVTIS request to the web service"), true}, [&ranOn] {
            ranOn = QThread::currentThread()->objectName();
            QThread::msleep(200);
        });
    EXPECT_FALSE(error);
    EXPECT_EQ(ranOn, QStringLiteral("Web-service worker"));
    EXPECT_EQ(waiter.asked, QStringList{QStringLiteral("Sending the NMVTIS request to the web service")});
    EXPECT_EQ(openAtTimer, QList<bool>{true});
    EXPECT_FALSE(kyx::ExchangeOpen());
}

TEST(WorkerWait, OnAWorkerThreadTheWorkRunsRightThereWithTheExchangeOpen)
{
    LoopingWaiter waiter;
    QThread* caller = nullptr;
    QThread* ranOn = nullptr;
    bool open = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        caller = QThread::currentThread();
        kyx::runOffGuiThread(Worker, {QStringLiteral("Sending"), true}, [&] {
            ranOn = QThread::currentThread();
            open = kyx::ExchangeOpen();
        });
    }));
    worker->start();
    worker->wait();
    EXPECT_EQ(ranOn, caller);
    EXPECT_TRUE(open);
    EXPECT_TRUE(waiter.asked.isEmpty()); // the window's waiter serves the main thread only
    EXPECT_FALSE(kyx::ExchangeOpen());
}

// Work that throws must not end the program: on either path the exception is told once to the failure handler,
// on the thread that ran the work and under its name, and the caller gets it back as the work's failure.
TEST(WorkerWait, AnExceptionOfTheWorkIsHandedOnOnceAndReturnedAsFailure)
{
    struct Told {
        int count = 0;
        QString thread;
        QThread* on = nullptr;
    } told;
    kyx::setWorkerFailureHandler([&told](std::exception_ptr error, const QString& thread) {
        ++told.count;
        told.thread = thread;
        told.on = QThread::currentThread();
        EXPECT_TRUE(error);
    });
    LoopingWaiter waiter;
    const std::exception_ptr error =
        kyx::runOffGuiThread(Worker, {QStringLiteral("Sending"), true}, [] { throw std::runtime_error("no answer"); });
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_EQ(told.count, 1);
    EXPECT_EQ(told.thread, QStringLiteral("Web-service worker"));
    EXPECT_NE(told.on, QThread::currentThread());
    EXPECT_EQ(waiter.asked.size(), 1); // the wait ends as after a normal exchange
    EXPECT_FALSE(kyx::ExchangeOpen());

    // Off the GUI thread the work runs right there; what it lets go is caught there too, even a non-standard type.
    told = {};
    std::exception_ptr offGui;
    std::unique_ptr<QThread> worker(QThread::create([&offGui] {
        offGui = kyx::runOffGuiThread(Worker, {QStringLiteral("Sending"), true}, [] { throw 42; });
    }));
    worker->setObjectName(QStringLiteral("caller"));
    worker->start();
    worker->wait();
    kyx::setWorkerFailureHandler(nullptr);
    EXPECT_TRUE(offGui);
    EXPECT_EQ(told.count, 1);
    EXPECT_EQ(told.thread, QStringLiteral("caller"));
    EXPECT_EQ(told.on, worker.get());

    EXPECT_FALSE(kyx::runOffGuiThread(Worker, {QStringLiteral("Sending"), true}, [] {})); // normal end: no failure
}

// What the caller reads of a failed exchange: never an empty reason.
TEST(WorkerWait, AFailureIsToldWithItsText)
{
    struct Case {
        std::function<void()> work;
        const char* text;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("The host closed the socket"); }, "The host closed the socket"},
        {[] { throw std::runtime_error("  "); }, "an error of an unknown kind"},
        {[] { throw 42; }, "an error of an unknown kind"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kyx::failureText(kyx::runOffGuiThread(Worker, {QStringLiteral("Sending"), true}, c.work)),
                  QLatin1String(c.text));
}
