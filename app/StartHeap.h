#pragma once
// The heap the start allocates from, made ready before anything else runs.
//
// A start allocates some megabytes in small pieces, on the window's thread and on its workers. Each first touch
// of a fresh 4 KB page costs a page fault, and on a virtual machine a fault costs more than the work that causes
// it: several milliseconds of a start went to them. So the program's first step:
// - asks for the heap's first megabytes as huge pages where the system gives them on request (one fault per
//   2 MB instead of 512);
// - keeps that heap instead of handing its top back at each large free (and fetching it again);
// - gives the start's two workers (the font list, the dictionary's look) an arena each, and no more: any later
//   worker shares an arena that is there;
// - has each of those workers make its arena's first megabytes ready in one step as it begins: a fresh arena
//   otherwise grows a few pages at a time (a system call each) and faults every page in as it is touched.
// Where the system has no huge pages the heap is prepared all the same and faults page by page as before.
#include <cstddef>

namespace kyx::startheap
{

// The heap's first megabytes made ready for huge pages.
constexpr std::size_t kReserveBytes = std::size_t(16) << 20;
// The allocator's arenas: the prepared heap, and one for each of the start's two workers.
constexpr int kArenas = 3;

// What a start worker makes ready of its own arena.
constexpr std::size_t kWorkerReserveBytes = std::size_t(2) << 20;

// Sets the allocator's policy and prepares the reserve; call first thing in main, before any thread is started.
// True when the reserve was asked for as huge pages.
bool Prepare();

// Makes the calling thread's arena ready for its next kWorkerReserveBytes of allocations: call first thing on a
// start worker, after Prepare. True when its pages were made ready in one step (a system before Linux 5.14 leaves
// them to fault as they are touched).
bool PrepareThisThreadsArena();

} // namespace kyx::startheap
