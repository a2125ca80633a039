/*
 * Reads and writes Windows-1252 text files as lists of lines, and finds files whose names may
 * differ in letter case. The reader and writer return false on failure and fill the error text
 * only if the caller passed a place for it.
 */
#include "Lib/CDVFiles.h"

#include "framework/cAppFolders.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString CDVProgramFolder()
{
    return ProgramFolder();
}

QString CDVFindFile(const QString& folder, const QString& name)
{
    // Joining an empty name to the folder would give the folder itself, so no name yields no path.
    if (name.isEmpty())
        return {};
    return kyx::findPathIgnoringCase(QDir(folder).filePath(name));
}

bool CDVReadLines(const QString& path, QStringList* lines, QString* error)
{
    lines->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open file %1: %2").arg(path, file.errorString());
        return false;
    }
    const QString text = kyx::fromCp1252(file.readAll());
    // CR, LF and CR LF each end one line: "a\r\n\r\nb" gives "a", "" and "b".
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines->append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last line end counts as a further line, so a closing line end adds no
    // empty one.
    if (start < text.size())
        lines->append(text.mid(start));
    return true;
}

bool CDVWriteLines(const QString& path, const QStringList& lines, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += kyx::toCp1252(line);
        bytes += "\r\n";
    }
    // QSaveFile remembers a failed write and then refuses to commit, so the check of commit covers
    // both. Until commit succeeds, an existing file keeps its old content.
    file.write(bytes);
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
