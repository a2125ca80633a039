/*
 * Converts a grid layout between its ini lines and TListLayout, and saves it only when needed.
 * Read keeps the raw lines in m_read, and Write compares the newly formatted lines with them, so
 * Read should come first; otherwise m_read is empty and any layout with columns counts as changed.
 */
#include "screens/lists/rules/uListPrefs.h"

#include "platform/ini/IniFile.h"

namespace
{
constexpr int kMinWidth = 10;
}

TListLayout ParseListPrefs(const QStringList& lines)
{
    TListLayout layout;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        if (name.isEmpty())
            continue;
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        TListColumn column;
        column.field = name;
        // For "100;A;Name;;F" p is 3 and the letter moves it to 4, so start is 5, end is 10 and
        // the title is "Name". With an empty sort, p stays 3 and start is 4.
        qsizetype p = value.indexOf(QLatin1Char(';'));
        if (p >= 0) {
            const QChar sort = p + 1 < value.size() ? value.at(p + 1) : QChar();
            if (sort == QLatin1Char('A') || sort == QLatin1Char('D')) {
                layout.sortColumn = name;
                layout.descending = sort == QLatin1Char('D');
                ++p;
            }
            const qsizetype start = value.indexOf(QLatin1Char(';'), p + 1);
            if (start >= 0) {
                const qsizetype end = value.indexOf(QLatin1Char(';'), start + 1);
                column.title = value.mid(start + 1, end < 0 ? -1 : end - start - 1);
            }
            bool ok = false;
            const int width = value.left(value.indexOf(QLatin1Char(';'))).trimmed().toInt(&ok);
            // A width of 5 or one that is not a number becomes 10, so no column shrinks out of
            // reach.
            column.width = std::max(ok ? width : kMinWidth, kMinWidth);
            column.hasLayout = true;
        }
        layout.columns << column;
    }
    return layout;
}

QStringList FormatListPrefs(const TListLayout& layout)
{
    QStringList lines;
    for (const TListColumn& column : layout.columns) {
        QString sort;
        if (!layout.sortColumn.isEmpty() && column.field.compare(layout.sortColumn, Qt::CaseInsensitive) == 0)
            sort = layout.descending ? QStringLiteral("D") : QStringLiteral("A");
        lines << QStringLiteral("%1=%2;%3;%4;;F").arg(column.field).arg(column.width).arg(sort, column.title);
    }
    return lines;
}

TListLayout TListPrefs::Read()
{
    m_read = kyx::IniFile(m_file).readSectionValues(m_section);
    return ParseListPrefs(m_read);
}

bool TListPrefs::Write(const TListLayout& layout, bool gridShowAll)
{
    const QStringList lines = FormatListPrefs(layout);
    if (lines.join(QLatin1Char('\n')).compare(m_read.join(QLatin1Char('\n')), Qt::CaseInsensitive) == 0)
        return false;
    if (gridShowAll)
        return false;
    kyx::IniFile ini(m_file);
    // Erasing first drops columns no longer in the layout and lets the new lines define the order.
    ini.eraseSection(m_section);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        ini.writeString(m_section, line.left(eq), line.mid(eq + 1));
    }
    // The next Write compares with what the section now holds.
    m_read = lines;
    return true;
}
