/*
 * Collects the return addresses of the current call stack, finds a module and function for an
 * address, and writes the result as one line of text. A caller takes addresses from StackFrames,
 * passes each to NameFrame and hands the filled TFrameName to FormatFrame. The dynamic loader is
 * asked first; when it knows no symbol, the ELF file's full symbol table is read from disk. Text
 * and symbols go into fixed buffers, because the fatal signal handler uses this path too.
 */
#include "framework/gui/FrameNames.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>
#include <unwind.h>

namespace kyx::exreport
{
namespace
{

// One batch is 128 entries of 24 bytes, 3072 bytes of stack, which fits the 64 KiB alternate stack
// the signal handler runs on.
constexpr int kSymbolsPerRead = 128;

struct TStackWalk {
    void** frames;
    int max;
    int count = 0;
    bool pastOwnFrame = false;
    _Unwind_Word lastCfa = 0;
};

// Called by the unwinder once per frame, innermost first. StackFrames has ensured that max is at
// least 1, so the first store is in range; with max 64 the walk ends after index 63 is filled.
_Unwind_Reason_Code OnStackFrame(_Unwind_Context* context, void* data)
{
    auto& walk = *static_cast<TStackWalk*>(data);
    // The walk begins in StackFrames itself.
    if (!walk.pastOwnFrame) {
        walk.pastOwnFrame = true;
        return _URC_NO_REASON;
    }
    const _Unwind_Ptr ip = _Unwind_GetIP(context);
    const _Unwind_Word cfa = _Unwind_GetCFA(context);
    // The outermost frame has no return address; a damaged stack may lead the walk round in place.
    const bool inPlace = walk.count > 0 && walk.frames[walk.count - 1] == reinterpret_cast<void*>(ip) &&
                         cfa == walk.lastCfa;
    if (ip == 0 || inPlace)
        return _URC_END_OF_STACK;
    walk.frames[walk.count++] = reinterpret_cast<void*>(ip);
    walk.lastCfa = cfa;
    return walk.count < walk.max ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// Cuts the text to fit and always terminates it, so size must be at least 1: "hello" into 4 bytes
// becomes "hel".
void CopyTextFrameNames(char* target, std::size_t size, const char* text)
{
    std::size_t n = 0;
    while (text[n] != '\0' && n + 1 < size) {
        target[n] = text[n];
        ++n;
    }
    target[n] = '\0';
}

// Succeeds only when the whole size was read: short reads are continued, interrupted ones
// repeated, and end of file counts as failure.
bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The full symbol table of an ELF file and the string table its names are in.
struct SymbolTable {
    Elf64_Shdr symbols{};
    Elf64_Shdr names{};
    bool positionIndependent = true;
};

bool FindSymbolTable(int fd, SymbolTable& table)
{
    Elf64_Ehdr header{};
    // The section headers are read below as an array of Elf64_Shdr, so a file with another class
    // or entry size is refused.
    if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return false;
    // Symbol values in an ET_DYN file count from its load base; in other files they are absolute
    // addresses.
    table.positionIndependent = header.e_type == ET_DYN;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!ReadAt(fd, &section, sizeof section, header.e_shoff + std::uint64_t(i) * sizeof section))
            return false;
        if (section.sh_type != SHT_SYMTAB)
            continue;
        table.symbols = section;
        // The sh_link of a symbol table is the section index of its string table.
        return section.sh_link < header.e_shnum &&
               ReadAt(fd, &table.names, sizeof table.names,
                      header.e_shoff + std::uint64_t(section.sh_link) * sizeof table.names);
    }
    return false;
}

bool Holds(const Elf64_Sym& symbol, std::uint64_t at)
{
    if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || symbol.st_value > at)
        return false;
    // A symbol without a size holds just its own address; one at 0x1000 with size 0x20 holds
    // 0x1000 to 0x101f.
    return at < symbol.st_value + (symbol.st_size > 0 ? symbol.st_size : 1);
}

// The function of path's symbol table that holds at (an address as the file's own symbols count them).
bool NameFromSymbolTable(const char* path, std::uintptr_t address, std::uintptr_t base, TFrameName& frame)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    SymbolTable table;
    bool found = false;
    if (FindSymbolTable(fd, table)) {
        // Brings the run-time address to the scale of the symbol values: 0x7f0000001234 in a
        // module loaded at 0x7f0000000000 becomes 0x1234.
        const std::uint64_t at = table.positionIndependent ? address - base : address;
        const std::uint64_t count = table.symbols.sh_size / sizeof(Elf64_Sym);
        Elf64_Sym chunk[kSymbolsPerRead];
        for (std::uint64_t first = 0; first < count && !found; first += kSymbolsPerRead) {
            const std::uint64_t n = count - first < kSymbolsPerRead ? count - first : kSymbolsPerRead;
            if (!ReadAt(fd, chunk, n * sizeof(Elf64_Sym), table.symbols.sh_offset + first * sizeof(Elf64_Sym)))
                break;
            for (std::uint64_t i = 0; i < n && !found; ++i) {
                if (!Holds(chunk[i], at) || chunk[i].st_name >= table.names.sh_size)
                    continue;
                const std::uint64_t room = table.names.sh_size - chunk[i].st_name;
                // Reads no further than the end of the string table or of the name buffer,
                // whichever comes first; a longer name is cut by the terminator below.
                const std::size_t length = room < sizeof frame.name ? room : sizeof frame.name;
                if (!ReadAt(fd, frame.name, length, table.names.sh_offset + chunk[i].st_name))
                    break;
                frame.name[sizeof frame.name - 1] = '\0';
                frame.offset = at - chunk[i].st_value;
                found = frame.name[0] != '\0';
            }
        }
    }
    ::close(fd);
    return found;
}

char HexDigit(unsigned value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

// Appends to a caller's buffer and drops what does not fit. Char keeps the last byte free, so
// Finish has room for the terminator as long as size is at least 1.
class LineWriter
{
public:
    LineWriter(char* line, std::size_t size) : m_line(line), m_size(size) {}
    void Text(const char* text)
    {
        while (*text != '\0')
            Char(*text++);
    }
    void Hex(std::uintptr_t value)
    {
        Text("0x");
        char digits[2 * sizeof value];
        int n = 0;
        // Digits come out lowest first and are written backwards: 0x1a3 is stored as 3, a, 1. The
        // do loop makes zero print as 0x0.
        do {
            digits[n++] = HexDigit(static_cast<unsigned>(value & 0xf));
            value >>= 4;
        } while (value != 0);
        while (n > 0)
            Char(digits[--n]);
    }
    std::size_t Finish()
    {
        m_line[m_used] = '\0';
        return m_used;
    }

private:
    void Char(char c)
    {
        if (m_used + 1 < m_size)
            m_line[m_used++] = c;
    }
    char* m_line;
    std::size_t m_size;
    std::size_t m_used = 0;
};

} // namespace

// Must stay a real call: OnStackFrame discards the first frame as this function's own, and if it
// were inlined the caller's frame would be lost instead.
[[gnu::noinline]] int StackFrames(void** frames, int max)
{
    if (frames == nullptr || max <= 0)
        return 0;
    TStackWalk walk{frames, max};
    _Unwind_Backtrace(OnStackFrame, &walk);
    return walk.count;
}

// False means that no loaded module holds the address, and frame is then left cleared. True
// promises only the file and an offset; the name may still be empty.
bool NameFrame(const void* address, TFrameName& frame)
{
    frame = TFrameName{};
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return false;
    frame.file = info.dli_fname;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
        CopyTextFrameNames(frame.name, sizeof frame.name, info.dli_sname);
        frame.offset = at - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
        return true;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    // Offset within the module, kept unless the symbol table search replaces it with the offset
    // within a function.
    frame.offset = at - base;
    // The loader names the program itself by the command it was started with, which need not lead to it.
    const bool program = std::strcmp(info.dli_fname, program_invocation_name) == 0 || info.dli_fname[0] == '\0';
    // The result is not needed, since the file and offset already make a usable frame.
    NameFromSymbolTable(program ? "/proc/self/exe" : info.dli_fname, at, base, frame);
    return true;
}

// Gives "file(name+0x1a) [0x401a]", or just the bracketed address when the module is unknown, and
// returns the length without the terminator.
std::size_t FormatFrame(const void* address, const TFrameName& frame, char* line, std::size_t size)
{
    if (size == 0)
        return 0;
    LineWriter out(line, size);
    if (frame.file != nullptr) {
        out.Text(frame.file);
        out.Text("(");
        out.Text(frame.name);
        out.Text("+");
        out.Hex(frame.offset);
        out.Text(") ");
    }
    out.Text("[");
    out.Hex(reinterpret_cast<std::uintptr_t>(address));
    out.Text("]");
    return out.Finish();
}

} // namespace kyx::exreport
