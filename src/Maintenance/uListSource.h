#pragma once
// The rows of a list screen: its query, reopened with the statement of TListQuery whenever the sort or the
// view changes, and the quick filter (one column, one text) applied as a record filter. The filter column is
// looked up by name again after every reopen, because reopening makes new fields.
#include "Maintenance/uListQuery.h"

namespace kyx::db
{
class Query;
class Field;
}

class TListSource
{
public:
    explicit TListSource(kyx::db::Query& query);

    TListQuery& Statement() { return m_statement; }
    kyx::db::Query& Query() { return m_query; }

    // Rebuilds the statement; reopens the query when it changed, else refreshes it.
    void ResetQuery(bool altDown = false);
    void SortOn(const QString& field);
    // Switches between the current and the archive table.
    void SwitchTable(const QString& from, const QString& to);

    // Rows whose column's text holds text (case-sensitive); every row when either is empty.
    void SetQuickFilter(const QString& fieldName, const QString& text);
    QString FilterField() const { return m_filterName; }
    QString FilterText() const { return m_filterText; }

    QStringList FieldNames() const;

private:
    void ApplyFilter();

    kyx::db::Query& m_query;
    TListQuery m_statement;
    QString m_filterName, m_filterText;
    kyx::db::Field* m_filterField = nullptr;
};
