/*
 * Finds files and folders whatever the case of their names by listing folders and comparing
 * entries. Both path functions first try the path as given, which costs no listing, and only then
 * walk it segment by segment. They differ in what a missing segment means: one returns nothing,
 * the other keeps the rest as asked for. The two entry searches look through a single folder and
 * do not enter its subfolders.
 */
#include "platform/text/CaseInsensitivePath.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

namespace kyx
{
namespace
{

// The entry of `folder` named `name` ignoring case, exact spelling first; empty when there is none.
QString findEntry(const QString& folder, const QString& name)
{
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    if (QFileInfo::exists(QDir(dir).filePath(name)))
        return name;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // When several entries differ only in case and none is spelt exactly as asked, the first in
    // the listing is taken.
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QString join(const QString& folder, const QString& name)
{
    // An empty folder adds no slash, since that would turn a relative path into an absolute one.
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Walks `path` segment by segment; `resolved` receives the path as far as it exists on disk (with the rest
// appended as given). Returns whether every segment exists.
bool walk(const QString& path, QString& resolved)
{
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool exists = true;
    for (const QString& segment : segments) {
        // Once a segment is missing, nothing below it can exist, so the rest is appended without a
        // lookup. With /data/ini on disk, "/Data/INI/New/a.txt" becomes "/data/ini/New/a.txt" and
        // the result is false.
        if (exists && segment != QLatin1String(".") && segment != QLatin1String("..")) {
            const QString found = findEntry(current, segment);
            exists = !found.isEmpty();
            current = join(current, exists ? found : segment);
        } else {
            current = join(current, segment);
        }
    }
    // The segments "." and ".." were added without a lookup, so the finished path is checked once
    // as a whole.
    if (exists && !QFileInfo::exists(current.isEmpty() ? QStringLiteral(".") : current))
        exists = false;
    // Splitting dropped a closing slash; it is put back so that the result keeps the form it was
    // given in.
    if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    resolved = current;
    return exists;
}

} // namespace

QString findPathIgnoringCase(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path))
        return path;
    QString resolved;
    return walk(path, resolved) ? resolved : QString();
}

QString resolvePathIgnoringCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    QString resolved;
    walk(path, resolved);
    return resolved;
}

namespace
{

template <typename Wanted> QFileInfoList entriesWhere(const QString& folder, QDir::Filters filters, Wanted wanted)
{
    QFileInfoList found;
    // Entries come in the order the file system gives them, unsorted.
    QDirIterator it(folder, filters | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (wanted(it.fileName()))
            found << it.fileInfo();
    }
    return found;
}

} // namespace

QFileInfoList entriesStartingWith(const QString& folder, QLatin1String prefix, QDir::Filters filters)
{
    return entriesWhere(folder, filters,
                        [prefix](const QString& name) { return name.startsWith(prefix, Qt::CaseInsensitive); });
}

QFileInfoList entriesEndingWith(const QString& folder, QLatin1String suffix, QDir::Filters filters)
{
    return entriesWhere(folder, filters,
                        [suffix](const QString& name) { return name.endsWith(suffix, Qt::CaseInsensitive); });
}

} // namespace kyx
