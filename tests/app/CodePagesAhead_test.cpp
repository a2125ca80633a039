// The program's code mapped in ahead: which mappings, what it saves the window's thread, and that its worker takes
// none of the allocator's arenas.
#include "CodePagesAhead.h"
#include "HeapProbes.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using heapprobes::Arenas;
using heapprobes::ThreadsPageFaults;

namespace
{

struct TRange
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// The test program's own code: its executable mappings of its own file.
std::vector<TRange> OwnCode()
{
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::vector<TRange> ranges;
    if (n <= 0)
        return ranges;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string span, perms, offset, device, inode, path;
        fields >> span >> perms >> offset >> device >> inode >> path;
        if (path != self || perms.size() < 3 || perms[2] != 'x')
            continue;
        const std::size_t dash = span.find('-');
        ranges.push_back({std::stoull(span.substr(0, dash), nullptr, 16), std::stoull(span.substr(dash + 1), nullptr, 16)});
    }
    return ranges;
}

} // namespace

TEST(CodePagesAhead, TheProgramThenQtsWindowLibrariesThenTextAndDatabaseLibrariesAndNothingElse)
{
    using kyx::startheap::CodeOrderOf;
    const struct
    {
        const char* path;
        int order;
    } cases[] = {
        {"/opt/xoq/lib/xoqkyx/XOQKYX", 0},
        {"/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6.4.2", 1},
        {"/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6.4.2", 2},
        {"/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2", 3},
        {"/usr/lib/x86_64-linux-gnu/libsqlite3.so.0.8.6", 4},
        {"/usr/lib/x86_64-linux-gnu/libfreetype.so.6.18.3", 4},
        {"/usr/lib/x86_64-linux-gnu/libicudata.so.72.1", -1},    // the character tables: large, little of it read
        {"/usr/lib/x86_64-linux-gnu/libQt6Network.so.6.4.2", -1}, // not a library the start's windows run
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", -1},
        {"/usr/lib/locale/locale-archive", -1},                   // not the program, though no library either
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeOrderOf(c.path, "/opt/xoq/lib/xoqkyx/XOQKYX"), c.order) << c.path;
    EXPECT_EQ(CodeOrderOf("/opt/xoq/lib/xoqkyx/XOQKYX", ""), -1) << "a program whose file is not known";
}

// Once mapped ahead, every page of the program's code that is in memory runs without a page fault; unmapped, the
// code faults once per few pages it first reads.
TEST(CodePagesAhead, ResidentCodeRunsWithoutPageFaultsOnceMappedAhead)
{
    const std::vector<TRange> code = OwnCode();
    ASSERT_FALSE(code.empty());
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Only what is in memory is mapped; the test reads only that.
    std::vector<std::uintptr_t> resident;
    for (const TRange& r : code) {
        std::vector<unsigned char> in((r.end - r.begin) / page);
        ASSERT_EQ(::mincore(reinterpret_cast<void*>(r.begin), r.end - r.begin, in.data()), 0);
        for (std::size_t i = 0; i < in.size(); ++i)
            if (in[i] & 1)
                resident.push_back(r.begin + i * page);
    }
    ASSERT_GT(resident.size(), 64u);
    const std::size_t mapped = kyx::startheap::MapResidentCodeAhead();
    if (mapped == 0)
        GTEST_SKIP() << "this system cannot map pages ahead (before Linux 5.14)";
    EXPECT_GE(mapped, resident.size() * page);
    volatile unsigned char sum = 0;
    const long before = ThreadsPageFaults();
    for (const std::uintptr_t at : resident)
        sum = sum + *reinterpret_cast<const volatile unsigned char*>(at);
    EXPECT_LT(ThreadsPageFaults() - before, 4) << "pages read: " << resident.size();
}

// The worker allocates and frees nothing, so the allocator gives it no arena: the start's two other workers still
// have one each. Threads that hold an arena each are started first until the allocator has to make a new one for
// the next: then it has no arena left over from earlier threads, and one allocation on the worker would make one.
TEST(CodePagesAhead, TheWorkerTakesNoArena)
{
    if (std::thread::hardware_concurrency() < 4)
        GTEST_SKIP() << "the worker runs only with four processors or more";
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int holding = 0;
    std::vector<std::thread> holders;
    const auto hold = [&] {
        void* volatile block = std::malloc(64); // volatile: the compiler may not drop it with its free
        std::unique_lock lock(mutex);
        ++holding;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        lock.unlock();
        std::free(block);
    };
    int arenas = Arenas();
    ASSERT_GT(arenas, 0);
    for (int i = 0; i < 64; ++i) {
        holders.emplace_back(hold);
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding == i + 1; });
        lock.unlock();
        const int now = Arenas();
        if (now > arenas) {
            arenas = now;
            break; // a new arena: none was left over
        }
    }
    {
        const TCodePagesAhead ahead;
    }
    const int after = Arenas();
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(after, arenas);
}
