#pragma once
// The statement of a list screen: the descendant's query text over the current or the archive table, and the
// order by the column whose title the clerk clicked. The sort column comes from the grid and from
// "userprefs.ini" (a file every workstation user can write): it reaches the statement only when it is one of
// the query's own result columns, and then as a quoted identifier (see kyx::db::Query::SetOrderBy).
#include <QHash>
#include <QString>
#include <QStringList>

// How a column whose shown text is not its order is sorted: by terms, SQL over the query's result columns that the
// program writes itself (never a text from the grid or a file), which reads the columns listed.
struct TSortTerms {
    QStringList terms;
    QStringList columns;
};

class TListQuery
{
public:
    void SetMainQueryText(const QString& text) { m_main = text; }
    void SetAltQueryText(const QString& text) { m_alt = text; }
    QString MainQueryText() const { return m_main; }
    // The alternative text when its button is shown and down (shown only with a main text).
    QString ActiveQueryText(bool altDown) const { return !m_main.isEmpty() && altDown ? m_alt : m_main; }

    // A new column sorts ascending; the same column again toggles between ascending and descending. An
    // empty name changes nothing.
    void SortOn(const QString& field);
    void SetSort(const QString& field, bool descending);
    void RemoveSort() { m_sort.clear(); m_descending = false; }
    QString SortColumn() const { return m_sort; }
    bool Descending() const { return m_descending; }

    // The sort column as the query's result names it, when fields (the query's result columns) holds it. A sort
    // column that is not one of them is dropped, the list stays unsorted and the result is empty. The query
    // quotes the name it is given.
    QString SortField(const QStringList& fields);
    // Sorting on field orders by the terms given instead of the field's own text.
    void SetSortTerms(const QString& field, const TSortTerms& terms);
    // The terms of the current sort column when it has some and fields (the query's result columns) holds every
    // column they read; else empty, and the column's own text is the order.
    QStringList SortTerms(const QStringList& fields) const;

    // Switches the table of the main text: every occurrence of from as a whole table name (any case) becomes to.
    void SwitchTable(const QString& from, const QString& to);
    static QString ReplaceTableName(const QString& sql, const QString& from, const QString& to);

private:
    QString m_main, m_alt, m_sort;
    QHash<QString, TSortTerms> m_terms; // by field name in lower case
    bool m_descending = false;
};
