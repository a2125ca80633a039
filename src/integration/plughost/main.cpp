// kyx-plughost: runs one call of a dealer system's import plug-in in a process of its own (PluginHostProtocol.h).
// It is kept free of Qt and of anything else the plug-in might bring in a clashing version of: the plug-in loads
// what it needs itself.
#include "integration/ImportPluginApi.h"
#include "integration/PluginHostProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace kyx::plughost;

int g_reply = -1; // the reply channel: the standard output the program reads, kept apart from the plug-in's

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void reply(const char* kind, long number, const std::string& text)
{
    const std::string frame = std::string(kMagic) + ' ' + kind + ' ' + std::to_string(number) + ' ' +
                              std::to_string(text.size()) + '\n' + text;
    if (!writeAll(g_reply, frame.data(), frame.size()))
        std::_Exit(kHostFault);
}

// Appends the decimal digits of a small non-negative number; safe inside a signal handler.
size_t putNumber(char* out, int value)
{
    char digits[12];
    size_t n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < sizeof digits);
    for (size_t i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return n;
}

// Tells the program which signal ends the host, then lets it end the host as it would have.
void onFatalSignal(int signal)
{
    char note[64];
    size_t n = 0;
    for (const char* part : {kMagic, " ", kSignal, " "}) {
        const size_t len = std::strlen(part);
        std::memcpy(note + n, part, len);
        n += len;
    }
    n += putNumber(note + n, signal);
    std::memcpy(note + n, " 0\n", 3);
    writeAll(g_reply, note, n + 3);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void catchFatalSignals()
{
    static char altStack[64 * 1024]; // a stack overflow still reports its signal
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {
    };
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        ::sigaction(s, &action, nullptr);
}

// Descriptors the program let slip into this process (its own files, pipes, sockets) are not the plug-in's to
// touch: all but the standard three are closed before it is loaded.
void closeInherited()
{
    if (::close_range(3, ~0U, 0) == 0)
        return;
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
}

// The host is the program's helper: when the program ends (killed too), the kernel ends the host, so no call
// goes on with no one to take up its result. A program that ended before this point is seen as a new parent.
bool endWithTheProgram()
{
    const char* parent = std::getenv(kParentVariable);
    if (parent == nullptr)
        return true; // started by hand
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    return std::to_string(::getppid()) == parent;
}

std::string readAll(int fd)
{
    std::string all;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return all;
        all.append(chunk, size_t(n));
    }
}

// Reads "<count>" up to the end character at pos; false when it is not a plain decimal number.
bool readCount(const std::string& text, size_t& pos, char end, size_t& count)
{
    const size_t stop = text.find(end, pos);
    if (stop == std::string::npos || stop == pos || stop - pos > 9)
        return false;
    count = 0;
    for (size_t i = pos; i < stop; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        count = count * 10 + size_t(text[i] - '0');
    }
    pos = stop + 1;
    return true;
}

struct Request {
    std::vector<std::string> files, params;
};

bool parseRequest(const std::string& text, Request& request)
{
    const std::string head = std::string(kMagic) + ' ';
    if (text.compare(0, head.size(), head) != 0)
        return false;
    size_t pos = head.size(), fileCount = 0, paramCount = 0;
    if (!readCount(text, pos, ' ', fileCount) || !readCount(text, pos, '\n', paramCount))
        return false;
    for (size_t i = 0; i < fileCount + paramCount; ++i) {
        size_t size = 0;
        if (!readCount(text, pos, '\n', size) || text.size() - pos < size)
            return false;
        (i < fileCount ? request.files : request.params).push_back(text.substr(pos, size));
        pos += size;
    }
    return pos == text.size();
}

std::vector<const char*> pointers(const std::vector<std::string>& texts)
{
    std::vector<const char*> out;
    for (const std::string& t : texts)
        out.push_back(t.c_str());
    return out;
}

void callPlugin(const char* path, const Request& request)
{
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        reply(kUnloadable, 0, why ? why : "unknown reason");
        return;
    }
    auto version = reinterpret_cast<KyxImportAbiVersionFn>(::dlsym(library, "ImportAbiVersion"));
    auto entry = reinterpret_cast<KyxImportFilesFn>(::dlsym(library, "ImportFiles"));
    const int offered = version ? version() : -1;
    if (entry == nullptr || offered != KYX_IMPORT_ABI_VERSION) {
        reply(kNoEntry, offered, std::string());
        return;
    }
    const std::vector<const char*> files = pointers(request.files), params = pointers(request.params);
    std::vector<char> message(kMessageSize, '\0');
    const int rc =
        entry(files.data(), int(files.size()), params.data(), int(params.size()), message.data(), int(message.size()));
    message.back() = '\0';
    const std::string text(message.data());
    ::dlclose(library); // as the program unloaded it after the call: its clean-up runs inside the call's time
    std::fflush(nullptr);
    reply(kReturned, rc, text);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: kyx-plughost <plug-in path> (the call comes on standard input)\n", stderr);
        return 2;
    }
    if (!endWithTheProgram()) {
        std::fputs("kyx-plughost: the program that started the call has ended\n", stderr);
        return kHostFault;
    }
    closeInherited();
    Request request;
    if (!parseRequest(readAll(STDIN_FILENO), request)) {
        std::fputs("kyx-plughost: the request cannot be read\n", stderr);
        return kHostFault;
    }
    // The reply channel moves off descriptor 1, which the plug-in may print to.
    g_reply = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (g_reply < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return kHostFault;
    catchFatalSignals();
    callPlugin(argv[1], request);
    return 0;
}
