/*
 * Answers two questions about an argument list without needing an application object: does it ask
 * for a text to print, and does it hold an option nobody knows. Both scans start after the
 * program's own name and look arguments up in constant tables, one of the program's switches and
 * one of Qt's options. No state is kept between calls, so they may be asked in either order.
 */
#include "CommandLine.h"

#ifndef KYX_PROGRAM_VERSION
// Has to be a string literal, since the version line joins it to its neighbours at compile time.
#define KYX_PROGRAM_VERSION "0"
#endif

namespace
{

QString HelpText()
{
    return QStringLiteral(
        "Usage: XOQKYX [AUTO] [--demo]\n"
        "Issues Pennsylvania vehicle titles and registrations on line.\n"
        "\n"
        "  AUTO       as the first argument: start without the splash screen\n"
        "  --demo     set up the simulated host's demo company when the workstation has none\n"
        "  --help     print this text and exit\n"
        "  --version  print the version and exit\n"
        "\n"
        "Environment:\n"
        "  KYX_COMMON_APPDATA  the machine-wide data folder (default ~/.local/share); the data root is\n"
        "                      <that folder>/XOQKYX/\n"
        "\n"
        "Exit codes: 0 normal end, 2 log-on refused or an unknown option, 3 the data folder cannot be used or\n"
        "the start failed, 4 the daily processing at start failed.\n");
}

// Qt's application object reads these itself (also with a doubled dash); those marked take the next argument.
struct QtOption {
    const char* name;
    // Decides whether the scan for unknown options steps over the following argument.
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"display", true},
    {"style", true}, {"stylesheet", true}, {"session", true}, {"reverse", false},
    {"widgetcount", false}, {"nograb", false}, {"dograb", false}, {"sync", false},
};

const QtOption* FindQtOption(const QString& argument)
{
    // Strips one or two dashes and anything from the first "=": "--platform=xcb" is looked up as
    // "platform". The match is whole and case-sensitive.
    QString name = argument.mid(1);
    if (name.startsWith(u'-'))
        name.remove(0, 1);
    name = name.section(u'=', 0, 0);
    for (const QtOption& o : kQtOptions)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// The program's own switches, each with what it answers before the start (nothing for --demo, which starts).
enum class ProgramAnswer { Start, Help, Version };
struct ProgramSwitch {
    const char* name;
    ProgramAnswer answer;
};
constexpr ProgramSwitch kProgramSwitches[] = {
    {"--demo", ProgramAnswer::Start},      {"--help", ProgramAnswer::Help}, {"-h", ProgramAnswer::Help},
    {"--version", ProgramAnswer::Version}, {"-v", ProgramAnswer::Version},
};

const ProgramSwitch* FindProgramSwitch(const QString& a)
{
    for (const ProgramSwitch& s : kProgramSwitches)
        if (a == QLatin1String(s.name))
            return &s;
    return nullptr;
}

} // namespace

QString CommandLineUsage()
{
    return HelpText();
}

QString UnknownCommandLineOption(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // A lone "-" passes as a plain word. Program switches match only whole, so "--demo=1" goes
        // on to Qt's table and is returned as unknown.
        if (!a.startsWith(u'-') || a == QLatin1String("-") || FindProgramSwitch(a) != nullptr)
            continue;
        const QtOption* qt = FindQtOption(a);
        if (qt == nullptr)
            return a;
        // In "-platform xcb" the value is the next argument and is skipped, even if it begins with
        // a dash; "-platform=xcb" carries its own.
        if (qt->takesValue && !a.contains(u'='))
            ++i;
    }
    return {};
}

std::optional<QString> CommandLineInformation(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const ProgramSwitch* s = FindProgramSwitch(arguments.at(i));
        // The earlier of the two wins: "--version --help" prints the version. "--demo" is found
        // too, but the scan goes on past it.
        if (s != nullptr && s->answer == ProgramAnswer::Help)
            return HelpText();
        if (s != nullptr && s->answer == ProgramAnswer::Version)
            return QStringLiteral("XOQKYX " KYX_PROGRAM_VERSION "\n");
    }
    return std::nullopt;
}
