#pragma once
// Text files of the validation engine: the profile file, the lookup-list file and the
// validation error log. They are single-byte (Windows-1252) text beside the program, found
// whatever the case of their names.
#include <QString>
#include <QStringList>

// The folder the profile and lookup-list files are read from: the program's folder, with "/".
QString CDVProgramFolder();

// The existing file `name` in `folder`, letter case ignored; empty when there is none.
QString CDVFindFile(const QString& folder, const QString& name);

// Reads a single-byte text file as lines (CR LF, LF or CR end a line). Returns false with a
// message when the file cannot be read.
bool CDVReadLines(const QString& path, QStringList* lines, QString* error);

// Writes lines as single-byte text, each ended by CR LF. Returns false with a message on failure.
bool CDVWriteLines(const QString& path, const QStringList& lines, QString* error);
