// A crash or an exception that nothing caught: a child process ends that way on purpose, and its report is in the
// enhanced error log, once, before the program ended the way the system expects.
#include "framework/gui/FatalReport.h"

#include "support/TestSupport.h"

#include <QFile>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace
{

QString ReadLog(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

[[noreturn]] void ThrowUncaught()
{
    throw std::runtime_error("The dealer file vanished");
}

// The exception leaves a function that may not throw: nothing catches it, as on the event loop's far side.
void ThrowPastNoexcept() noexcept
{
    ThrowUncaught();
}

void WriteThroughNull()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

TEST(FatalReport, EachFatalEndWritesOneReportAndEndsWithItsSignal)
{
    struct Case {
        const char* name;
        std::function<void()> crash;
        int endsWith;
        const char* expected; // in the report, beside the stamp and the stack
    };
    const Case cases[] = {
        {"invalid memory access", WriteThroughNull, SIGSEGV, "Exception class: SIGSEGV"},
        {"abort", [] { std::abort(); }, SIGABRT, "Exception class: SIGABRT"},
        {"bus error", [] { std::raise(SIGBUS); }, SIGBUS, "Exception class: SIGBUS"},
        {"arithmetic error", [] { std::raise(SIGFPE); }, SIGFPE, "Exception class: SIGFPE"},
        {"uncaught exception", ThrowPastNoexcept, SIGABRT, "The program ended: The dealer file vanished."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kyxtest::ScratchDir dir;
        const QString log = dir.file(QStringLiteral("Verbose_error.log"));
        QFile seed(log);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly)); // an earlier report: the new one follows after an empty line
        seed.write("earlier report\r\n");
        seed.close();
        EXPECT_EXIT(
            {
                kyx::exreport::InstallFatalHandlers(log);
                c.crash();
            },
            ::testing::KilledBySignal(c.endsWith), "");
        const QString text = ReadLog(log);
        EXPECT_TRUE(text.startsWith(QStringLiteral("earlier report\r\n\r\n====="))) << text.left(200).toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Exception class:")), 1) << "one report, not one per signal";
        EXPECT_TRUE(text.contains(QStringLiteral("Stack list")));
        EXPECT_TRUE(text.contains(QStringLiteral("Thread: main")));
    }
}

TEST(FatalReport, TheUncaughtExceptionIsNamedByItsClass)
{
    kyxtest::ScratchDir dir;
    const QString log = dir.file(QStringLiteral("Verbose_error.log"));
    EXPECT_EXIT(
        {
            kyx::exreport::InstallFatalHandlers(log);
            ThrowPastNoexcept();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const QString text = ReadLog(log);
    EXPECT_TRUE(text.contains(QStringLiteral("Exception class: std::runtime_error"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("=====")));
}

// The crash's stack names the program's own functions, also those the loader cannot name because they are local to
// their file (the signal handler), from the program's own symbol table.
TEST(FatalReport, TheStackNamesTheProgramsOwnFunctions)
{
    kyxtest::ScratchDir dir;
    const QString log = dir.file(QStringLiteral("Verbose_error.log"));
    EXPECT_EXIT(
        {
            kyx::exreport::InstallFatalHandlers(log);
            // Called through a pointer the optimiser cannot see through, so the faulting write is not inlined
            // here and dropped as undefined.
            void (*volatile fault)() = WriteThroughNull;
            fault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const QString text = ReadLog(log);
    const QString stack = text.section(QStringLiteral("Stack list"), 1);
    EXPECT_TRUE(stack.contains(QStringLiteral("OnFatalSignal"))) << text.toStdString();
    EXPECT_TRUE(stack.contains(QStringLiteral("TheStackNamesTheProgramsOwnFunctions"))) << text.toStdString();
}

// The report's system lines are read on the worker given, while the start goes on. A crash after they were read
// reports them; one before goes without them and still reports the rest.
TEST(FatalReport, TheSystemLinesAreReadOnTheWorkerAndACrashBeforeThemGoesWithout)
{
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "read before the crash" : "not read yet");
        kyxtest::ScratchDir dir;
        const QString log = dir.file(QStringLiteral("Verbose_error.log"));
        EXPECT_EXIT(
            {
                std::function<void()> held;
                int taken = 0;
                kyx::exreport::InstallFatalHandlers(log, [&](std::function<void()> job) {
                    ++taken;
                    held = std::move(job);
                    return true;
                });
                if (taken != 1)
                    std::_Exit(3);
                if (read)
                    std::thread(held).join();
                void (*volatile fault)() = WriteThroughNull;
                fault();
            },
            ::testing::KilledBySignal(SIGSEGV), "");
        const QString text = ReadLog(log);
        EXPECT_TRUE(text.contains(QStringLiteral("Exception class: SIGSEGV"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Stack list")));
        EXPECT_EQ(text.contains(QStringLiteral("System   : ")), read) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Processor: ")), read) << text.toStdString();
    }
}
