#pragma once
// Where the program is and where its machine-wide data lives.
//
// The common application-data folder holds the data root (<folder>/<program base name>/) and the workstation
// INI. It is a setting: the environment variable KYX_COMMON_APPDATA when set, else the per-user generic data
// folder of QStandardPaths (~/.local/share). Tests point the variable at a scratch folder.
#include <QString>
#include <stdexcept>

// The common application-data folder cannot be determined (empty or not an absolute path). Data never goes
// to a folder relative to wherever the program happens to run.
class AppFolderError : public std::runtime_error
{
public:
    explicit AppFolderError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The common application-data folder, absolute, without a trailing "/". Throws AppFolderError when empty or
// relative.
QString CommonAppDataFolder();

// Every clerk account of the workstation writes the data root, and no other user may read it: from here on the
// process makes its files readable and writable by their group (660) and its folders usable by it (770), never by
// others. Inside a data root set up for the clerks' group (set-group-id folders) that group is the clerks';
// elsewhere it is the clerk's own primary group. Called first thing at start, before anything is written.
void ShareNewFilesWithTheGroupOnly();

// The program file's full path (the running executable unless SetProgramFilePath() overrides it).
QString ProgramFilePath();
// Poses as another program file (tests pose as ".../XOQKYX"); an empty text returns to the running executable.
void SetProgramFilePath(const QString& filePath);
// The program's file name without a ".exe" ending (case-insensitive): "XOQKYX".
QString ProgramBaseName();
// The folder of the program file, ending with "/": where its helper programs and its plug-in folder lie.
QString ProgramExecutableFolder();
// The folder of the files that ship with the program, ending with "/": the program file's folder, or for an
// installed program the share folder that holds its product settings.
QString ProgramFolder();
// The first two characters of the program's file name, upper case: the prefix of the program's INI names ("XO").
QString ProgramPrefix();
