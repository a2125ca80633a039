#pragma once
// The per-state string table: version texts and hover-help texts by numeric id. It is a data file beside the
// program, an INI file whose section [Strings] holds lines id=text (Windows-1252), named like the string
// library of the state: StringResFileName tells the name.
#include <QString>

// Handle of a loaded string table; 0 when none is loaded.
using XoqStrResHandle = quint32;

// The file name of the state's string table: product name + "SR.ini" for "NC", state code + product name +
// "str.ini" for "MA", state code + product name + "SR.ini" for every other state ("PAKYXSR.ini").
QString StringResFileName(const QString& stateCode, const QString& productName);

// Loads the table strResPath + strRes (strResPath with or without a trailing "/"). When it cannot be read,
// shows "Unable to load " + folder + file name and returns 0. A loaded table stays for the life of the process.
XoqStrResHandle XOQStringResInit(const QString& strResPath, const QString& strRes);

// Reads string id into buffer, at most bufSize - 1 characters, and returns the number of characters read.
// With no table loaded it shows "String resource table not initialized." and returns 0; when the table lacks
// the id (or its text is empty) it shows "String resource <id> not found." and returns 0. Each message is
// shown at most once per process (per id for the second), so a screen asking again does not repeat it.
int XOQGetStringRes(XoqStrResHandle handle, int id, QString& buffer, int bufSize);

// The same without any message: for hover help, where a missing text just shows nothing.
int XOQGetStringResQuiet(XoqStrResHandle handle, int id, QString& buffer, int bufSize);
