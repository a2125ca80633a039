// A worker started beside its creator: it runs its work, it may run on every processor its creator may once it
// runs (whatever it began on), and an unjoined thread is waited for rather than left running.
#include "platform/thread/AsideThread.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace
{

std::vector<int> Allowed(const cpu_set_t& set)
{
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

} // namespace

// The creator is held to one, two or all of the test's processors; the worker's own set, read inside its work,
// must be the creator's in each case (with one, there is nowhere else to begin; with more, it began with one fewer).
TEST(AsideThread, TheWorkerRunsWithTheCreatorsProcessors)
{
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    const std::vector<int> cpus = Allowed(mine);
    for (const std::size_t count : {std::size_t(1), std::size_t(2), cpus.size()}) {
        if (count > cpus.size())
            continue;
        SCOPED_TRACE(count);
        cpu_set_t creators;
        CPU_ZERO(&creators);
        for (std::size_t i = 0; i < count; ++i)
            CPU_SET(cpus[i], &creators);
        cpu_set_t workers;
        CPU_ZERO(&workers);
        bool ran = false;
        // The creator is a thread of its own: the test's thread keeps its processors.
        std::thread creator([&] {
            ASSERT_EQ(sched_setaffinity(0, sizeof creators, &creators), 0);
            kyx::AsideThread worker([&] {
                ran = true;
                (void)sched_getaffinity(0, sizeof workers, &workers);
            });
            worker.join();
        });
        creator.join();
        EXPECT_TRUE(ran);
        EXPECT_EQ(Allowed(workers), Allowed(creators));
    }
}

TEST(AsideThread, AThreadNotJoinedIsWaitedForWhenItsObjectEndsOrIsReplaced)
{
    using namespace std::chrono_literals;
    std::atomic<int> done{0};
    std::atomic<bool> released{false};
    const auto slow = [&done] {
        std::this_thread::sleep_for(20ms);
        ++done;
    };
    // Ends only once the test lets it: its end cannot be mistaken for the thread it replaced.
    const auto held = [&done, &released] {
        while (!released)
            std::this_thread::sleep_for(1ms);
        ++done;
    };
    {
        const kyx::AsideThread worker(slow);
    }
    EXPECT_EQ(done.load(), 1);
    kyx::AsideThread worker(slow);
    worker = kyx::AsideThread(held); // the first is waited for before the second takes its place
    EXPECT_EQ(done.load(), 2);
    released = true;
    kyx::AsideThread moved(std::move(worker));
    EXPECT_FALSE(worker.joinable()); // NOLINT(bugprone-use-after-move): a moved-from thread has none
    ASSERT_TRUE(moved.joinable());
    moved.join();
    EXPECT_FALSE(moved.joinable());
    EXPECT_EQ(done.load(), 3);
}
