#pragma once
// Where the files that ship with the program lie. In a build tree, and on a workstation laid out as one folder,
// they lie beside the program. An installed program (`cmake --install`, the Debian package) keeps its
// executables and plug-ins under lib/ and its shipped files under share/, at a relative path fixed when it was
// built.
#include <QString>

namespace kyx
{

// The shipped files' folder, ending with "/": `programFolder` itself when it holds `markerFile` (a path relative
// to it, matched ignoring case), else the installed share folder when that holds it, else `programFolder`.
QString ShippedFilesFolder(const QString& programFolder, const QString& markerFile);

// The shipped files' folder of an installed program, relative to the folder of its executable ("../../share/
// xoqkyx" or the like).
QString InstalledShippedFilesRelative();

} // namespace kyx
