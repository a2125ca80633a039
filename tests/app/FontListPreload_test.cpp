// The font worker: the system's fonts first, then the jobs handed to it, in order, all done before it ends.
#include "FontListPreload.h"

#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(FontListPreload, JobsRunOnTheWorkerInTheirOrderAndAllBeforeItEnds)
{
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    {
        TFontListPreload fonts;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(fonts.Then([&, i] {
                const std::lock_guard lock(mutex);
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            }));
    } // its end runs what is still queued
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const std::thread::id& thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, threads.front());
    }
}

TEST(FontListPreload, AJobThatFailsLeavesTheOnesAfterItToRun)
{
    bool after = false;
    {
        TFontListPreload fonts;
        ASSERT_TRUE(fonts.Then([] { throw std::runtime_error("no picture"); }));
        ASSERT_TRUE(fonts.Then([&] { after = true; }));
    }
    EXPECT_TRUE(after);
}
