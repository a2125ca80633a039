#pragma once
// Names the function a return address of a stack lies in, for the reports of exceptions and crashes.
//
// The loader names only the functions a module exports; a function local to its file (a static function, one in an
// anonymous namespace, the crash handler itself) it leaves unnamed. Such a frame is looked up in the symbol table
// of the file it lies in, read from disk when a report is written. Only open, pread and close are used and the
// text goes into the caller's buffers, so that the crash report's signal path may call it too.
#include <cstddef>
#include <cstdint>

namespace kyx::exreport
{

struct TFrameName {
    const char* file = nullptr; // the module as the loader names it; nullptr when the address lies in none
    char name[512] = {};        // the mangled name of the function; empty when no symbol holds the address
    std::uintptr_t offset = 0;  // from the function's start, or from the module's load address when unnamed
};

// The return addresses on the calling thread's stack, the caller's own frame first, into frames (at most max); how
// many were written. The walk uses the unwinder the program is linked to: its first use loads no library and
// allocates nothing, so the crash report's signal path may be the first to walk, and the start need not walk once
// beforehand (the C library's backtrace loads its unwinder on first use, which a signal handler must not do).
int StackFrames(void** frames, int max);

// Fills frame for address; false when the address lies in no loaded module.
bool NameFrame(const void* address, TFrameName& frame);

// The frame as one line, "module(name+0xoffset) [0xaddress]" (the name left out when unknown), into line of
// size bytes, always terminated; the length written.
std::size_t FormatFrame(const void* address, const TFrameName& frame, char* line, std::size_t size);

} // namespace kyx::exreport
