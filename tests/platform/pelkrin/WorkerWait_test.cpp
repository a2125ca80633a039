// Blocking web-service work runs off the GUI thread, which keeps handling its events meanwhile.
#include "platform/pelkrin/WorkerWait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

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
