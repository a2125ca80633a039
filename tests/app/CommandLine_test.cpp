// --help and --version answer before anything starts; every other argument leaves the start to the program.
#include "CommandLine.h"

#include <gtest/gtest.h>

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
        ASSERT_TRUE(info.has_value()) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(info->startsWith(QLatin1String(c.startsWith))) << info->toStdString();
    }
    EXPECT_TRUE(CommandLineInformation({prog, QStringLiteral("--help")})->contains(QLatin1String("--demo")));
}
