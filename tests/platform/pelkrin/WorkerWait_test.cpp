// Blocking web-service work runs off the GUI thread, which keeps handling its events meanwhile.
#include "platform/pelkrin/WorkerWait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

TEST(WorkerWait, OnTheGuiThreadTheWorkRunsElsewhereWhileEventsGoOn)
{
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    QThread* ranOn = nullptr;
    bool timerFired = false;
    QTimer::singleShot(20, [&timerFired] { timerFired = true; });
    QList<bool> busy;
    kyx::setBusyIndicator([&busy](bool b) { busy << b; });
    kyx::runOffGuiThread([&ranOn] {
        ranOn = QThread::currentThread();
        QThread::msleep(200);
    });
    kyx::setBusyIndicator(nullptr);
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_TRUE(timerFired); // the GUI thread was not blocked
    EXPECT_EQ(busy, (QList<bool>{true, false}));
}

TEST(WorkerWait, OnAWorkerThreadTheWorkRunsRightThere)
{
    QThread* caller = nullptr;
    QThread* ranOn = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        caller = QThread::currentThread();
        kyx::runOffGuiThread([&ranOn] { ranOn = QThread::currentThread(); });
    }));
    worker->start();
    worker->wait();
    EXPECT_EQ(ranOn, caller);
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
    QList<bool> busy;
    kyx::setBusyIndicator([&busy](bool b) { busy << b; });
    const std::exception_ptr error = kyx::runOffGuiThread([] { throw std::runtime_error("no answer"); });
    kyx::setBusyIndicator(nullptr);
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_EQ(told.count, 1);
    EXPECT_EQ(told.thread, QStringLiteral("Web-service worker"));
    EXPECT_NE(told.on, QThread::currentThread());
    EXPECT_EQ(busy, (QList<bool>{true, false})); // the wait ends as after a normal exchange

    // Off the GUI thread the work runs right there; what it lets go is caught there too, even a non-standard type.
    told = {};
    std::exception_ptr offGui;
    std::unique_ptr<QThread> worker(QThread::create([&offGui] { offGui = kyx::runOffGuiThread([] { throw 42; }); }));
    worker->setObjectName(QStringLiteral("caller"));
    worker->start();
    worker->wait();
    kyx::setWorkerFailureHandler(nullptr);
    EXPECT_TRUE(offGui);
    EXPECT_EQ(told.count, 1);
    EXPECT_EQ(told.thread, QStringLiteral("caller"));
    EXPECT_EQ(told.on, worker.get());

    EXPECT_FALSE(kyx::runOffGuiThread([] {})); // normal end: no failure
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
        EXPECT_EQ(kyx::failureText(kyx::runOffGuiThread(c.work)), QLatin1String(c.text));
}
