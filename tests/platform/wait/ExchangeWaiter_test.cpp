// Waiting for an exchange: the registered waiter serves the main thread only, the exchange counts as open
// while it waits, and a waiter that returns early still does not let the caller go before the work is over.
#include "platform/wait/ExchangeWaiter.h"

#include <QPromise>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kyx;

namespace
{

// Returns at once without waiting, and notes what it was asked.
class ImpatientWaiter : public IExchangeWaiter
{
public:
    void Wait(const TExchangeInfo& info, const QFuture<void>&) override
    {
        asked << info.what;
        openWhileAsked = ExchangeOpen();
    }
    QStringList asked;
    bool openWhileAsked = false;
};

// Work that finishes after `ms` on a thread of its own; `finished` is set just before.
struct SlowWork {
    explicit SlowWork(int ms)
    {
        promise.start();
        thread = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            finished = true;
            promise.finish();
        });
    }
    ~SlowWork() { thread.join(); }
    QPromise<void> promise;
    std::atomic<bool> finished{false};
    std::thread thread;
};

TEST(ExchangeWaiterTest, TheCallerGoesOnlyOnceTheWorkIsOver)
{
    ImpatientWaiter waiter;
    SetExchangeWaiter(&waiter);
    SlowWork work(200);
    EXPECT_FALSE(ExchangeOpen());
    WaitForExchange({QStringLiteral("Sending"), true}, work.promise.future());
    EXPECT_TRUE(work.finished);
    EXPECT_EQ(waiter.asked, QStringList{QStringLiteral("Sending")});
    EXPECT_TRUE(waiter.openWhileAsked);
    EXPECT_FALSE(ExchangeOpen());
    SetExchangeWaiter(nullptr);
}

TEST(ExchangeWaiterTest, AnotherThreadBlocksInsteadOfUsingTheWindowsWaiter)
{
    ImpatientWaiter waiter;
    SetExchangeWaiter(&waiter);
    bool finishedWhenBack = false;
    std::thread caller([&] {
        SlowWork work(100);
        WaitForExchange({QStringLiteral("Background"), false}, work.promise.future());
        finishedWhenBack = work.finished;
    });
    caller.join();
    EXPECT_TRUE(finishedWhenBack);
    EXPECT_TRUE(waiter.asked.isEmpty());
    SetExchangeWaiter(nullptr);
}

TEST(ExchangeWaiterTest, WithoutARegisteredWaiterTheCallerBlocks)
{
    SetExchangeWaiter(nullptr);
    SlowWork work(100);
    WaitForExchange({QStringLiteral("Plain"), true}, work.promise.future());
    EXPECT_TRUE(work.finished);
    EXPECT_FALSE(ExchangeOpen());
}

} // namespace
