#pragma once
// The grid layout of a list screen in "userprefs.ini" (data root, section = the screen's name), one line per
// column in column order: FieldName=Width;Sort;Title;;F. Sort is "A", "D" or empty; the ";;F" tail is
// written as a constant and ignored when read.
#include <QString>
#include <QStringList>
#include <QList>

struct TListColumn {
    QString field;
    int width = 64;
    QString title;
    bool hasLayout = false; // false: a line without ";" (default width and title)
    bool operator==(const TListColumn&) const = default;
};

struct TListLayout {
    QList<TListColumn> columns;
    QString sortColumn;
    bool descending = false;
};

// Parses "name=value" lines (as read from the section).
TListLayout ParseListPrefs(const QStringList& lines);
// The lines of a layout; the sort letter sits on the sort column's line.
QStringList FormatListPrefs(const TListLayout& layout);

class TListPrefs
{
public:
    TListPrefs(QString iniFile, QString section) : m_file(std::move(iniFile)), m_section(std::move(section)) {}
    // Reads the section and remembers it as read.
    TListLayout Read();
    // Writes the layout unless it equals what was read (without regard to case) or the developer switch
    // leaves the layout alone; true when the section was written.
    bool Write(const TListLayout& layout, bool gridShowAll);
    QStringList LinesAsRead() const { return m_read; }

private:
    QString m_file, m_section;
    QStringList m_read;
};
