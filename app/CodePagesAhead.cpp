#include "CodePagesAhead.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kyx::startheap
{

namespace
{

// The process's mappings as the start has them: a few hundred lines; what does not fit is left out.
constexpr std::size_t kMapsBytes = 64 * 1024;
constexpr int kMostMappings = 512;
// Pages looked at and mapped per call: the window thread's own changes to its mappings (a library loaded, a thread
// started) wait for no more than one call.
constexpr std::size_t kPagesPerCall = 64;
// CodeOrderOf's orders, each with its code and then its read-only data.
constexpr int kOrders = 5;

struct TMapping
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    int order = 0;
};

std::uintptr_t Hex(const char*& at, const char* end)
{
    std::uintptr_t value = 0;
    for (; at < end; ++at) {
        const char c = *at;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        value = value * 16 + std::uintptr_t(digit);
    }
    return value;
}

// Reads as much of a file as fits into text; the number of bytes read (0 when it cannot be opened).
std::size_t ReadInto(const char* file, char* text, std::size_t capacity)
{
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t size = 0;
    for (ssize_t got; size < capacity && (got = ::read(fd, text + size, capacity - size)) > 0;)
        size += std::size_t(got);
    ::close(fd);
    return size;
}

// One line of /proc/self/maps ("begin-end perms offset device inode path") as a mapping to map; false when it is
// not a read-only, file-backed mapping of a file worth mapping in.
bool ParseMapping(const char* line, const char* eol, std::string_view self, TMapping& m)
{
    const char* at = line;
    m.begin = Hex(at, eol);
    if (at < eol && *at == '-')
        ++at;
    m.end = Hex(at, eol);
    // at: " rwxp ..."
    const bool readOnly = eol - at > 5 && at[1] == 'r' && at[2] == '-';
    const bool code = readOnly && at[3] == 'x';
    const char* path = static_cast<const char*>(std::memchr(at, '/', std::size_t(eol - at)));
    if (!readOnly || path == nullptr || m.end <= m.begin)
        return false;
    const int order = CodeOrderOf(std::string_view(path, std::size_t(eol - path)), self);
    if (order < 0)
        return false;
    m.order = order * 2 + (code ? 0 : 1);
    return true;
}

// The read-only, file-backed mappings to map, from /proc/self/maps.
int ReadMappings(TMapping* mappings, int most)
{
    char program[4096];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
    const std::string_view self(program, length > 0 && std::size_t(length) < sizeof program ? std::size_t(length) : 0);
    char text[kMapsBytes];
    const std::size_t size = ReadInto("/proc/self/maps", text, sizeof text);
    int count = 0;
    const char* line = text;
    const char* const last = text + size;
    while (line < last && count < most) {
        const char* eol = static_cast<const char*>(std::memchr(line, '\n', std::size_t(last - line)));
        if (eol == nullptr)
            break; // a line cut off at the buffer's end
        if (TMapping m; ParseMapping(line, eol, self, m))
            mappings[count++] = m;
        line = eol + 1;
    }
    return count;
}

// Maps in the runs of pages of [begin, end) that are in memory.
std::size_t MapResident(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t page)
{
    unsigned char resident[kPagesPerCall];
    std::size_t mapped = 0;
    for (std::uintptr_t chunk = begin; chunk < end;) {
        const std::size_t pages = std::min<std::size_t>(kPagesPerCall, (end - chunk) / page);
        if (pages == 0 || ::mincore(reinterpret_cast<void*>(chunk), pages * page, resident) != 0)
            return mapped;
        for (std::size_t i = 0; i < pages;) {
            if ((resident[i] & 1) == 0) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < pages && (resident[j] & 1) != 0)
                ++j;
            if (::madvise(reinterpret_cast<void*>(chunk + i * page), (j - i) * page, MADV_POPULATE_READ) != 0)
                return mapped; // a system before Linux 5.14: the pages fault in as they are run
            mapped += (j - i) * page;
            i = j;
        }
        chunk += pages * page;
    }
    return mapped;
}

} // namespace

int CodeOrderOf(std::string_view path, std::string_view program)
{
    if (!program.empty() && path == program)
        return 0;
    const std::string_view name = path.substr(path.rfind('/') + 1);
    static constexpr std::string_view kQt[] = {"libQt6Widgets.so", "libQt6Gui.so", "libQt6Core.so"};
    for (int i = 0; i < int(std::size(kQt)); ++i)
        if (name.starts_with(kQt[i]))
            return 1 + i;
    static constexpr std::string_view kText[] = {"libsqlite3.so", "libharfbuzz.so", "libfreetype.so",
                                                 "libfontconfig.so"};
    for (const std::string_view text : kText)
        if (name.starts_with(text))
            return 4;
    return -1;
}

std::size_t MapResidentCodeAhead()
{
    // On the stack, and no sort's buffer: the worker allocates nothing, so it takes none of the allocator's arenas.
    TMapping mappings[kMostMappings];
    const int count = ReadMappings(mappings, kMostMappings);
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::size_t mapped = 0;
    for (int order = 0; order < 2 * kOrders; ++order)
        for (int i = 0; i < count; ++i)
            if (mappings[i].order == order)
                mapped += MapResident(mappings[i].begin, mappings[i].end, page);
    return mapped;
}

} // namespace kyx::startheap

TCodePagesAhead::TCodePagesAhead()
{
    // With fewer than four processors the worker would take its time from the window's thread and the start's
    // other two workers.
    if (std::thread::hardware_concurrency() < 4)
        return;
    // The worker begins on another processor than the window's thread, which it must not hold up.
    try {
        m_worker = kyx::AsideThread([] { (void)kyx::startheap::MapResidentCodeAhead(); });
    } catch (const std::system_error&) {
        // Without a thread the code faults in as it is run, as it always could.
    }
}

TCodePagesAhead::~TCodePagesAhead() = default; // waits for the worker
