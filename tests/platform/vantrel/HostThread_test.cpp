// The host library's thread: work handed over from several callers at once is never lost (a lost wake-up would
// leave a caller waiting for ever), runs one task at a time on the one thread in the order given, and a failure
// of the work reaches its caller.
#include "platform/vantrel/HostThread.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kyx;

namespace
{

// Gives up the whole test program rather than hang when a caller never comes back.
void ExpectWithin(std::future<void>& done, std::chrono::seconds limit, const char* what)
{
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not come back: a hand-off to the host thread was lost";
        std::_Exit(1);
    }
    done.get();
}

TEST(HostThreadTest, WorkFromSeveralCallersAtOnceAllRunsOnTheOneThreadOneAtATime)
{
    HostThread thread;
    constexpr int Callers = 4;
    constexpr int Rounds = 500;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> runs{0};
    std::atomic<QThread*> seen{nullptr};
    std::atomic<int> otherThreads{0};
    auto work = [&] {
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        QThread* self = QThread::currentThread();
        QThread* expected = nullptr;
        if (!seen.compare_exchange_strong(expected, self) && expected != self)
            ++otherThreads;
        ++runs;
        inside.fetch_sub(1);
    };
    std::vector<std::future<void>> callers;
    for (int c = 0; c < Callers; ++c)
        callers.push_back(std::async(std::launch::async, [&, c] {
            for (int i = 0; i < Rounds; ++i) {
                if ((i + c) % 3 == 0)
                    thread.quick(work);
                else
                    thread.exchange({QStringLiteral("Sending"), false}, work);
            }
        }));
    for (auto& caller : callers)
        ExpectWithin(caller, std::chrono::seconds(60), "a caller");
    EXPECT_EQ(runs.load(), Callers * Rounds);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(otherThreads.load(), 0);
    EXPECT_NE(seen.load(), QThread::currentThread());
}

TEST(HostThreadTest, TasksRunInTheOrderGivenAndAFailureReachesItsCaller)
{
    HostThread thread;
    EXPECT_FALSE(thread.running());
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        if (i % 2 == 0)
            thread.exchange({QStringLiteral("Sending"), true}, [&order, i] { order.push_back(i); });
        else
            thread.quick([&order, i] { order.push_back(i); });
    }
    EXPECT_TRUE(thread.running());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_THROW(thread.exchange({QStringLiteral("Sending"), true}, [] { throw std::runtime_error("lost"); }),
                 std::runtime_error);
    EXPECT_THROW(thread.quick([] { throw std::runtime_error("lost"); }), std::runtime_error);
    // The thread still serves after a failure.
    bool ran = false;
    thread.quick([&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(HostThreadTest, AThreadThatNeverGotWorkAndOneThatDidBothEndCleanly)
{
    auto idle = std::async(std::launch::async, [] { HostThread thread; });
    ExpectWithin(idle, std::chrono::seconds(10), "an idle thread's end");
    auto used = std::async(std::launch::async, [] {
        HostThread thread;
        thread.quick([] {});
    });
    ExpectWithin(used, std::chrono::seconds(10), "a used thread's end");
}

} // namespace
