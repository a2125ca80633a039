// The heap the start allocates from: made ready first and kept; the start's workers allocate beside it.
#include "StartHeap.h"
#include "HeapProbes.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using heapprobes::Arenas;
using heapprobes::ThreadsPageFaults;

namespace
{

// Whether a block lies in the window thread's heap: the one the program break grows, above the program's data.
extern "C" char end;
bool InWindowThreadsHeap(const void* block)
{
    return block >= static_cast<const void*>(&end) && block < ::sbrk(0);
}

} // namespace

TEST(StartHeap, TheReserveStaysAndLargeBlocksAndWorkersAllocateFromIt)
{
    (void)kyx::startheap::Prepare();
    const struct mallinfo2 prepared = mallinfo2();
    // The reserve went back to the heap's top and stayed there: nothing was handed back to the system.
    EXPECT_GE(prepared.arena, kyx::startheap::kReserveBytes);

    // A block of a megabyte, by default mapped on its own (and faulted in afresh each time), comes from the heap.
    void* block = std::malloc(std::size_t(1) << 20);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, std::size_t(1) << 20);
    EXPECT_EQ(mallinfo2().hblks, prepared.hblks);
    std::free(block);
    EXPECT_GE(mallinfo2().arena, kyx::startheap::kReserveBytes);

    // However many workers there are, the allocator makes no more arenas than the prepared heap and the start's two
    // workers need.
    const int arenas = Arenas();
    ASSERT_GT(arenas, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([] {
            for (int i = 0; i < 1000; ++i) {
                std::string text(200 + i, 'x');
                ASSERT_EQ(text.back(), 'x');
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_LE(Arenas(), std::max(arenas, kyx::startheap::kArenas));
}

// Preparing again (a second call, as a test suite may) changes nothing and breaks nothing.
TEST(StartHeap, PreparingTwiceIsHarmless)
{
    (void)kyx::startheap::Prepare();
    (void)kyx::startheap::Prepare();
    void* block = std::malloc(4096);
    ASSERT_NE(block, nullptr);
    std::free(block);
    EXPECT_GE(mallinfo2().arena, kyx::startheap::kReserveBytes);
}

// The start's two workers: the font list still runs when the dictionary's look begins. Neither allocates from the
// window thread's heap, so neither queues at its lock.
TEST(StartHeap, TheStartsTwoWorkersAllocateBesideTheWindowThreadsHeap)
{
    (void)kyx::startheap::Prepare();
    void* mine = std::malloc(64);
    ASSERT_TRUE(InWindowThreadsHeap(mine)) << "the test's own thread allocates from the heap the break grows";
    std::free(mine);
    std::mutex mutex;
    std::condition_variable changed;
    int allocated = 0;
    bool done = false;
    bool inWindowHeap[2] = {true, true};
    const auto worker = [&](int which) {
        void* block = std::malloc(64);
        std::unique_lock lock(mutex);
        inWindowHeap[which] = InWindowThreadsHeap(block);
        ++allocated;
        changed.notify_all();
        changed.wait(lock, [&] { return done; }); // both run at once, as at the start
        lock.unlock();
        std::free(block);
    };
    std::thread fontList(worker, 0);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return allocated == 1; });
    }
    std::thread look(worker, 1);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return allocated == 2; });
        done = true;
    }
    changed.notify_all();
    fontList.join();
    look.join();
    EXPECT_FALSE(inWindowHeap[0]) << "the font list";
    EXPECT_FALSE(inWindowHeap[1]) << "the dictionary's look";
}

// A start worker makes its arena ready as it begins: its first megabyte of small allocations, freed and made
// again, faults no page in one by one (unprepared, each of its 256 pages faults as it is first touched).
TEST(StartHeap, AWorkersPreparedArenaTakesItsFirstMegabyteWithoutPageFaults)
{
    (void)kyx::startheap::Prepare();
    bool populated = false;
    long faults = -1;
    std::thread worker([&] {
        populated = kyx::startheap::PrepareThisThreadsArena();
        std::vector<void*> blocks;
        blocks.reserve(8192);
        const long before = ThreadsPageFaults();
        for (int round = 0; round < 2; ++round) {
            for (std::size_t used = 0; used < (std::size_t(1) << 20); used += 200) {
                void* block = std::malloc(200);
                std::memset(block, 0x5a, 200);
                blocks.push_back(block);
            }
            for (void* block : blocks)
                std::free(block);
            blocks.clear();
        }
        faults = ThreadsPageFaults() - before;
    });
    worker.join();
    if (!populated)
        GTEST_SKIP() << "this system cannot fault pages in ahead (before Linux 5.14)";
    ASSERT_GE(faults, 0);
    EXPECT_LT(faults, 16) << "a megabyte is 256 pages";
}
