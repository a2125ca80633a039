// The heap the start allocates from: made ready first and kept; the workers share one arena beside it.
#include "StartHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

// How many arenas the allocator has: one "<heap nr=" element each in its report.
int Arenas()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* report = open_memstream(&text, &size);
    if (report == nullptr)
        return -1;
    malloc_info(0, report);
    std::fclose(report);
    int arenas = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
        ++arenas;
    std::free(text);
    return arenas;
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

    // Workers started afterwards take no arena of their own: however many there are, they share one.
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
