#pragma once
// The statement of the pick list (owners, lienholders, insurers or another reference table): the base
// statement, narrowed to the rows whose sort column starts with the filter text without regard to case, in the
// order of the sort column (lienholders may put their favourites first). The filter text is a bound value whose
// "%", "_" and backslash match themselves; the sort column must be a column of the result.
#include <QList>
#include <QString>
#include <QStringList>

// Scoped: the message boxes have an mtCustom of their own.
enum class TMaintType { mtNone, mtOwner, mtLienFIN, mtLien, mtInsurance, mtCustom };

// What a pick-list type sets up; empty texts leave the caller's settings as they are.
struct TMaintPreset {
    QString caption;
    int spareWidthColumn = -1; // the grid column that takes the spare width
    QString sql;
    QString sortField;
    QString database;
    QString section; // of "userprefs.ini"
    bool favourites = false; // "Show favorites on top" offered
};
TMaintPreset MaintPreset(TMaintType type);

// One grid column of a pick list's "userprefs.ini" section ("Field=Width;;Title;;F").
struct TPickColumn {
    QString field;
    int width = 10;
    QString title;
    bool operator==(const TPickColumn&) const = default;
};
// The columns of the section's "name=value" lines; names the result lacks are left out (case-insensitive match,
// the result's spelling kept). A line without ";" shows the field with its own title.
QList<TPickColumn> ParsePickColumns(const QStringList& lines, const QStringList& resultColumns);

class TMaintSelectQuery
{
public:
    QString BaseSQL;
    QString SortField;
    bool Descending = false;
    bool FavouritesFirst = false; // offered and checked

    // The statement for a filter text (the filter line only when the text is not empty); its parameter
    // :Filter takes FilterValue.
    QString Statement(const QString& filter) const;
    static QString FilterValue(const QString& filter);
    // The order terms, each in the sort column's direction: favourites first when they come first, then the
    // sort column without regard to case.
    QStringList OrderTerms() const;

    // A click on a column title: another column of the result becomes the sort column ascending, the sort
    // column toggles descending; an empty name changes nothing. False when the result has no such column
    // (nothing changes then).
    bool SortBy(const QString& field, const QStringList& resultColumns);
};

namespace kyx::db
{
class Query;
}
// Closes the query and sets it to the statement, its filter value and its order (not opened).
void PrepareMaintQuery(kyx::db::Query& query, const TMaintSelectQuery& statement, const QString& filter);
