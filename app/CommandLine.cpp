#include "CommandLine.h"

#ifndef KYX_PROGRAM_VERSION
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
        "Exit codes: 0 normal end, 2 log-on refused, 3 the data folder cannot be used or the start failed,\n"
        "4 the daily processing at start failed.\n");
}

} // namespace

std::optional<QString> CommandLineInformation(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return HelpText();
        if (a == QLatin1String("--version") || a == QLatin1String("-v"))
            return QStringLiteral("XOQKYX " KYX_PROGRAM_VERSION "\n");
    }
    return std::nullopt;
}
