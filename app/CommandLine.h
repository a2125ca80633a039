#pragma once
// What the program prints for --help and --version: answered before the application object is made, so that
// neither touches the data root, the display or the workstation settings.
#include <QString>
#include <QStringList>
#include <optional>

// The text to print and exit with, when the arguments ask for it ("--help", "-h", "--version", "-v");
// otherwise nothing and the program starts.
std::optional<QString> CommandLineInformation(const QStringList& arguments);
