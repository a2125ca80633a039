/*
 * Turns whole files into line lists and back in memory, splitting by hand so that one file may mix
 * line ends.
 */
#include "Lib/validation/CDVFiles.h"

#include "framework/cAppFolders.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"

#include <QDir>
#include <QFile>

QString CDVProgramFolder()
{
    return ProgramFolder();
}

QString CDVFindFile(const QString& folder, const QString& name)
{
    // With an empty name the path would be that of the folder itself.
    if (name.isEmpty())
        return {};
    return kyx::findPathIgnoringCase(QDir(folder).filePath(name));
}

bool CDVReadLines(const QString& path, QStringList* lines, QString* error)
{
    // Cleared first, so a failed read leaves an empty list.
    lines->clear();
    QByteArray bytes;
    if (!kyx::ReadTextFileBytes(path, &bytes, error))
        return false;
    const QString text = kyx::fromCp1252(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines->append(text.mid(start, i - start));
        // CR LF is one break, so "a\r\n\r\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Only an unended last line is left here: "a\r\n" gives just "a", with no empty line after it.
    if (start < text.size())
        lines->append(text.mid(start));
    return true;
}

bool CDVWriteLines(const QString& path, const QStringList& lines, QString* error)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += kyx::toCp1252(line);
        bytes += "\r\n";
    }
    return kyx::WriteFileSafely(path, bytes, error);
}
