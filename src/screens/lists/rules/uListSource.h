#pragma once
// The rows of a list screen: its query, reopened with the statement of TListQuery whenever the sort or the
// view changes, and the quick filter (one column, one text) applied as a record filter. The filter column is
// looked up by name again after every reopen, because reopening makes new fields.
//
// Two ways to filter: by default the source filters its query itself. A screen whose query already filters
// through the shared filter field and text (which every list and maintenance screen uses) hands a publisher
// instead: the source then keeps the query's own record filter and tells the publisher the field of its
// current query before each row is tested, and "no field" before the query closes, so that the shared filter
// never holds a field of a closed query.
//
// Either way the record filter stays on. Where the filter column's text is what the table stores (a text column
// without a get-text hook) the query is also narrowed to the rows holding the text (kyx::db::Query::SetSearch),
// so that the rows are picked by SQLite and only those are read and tested; the record filter then accepts
// them all. Another column, a statement the query cannot narrow or cached changes not yet written leave the
// record filter to test every row.
#include "screens/lists/rules/uListQuery.h"

#include <functional>

namespace kyx::db
{
class Query;
class Field;
class Dataset;
}

class TListSource
{
public:
    using FilterPublisher = std::function<void(kyx::db::Field* field, const QString& text)>;

    explicit TListSource(kyx::db::Query& query, FilterPublisher publisher = {});
    // Gives the query its own record-filter and close handlers back.
    ~TListSource();
    TListSource(const TListSource&) = delete;
    TListSource& operator=(const TListSource&) = delete;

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
    // A filter expression of the query (a status filter); it and the quick filter apply together, and the
    // query is filtered while either holds something.
    void SetFilterExpression(const QString& expression);

    // The query's field names; a closed query's are those the statement will give it (no row is read).
    QStringList FieldNames(bool altDown = false);

private:
    // What the query runs: the statement and its order.
    struct Target {
        QString sql, sort;
        QStringList terms;
        bool descending = false;
    };
    Target MakeTarget(bool altDown);
    bool Runs(const Target& target) const;
    void ApplyFilter();
    void UpdateFiltered();
    QString SearchColumn() const;
    void SyncSearch();

    kyx::db::Query& m_query;
    TListQuery m_statement;
    QString m_filterName, m_filterText;
    kyx::db::Field* m_filterField = nullptr;
    FilterPublisher m_publisher;
    std::function<void(kyx::db::Dataset&, bool&)> m_ownFilter;
    std::function<void(kyx::db::Dataset&)> m_ownBeforeClose;
};
