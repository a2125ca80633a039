#pragma once
// Windows names are case-insensitive, Linux names are not. The program creates files with the exact names it
// uses and finds existing files and folders whatever their case.
#include <QDir>
#include <QFileInfoList>
#include <QString>

namespace kyx
{

// The existing file or folder whose path equals `path` ignoring case, segment by segment ("/" separates
// segments); an entry whose name matches exactly is preferred over one that matches only ignoring case.
// Returns an empty string when no such entry exists.
QString findPathIgnoringCase(const QString& path);

// `path` with every leading segment that exists (ignoring case) spelt as on disk and the remaining segments
// kept as given: the name to create a new file under when an existing folder differs in case.
QString resolvePathIgnoringCase(const QString& path);

// The entries of `folder` (of the kinds `filters` admits) whose names begin with `prefix` ignoring case: what the
// name filter "prefix*" finds, without compiling the pattern a name filter needs (the start looks at such folders).
QFileInfoList entriesStartingWith(const QString& folder, QLatin1String prefix, QDir::Filters filters);
// The same for names that end with `suffix` ignoring case: what the name filter "*suffix" finds.
QFileInfoList entriesEndingWith(const QString& folder, QLatin1String suffix, QDir::Filters filters);

} // namespace kyx
