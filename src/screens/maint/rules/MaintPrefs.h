#pragma once
// The pick-list columns of a maintenance screen in "userprefs.ini" (data root, section = the screen's name), one
// entry per column in column order: <field>=<width>;;<title>;;F. The width is at least 10 (10 when it is no
// number). The edit area's preference is the integer "<name> Area Hidden" in section "Edit Area Hidden": 0 or 1
// when the clerk saved one, 9 when none.
#include <QList>
#include <QString>
#include <QStringList>

struct TMaintColumn {
    QString field;
    int width = 10;
    QString title;
    bool operator==(const TMaintColumn&) const = default;
};

inline constexpr int kMaintMinColumnWidth = 10;
inline constexpr int kAreaHiddenNone = 9;

// Parses "name=value" lines as read from the section; entries with a blank name are left out.
QList<TMaintColumn> ParseMaintColumns(const QStringList& lines);
QString FormatMaintColumn(const TMaintColumn& column);
QStringList FormatMaintColumns(const QList<TMaintColumn>& columns);
// The columns' fields that name no field of the list (compared without regard to case).
QStringList UnknownMaintFields(const QList<TMaintColumn>& columns, const QStringList& fieldNames);

class TMaintPrefs
{
public:
    TMaintPrefs(QString iniFile, QString formName);
    const QString& FileName() const { return m_file; }

    // Reads the screen's section and remembers it as read.
    QList<TMaintColumn> ReadColumns();
    QStringList LinesAsRead() const { return m_read; }
    // Erases and rewrites the section when the columns differ (case-insensitive, whole text) from what was
    // read; nothing while the developer shows every field. True when the section was written.
    bool WriteColumns(const QList<TMaintColumn>& columns, bool gridShowAll);

    // The "Area Hidden" value (kAreaHiddenNone when missing); remembered as read.
    int ReadAreaHidden();
    // Writes the value when it differs from the one read; true when written.
    bool WriteAreaHidden(int value);

private:
    QString AreaKey() const;

    QString m_file, m_section;
    QStringList m_read;
    int m_areaHidden = kAreaHiddenNone;
};
