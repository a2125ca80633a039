#include "StartHeap.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kyx::startheap
{

namespace
{

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Blocks below this come from the heap, the reserve among them (the allocator takes no larger threshold); by
// default each block of 128 KB or more is mapped on its own and faulted in afresh every time.
constexpr int kMapThreshold = 32 << 20;
// Free memory at the heap's top is handed back only beyond this, so the reserve stays.
constexpr int kTrimThreshold = 64 << 20;

// The whole units (pages, huge pages) that lie inside [begin, end): empty when first >= last.
struct TSpan
{
    std::uintptr_t first = 0;
    std::uintptr_t last = 0;
    bool Empty() const { return last <= first; }
    void* Start() const { return reinterpret_cast<void*>(first); }
    std::size_t Size() const { return last - first; }
};

TSpan WholeUnitsWithin(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t unit)
{
    return {(begin + unit - 1) & ~(unit - 1), end & ~(unit - 1)};
}

std::uintptr_t PageSize()
{
    return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

bool Prepare()
{
    // The prepared heap and an arena for each of the start's two workers. With a single arena the workers (the font
    // list, the dictionary's look) and the window's thread queued at its one lock all through the start, which cost
    // the window's thread more than the fresh pages of the workers' own arenas cost them. Two would not do: the
    // allocator hands a thread that finds no arena to make the first free one, beginning with the window thread's,
    // so the look would queue with the window's thread again.
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    void* block = std::malloc(kReserveBytes);
    if (block == nullptr)
        return false;
    // The whole huge pages inside the block; the block goes back to the heap's top at once, and the start's
    // allocations are carved from it.
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const TSpan whole = WholeUnitsWithin(begin, begin + kReserveBytes, kHugePage);
    const bool huge = !whole.Empty() && madvise(whole.Start(), whole.Size(), MADV_HUGEPAGE) == 0;
    // The pages before the first whole huge page are what the next allocations take: they are faulted in now, in
    // one call, which costs a tenth of faulting them one by one (a system before Linux 5.14 refuses, and they
    // fault as they are touched).
    const TSpan head = WholeUnitsWithin(begin, whole.first, PageSize());
    if (huge && !head.Empty())
        (void)madvise(head.Start(), head.Size(), MADV_POPULATE_WRITE);
    std::free(block);
    return huge;
}

bool PrepareThisThreadsArena()
{
    // One block of the reserve's size grows the thread's arena once (a fresh arena grows by the pages each
    // allocation needs, one system call each, a hundred at a start), and its pages are faulted in by one call, at
    // a twentieth of the cost of faulting them one by one on a virtual machine. Freed, it stays at the arena's top
    // (below the trim threshold), and the worker's allocations are carved from it.
    void* block = std::malloc(kWorkerReserveBytes);
    if (block == nullptr)
        return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const TSpan pages = WholeUnitsWithin(begin, begin + kWorkerReserveBytes, PageSize());
    const bool ready = !pages.Empty() && madvise(pages.Start(), pages.Size(), MADV_POPULATE_WRITE) == 0;
    std::free(block);
    return ready;
}

} // namespace kyx::startheap
