#pragma once
// Folder helpers.
#include <QString>

// path with a trailing "/" (unchanged when it already ends in one; an empty path gives "/").
QString FixPath(const QString& path);

// Creates newDir with every missing parent folder. On failure shows "Unable to create directory " + newDir
// (error box) and returns false, so that the caller can stop what needs the folder.
bool MakePath(const QString& newDir);
