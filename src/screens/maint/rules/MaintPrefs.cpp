/*
 * Converts grid columns to and from lines such as "Name=12;;Title;;F" and keeps them, with a
 * hidden-area setting, in an INI file. TMaintPrefs remembers what it last read or wrote, and its
 * write methods compare with that to leave the file alone when nothing changed. Reading therefore
 * belongs before writing.
 */
#include "screens/maint/rules/MaintPrefs.h"

#include "platform/ini/IniFile.h"

#include <algorithm>

namespace
{
const QString kAreaSection = QStringLiteral("Edit Area Hidden");

TMaintColumn ParseValue(const QString& field, const QString& value)
{
    TMaintColumn column;
    column.field = field;
    // In "12;;Name;;F" the first semicolon is at 2, so the width text is "12"; the title starts at
    // 4 and runs to the next semicolon, giving "Name".
    const qsizetype firstSemi = value.indexOf(QLatin1Char(';'));
    bool ok = false;
    // Without a semicolon left(-1) returns the whole value, which is then read as a width. An
    // unreadable or too small width becomes the minimum.
    const int width = value.left(firstSemi).trimmed().toInt(&ok);
    column.width = std::max(ok ? width : kMaintMinColumnWidth, kMaintMinColumnWidth);
    const qsizetype pair = firstSemi < 0 ? -1 : value.indexOf(QStringLiteral(";;"), firstSemi);
    if (pair >= 0) {
        const qsizetype start = pair + 2;
        const qsizetype end = value.indexOf(QLatin1Char(';'), start);
        column.title = value.mid(start, end < 0 ? -1 : end - start);
    }
    return column;
}
} // namespace

QList<TMaintColumn> ParseMaintColumns(const QStringList& lines)
{
    QList<TMaintColumn> columns;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        // A line without "=" still gives a column, with the minimum width and no title; a line
        // without a name is dropped.
        if (!name.isEmpty())
            columns << ParseValue(name, eq < 0 ? QString() : line.mid(eq + 1));
    }
    return columns;
}

QString FormatMaintColumn(const TMaintColumn& column)
{
    return QStringLiteral("%1=%2;;%3;;F").arg(column.field).arg(column.width).arg(column.title);
}

QStringList FormatMaintColumns(const QList<TMaintColumn>& columns)
{
    QStringList lines;
    for (const TMaintColumn& column : columns)
        lines << FormatMaintColumn(column);
    return lines;
}

QStringList UnknownMaintFields(const QList<TMaintColumn>& columns, const QStringList& fieldNames)
{
    QStringList unknown;
    for (const TMaintColumn& column : columns) {
        if (!fieldNames.contains(column.field, Qt::CaseInsensitive))
            unknown << column.field;
    }
    return unknown;
}

TMaintPrefs::TMaintPrefs(QString iniFile, QString formName)
    : m_file(std::move(iniFile)), m_section(std::move(formName))
{
}

QList<TMaintColumn> TMaintPrefs::ReadColumns()
{
    m_read = kyx::IniFile(m_file).readSectionValues(m_section);
    return ParseMaintColumns(m_read);
}

bool TMaintPrefs::WriteColumns(const QList<TMaintColumn>& columns, bool gridShowAll)
{
    if (gridShowAll)
        return false;
    const QStringList lines = FormatMaintColumns(columns);
    const QString joined = lines.join(QStringLiteral("\r\n"));
    // Column order counts, so swapping two columns is a change; letter case does not.
    if (joined.compare(m_read.join(QStringLiteral("\r\n")), Qt::CaseInsensitive) == 0)
        return false;
    kyx::IniFile ini(m_file);
    // Erasing first removes fields that are no longer among the columns and lets the rest be
    // written in their new order.
    ini.eraseSection(m_section);
    for (const TMaintColumn& column : columns) {
        const QString line = FormatMaintColumn(column);
        ini.writeString(m_section, column.field, line.mid(line.indexOf(QLatin1Char('=')) + 1));
    }
    m_read = lines;
    return true;
}

QString TMaintPrefs::AreaKey() const
{
    // The forms share one section, so the form name keeps their keys apart.
    return m_section + QStringLiteral(" Area Hidden");
}

int TMaintPrefs::ReadAreaHidden()
{
    m_areaHidden = kyx::IniFile(m_file).readInteger(kAreaSection, AreaKey(), kAreaHiddenNone);
    return m_areaHidden;
}

bool TMaintPrefs::WriteAreaHidden(int value)
{
    if (value == m_areaHidden)
        return false;
    kyx::IniFile(m_file).writeInteger(kAreaSection, AreaKey(), value);
    m_areaHidden = value;
    return true;
}
