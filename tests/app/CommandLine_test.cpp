// --help and --version answer before anything starts; every other argument leaves the start to the program.
#include "CommandLine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// Checks the command line at two levels: tables of argument lists go straight to the parsing
// functions, then the built program runs as a child process. The tables pin which arguments are
// answered, refused or let through. The process test pins what a refusal looks like from outside:
// exit code, output streams and an untouched data folder.
TEST(CommandLine, HelpAndVersionAnswerOtherArgumentsStart)
{
    struct Case {
        QStringList arguments;
        const char* startsWith; // nullptr: the program starts
    };
    const QString prog = QStringLiteral("/usr/bin/XOQKYX");
    const Case cases[] = {
        {{prog, QStringLiteral("--help")}, "Usage: XOQKYX"},
        {{prog, QStringLiteral("-h")}, "Usage: XOQKYX"},
        {{prog, QStringLiteral("AUTO"), QStringLiteral("--version")}, "XOQKYX "},
        {{prog, QStringLiteral("-v")}, "XOQKYX "},
        {{prog}, nullptr},
        {{prog, QStringLiteral("AUTO"), QStringLiteral("--demo")}, nullptr},
        // The program's own name is never read as a switch.
        {{QStringLiteral("--help")}, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> info = CommandLineInformation(c.arguments);
        if (c.startsWith == nullptr) {
            EXPECT_FALSE(info.has_value()) << c.arguments.join(u' ').toStdString();
            continue;
        }
        // Ends the test on an empty result, because the next check dereferences the optional.
        ASSERT_TRUE(info.has_value()) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(info->startsWith(QLatin1String(c.startsWith))) << info->toStdString();
    }
    // Dereferences without a check of its own: the loop has already asserted that these same
    // arguments give an answer.
    EXPECT_TRUE(CommandLineInformation({prog, QStringLiteral("--help")})->contains(QLatin1String("--demo")));
}

// A mistyped switch stops before anything is touched; words and Qt's own options still start the program.
TEST(CommandLine, UnknownOptionIsNamedOthersStart)
{
    struct Case {
        QStringList arguments;
        const char* unknown; // "": the program starts
    };
    const QString prog = QStringLiteral("/usr/bin/XOQKYX");
    // Matching is case-sensitive, so --Demo is reported while --demo passes. The first argument is
    // skipped, and -platform passes even with no value after it.
    const Case cases[] = {
        {{prog, QStringLiteral("--bogus-option")}, "--bogus-option"},
        {{prog, QStringLiteral("AUTO"), QStringLiteral("--demo"), QStringLiteral("-x")}, "-x"},
        {{prog, QStringLiteral("--Demo")}, "--Demo"},
        {{prog, QStringLiteral("AUTO"), QStringLiteral("--demo")}, ""},
        {{prog, QStringLiteral("auto"), QStringLiteral("anything")}, ""},
        {{prog, QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--demo")}, ""},
        {{prog, QStringLiteral("--style=Fusion")}, ""},
        // A Qt option's value is not read as an option of its own.
        {{prog, QStringLiteral("-qwindowtitle"), QStringLiteral("-odd")}, ""},
        {{prog, QStringLiteral("-platform")}, ""},
        {{QStringLiteral("--bogus")}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnknownCommandLineOption(c.arguments), QLatin1String(c.unknown)) << c.arguments.join(u' ').toStdString();
    EXPECT_TRUE(CommandLineUsage().startsWith(QLatin1String("Usage: XOQKYX")));
}

TEST(CommandLine, TheProgramRefusesAnUnknownOptionWithoutTouchingTheDataRoot)
{
    const QString program = kyxtest::programDir() + QStringLiteral("/XOQKYX");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "the program is not built";
    kyxtest::ScratchDir scratch;
    // Starts from the inherited environment so that the child keeps settings such as its search
    // paths; only the two variables below are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KYX_COMMON_APPDATA"), scratch.path());
    // The offscreen platform lets Qt run where there is no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {QStringLiteral("--bogus-option")});
    // False on a timeout of 20 seconds and also when the process never started; the exit status
    // and code below mean nothing until it has finished.
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    // Reading drains the channel, so the text is kept for both checks.
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QLatin1String("--bogus-option"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("Usage: XOQKYX"))) << err.toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    // Hidden entries count too, while "." and ".." are left out because they would keep the list
    // from ever being empty.
    EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
