#include "FatalReport.h"

#include "ExceptionReport.h"
#include "FrameNames.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kyx::exreport
{
namespace
{

constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kSystemMax = 2048;
constexpr int kFrameMax = 64;

// What the signal path writes, prepared beforehand: it may not allocate, format or convert text.
struct Prepared
{
    char path[kPathMax] = {};
    long utcOffset = 0; // seconds east of UTC
};

// Two copies: a change fills the one not in use, then switches, so that a signal never reads a half-written one.
Prepared g_prepared[2];
std::atomic<int> g_current{0};
// Set by the first fatal event: any later one (the abort that ends a terminate, a fault while writing) only ends.
std::atomic<bool> g_reporting{false};
bool g_installed = false;
// The system's lines, written once; a report made before they are ready goes without them.
char g_systemLines[kSystemMax] = {};
std::atomic<bool> g_systemReady{false};
// Room for the handler when the fault is a stack overflow.
alignas(16) char g_altStack[64 * 1024];

struct FatalSignal
{
    int number;
    const char* name;
    const char* meaning;
};
constexpr FatalSignal kSignals[] = {
    {SIGSEGV, "SIGSEGV", "an invalid memory access"},
    {SIGABRT, "SIGABRT", "an abort"},
    {SIGBUS, "SIGBUS", "a bus error"},
    {SIGFPE, "SIGFPE", "an arithmetic error"},
};

void CopyText(char* target, std::size_t size, const QByteArray& text)
{
    const std::size_t n = std::min(size - 1, static_cast<std::size_t>(text.size()));
    std::memcpy(target, text.constData(), n);
    target[n] = '\0';
}

// ---- the signal path: system calls and arithmetic only ----

class SafeOut
{
public:
    explicit SafeOut(int fd) : m_fd(fd) {}
    void Bytes(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n <= 0)
                return;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    void Text(const char* text) { Bytes(text, std::strlen(text)); }
    void Line(const char* text = "")
    {
        Text(text);
        Text("\r\n");
    }
    void Repeat(char c, int count)
    {
        for (int i = 0; i < count; ++i)
            Bytes(&c, 1);
    }
    void Number(long value, int width)
    {
        char digits[24];
        int n = 0;
        unsigned long v = value < 0 ? 0UL : static_cast<unsigned long>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < 20);
        for (int i = n; i < width; ++i)
            Bytes("0", 1);
        while (n > 0)
            Bytes(&digits[--n], 1);
    }
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Days since 1970-01-01 to year, month, day (proleptic Gregorian calendar).
void CivilFromDays(long days, long& year, long& month, long& day)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

// The stamp block of the log: "MM/dd/yyyy hh:mm:ss" in local time, framed as every report's.
void WriteStamp(SafeOut& out, long utcOffset, bool fileWasEmpty)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long local = static_cast<long>(now.tv_sec) + utcOffset;
    const long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const long seconds = local - days * 86400;
    long year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    if (!fileWasEmpty)
        out.Line();
    out.Repeat('=', kReportMaxColumns);
    out.Line();
    out.Text("= ");
    out.Number(month, 2);
    out.Text("/");
    out.Number(day, 2);
    out.Text("/");
    out.Number(year, 4);
    out.Text(" ");
    out.Number(seconds / 3600, 2);
    out.Text(":");
    out.Number(seconds / 60 % 60, 2);
    out.Text(":");
    out.Number(seconds % 60, 2);
    out.Repeat(' ', kReportMaxColumns - 4 - 19);
    out.Line(" =");
    out.Repeat('=', kReportMaxColumns);
    out.Line();
}

void WriteDelimiter(SafeOut& out)
{
    out.Repeat(kBlockDelimiterChar.toLatin1(), kReportMaxColumns);
    out.Line();
}

// The signal, what it means, and the thread it came on; from the signal handler, so async-signal-safe calls only.
void WriteSignalHeading(SafeOut& out, const FatalSignal& signal)
{
    out.Text("The program ended on the signal ");
    out.Text(signal.name);
    out.Text(" (");
    out.Text(signal.meaning);
    out.Line(").");
    out.Line();
    out.Text("Exception class: ");
    out.Line(signal.name);
    const long thread = static_cast<long>(::syscall(SYS_gettid));
    out.Text("Thread: ");
    if (thread == static_cast<long>(::getpid())) {
        out.Line("main");
    } else {
        out.Number(thread, 1);
        out.Line();
    }
}

void WriteSignalStack(SafeOut& out)
{
    out.Line("Stack list");
    void* frames[kFrameMax];
    const int count = StackFrames(frames, kFrameMax);
    for (int i = 0; i < count; ++i) {
        TFrameName frame;
        NameFrame(frames[i], frame);
        char line[1024];
        FormatFrame(frames[i], frame, line, sizeof line);
        out.Line(line);
    }
}

void WriteSignalReport(const FatalSignal& signal)
{
    const Prepared& prepared = g_prepared[g_current.load()];
    // Every clerk appends to the shared log: the process umask decides who else may (0666 less the umask).
    const int fd = ::open(prepared.path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    SafeOut out(fd);
    WriteStamp(out, prepared.utcOffset, ::lseek(fd, 0, SEEK_END) <= 0);
    WriteSignalHeading(out, signal);
    WriteDelimiter(out);
    WriteSignalStack(out);
    WriteDelimiter(out);
    if (g_systemReady.load(std::memory_order_acquire))
        out.Text(g_systemLines);
    WriteDelimiter(out);
    ::close(fd);
}

void OnFatalSignal(int number)
{
    if (!g_reporting.exchange(true)) {
        for (const FatalSignal& s : kSignals) {
            if (s.number == number)
                WriteSignalReport(s);
        }
    }
    // SA_RESETHAND put the default action back: the signal, raised again, ends the program once this returns.
    ::raise(number);
}

// ---- the terminate path: ordinary code ----

QString ThreadName()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        return {};
    const QString name = QThread::currentThread()->objectName();
    return name.isEmpty() ? QStringLiteral("thread %1").arg(static_cast<long>(::syscall(SYS_gettid))) : name;
}

[[noreturn]] void OnTerminate()
{
    if (!g_reporting.exchange(true)) {
        const std::exception_ptr error = std::current_exception();
        const QString className = error ? ExceptionClass(error) : QStringLiteral("std::terminate");
        const QString message = error ? ExceptionMessage(error) : QStringLiteral("no exception was active");
        const TReport report = BuildReport(className, QStringLiteral("The program ended: %1").arg(message),
                                           ThreadName(), StackLines(1));
        AppendToLog(QString::fromLocal8Bit(g_prepared[g_current.load()].path), report,
                    QDateTime::currentDateTime());
    }
    std::abort();
}

} // namespace

void SetFatalLogFile(const QString& logFile)
{
    const int next = 1 - g_current.load();
    Prepared& prepared = g_prepared[next];
    CopyText(prepared.path, kPathMax, logFile.toLocal8Bit());
    prepared.utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    g_current.store(next);
}

QString FatalLogFile()
{
    return QString::fromLocal8Bit(g_prepared[g_current.load()].path);
}

void InstallFatalHandlers(const QString& logFile, const std::function<bool(std::function<void()>)>& runElsewhere)
{
    SetFatalLogFile(logFile);
    if (g_installed)
        return;
    g_installed = true;
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action
    {
    };
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const FatalSignal& s : kSignals)
        ::sigaction(s.number, &action, nullptr);
    std::set_terminate(OnTerminate);
    // The system's lines read the system's files: work the start need not wait for. The display's line is the
    // window thread's to read.
    auto prepare = [display = DisplayLine()] {
        QByteArray text;
        for (const QString& line : HostLines())
            text += line.toLocal8Bit() + "\r\n";
        if (!display.isEmpty())
            text += display.toLocal8Bit() + "\r\n";
        CopyText(g_systemLines, kSystemMax, text);
        g_systemReady.store(true, std::memory_order_release);
    };
    if (!runElsewhere || !runElsewhere(prepare))
        prepare();
}

} // namespace kyx::exreport
