#pragma once
// The program's code mapped in ahead on a worker while the window's thread starts.
//
// The code of the program and of its libraries is in memory after the first start, but each process maps it in
// as it runs it: a page fault for every 64 KB the window's thread first runs, some 20 µs each on a virtual machine,
// a few hundred of them in a start. One call per run of pages maps what is in memory at a small part of that cost,
// and a worker can make those calls while the window's thread builds its first windows.
//
// Only pages already in memory are mapped: what the system must still read from disk is read when it is run, as
// before, so a first start after the machine's own start reads nothing more than it needs.
#include "platform/thread/AsideThread.h"

#include <cstddef>
#include <string_view>

namespace kyx::startheap
{

// Where a read-only mapping of the file at path comes in the order of mapping: the program (the file at program)
// first, then the Qt libraries its windows run (widgets, painting, core), then the text and database libraries;
// -1 for the rest (other libraries, the locales, fonts), which the start reads little of.
int CodeOrderOf(std::string_view path, std::string_view program);

// Maps in the pages of the process's read-only file mappings (code, read-only data) in CodeOrderOf's order, code
// before data, as far as they are in memory already. Allocates nothing. Returns the bytes mapped in.
std::size_t MapResidentCodeAhead();

} // namespace kyx::startheap

// Runs MapResidentCodeAhead on a thread of its own, on a machine with processors to spare for it; waits for it
// when it ends. The thread allocates and frees nothing: its first allocation or free would give it an arena of the
// allocator's few, which the start's two other workers are to have.
class TCodePagesAhead
{
public:
    TCodePagesAhead();
    ~TCodePagesAhead();
    TCodePagesAhead(const TCodePagesAhead&) = delete;
    TCodePagesAhead& operator=(const TCodePagesAhead&) = delete;

private:
    kyx::AsideThread m_worker;
};
