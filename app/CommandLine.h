#pragma once
// What the program prints for --help and --version: answered before the application object is made, so that
// neither touches the data root, the display or the workstation settings.
#include <QString>
#include <QStringList>
#include <optional>

// The text to print and exit with, when the arguments ask for it ("--help", "-h", "--version", "-v");
// otherwise nothing and the program starts.
std::optional<QString> CommandLineInformation(const QStringList& arguments);

// The first option (an argument beginning with "-") that neither the program nor Qt's application object knows;
// empty when there is none. A mistyped switch must not start the program and create a data root on a guess:
// the caller prints the usage to stderr and exits 2. Plain words ("AUTO", any other) still start the program.
QString UnknownCommandLineOption(const QStringList& arguments);

// The usage text printed for --help and after an unknown option.
QString CommandLineUsage();
