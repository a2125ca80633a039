#pragma once
// What the heap tests look at: the allocator's arenas and the calling thread's page faults.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>

namespace heapprobes
{

// How many arenas the allocator has: one "<heap nr=" element each in its report.
inline int Arenas()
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

// The page faults the calling thread has taken so far.
inline long ThreadsPageFaults()
{
    struct rusage usage = {};
    return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : -1;
}

} // namespace heapprobes
