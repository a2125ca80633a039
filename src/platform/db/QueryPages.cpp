// Query: the pages of an order or a search read by rowid. A page's rowids are found by one statement that starts
// where the last page ended (the order's terms, then the rowid), and the page's rows are then read by one
// statement for all of them; a search that finds few rows has their rowids collected in the order at once.
#include "platform/db/Engine.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTerms.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kyx::db
{
namespace
{

// The condition that key is one of the keys bound to placeholder param as KeysValue gives them.
QString KeysCondition(bool server, const QString& key, qsizetype param)
{
    if (server)
        return QStringLiteral("%1 = ANY (?%2::bigint[])").arg(key).arg(param);
    return QStringLiteral("%1 IN (SELECT value FROM json_each(?%2))").arg(key).arg(param);
}

// Keys as one bound text: a JSON array for SQLite's json_each, an array literal for the server.
QString KeysValue(bool server, const std::vector<qint64>& keys)
{
    QStringList ids;
    ids.reserve(qsizetype(keys.size()));
    for (qint64 id : keys)
        ids << QString::number(id);
    return (server ? QLatin1Char('{') : QLatin1Char('[')) + ids.join(QLatin1Char(',')) +
           (server ? QLatin1Char('}') : QLatin1Char(']'));
}

} // namespace

// Reads the rowids the search finds (SQLite reads only the search column, from its index where it has one) and,
// when they are few, puts them in the order at once. Collecting costs a look at each row found; walking the order
// for a page of them looks at about rows / found rows for each row of the page: the cheaper of the two is taken
// (the highest rowid stands for the number of rows; a million rows and a page of 256 make the limit 16,000 rows
// found). Many rows found end the reading early; the order is then walked page by page.
void Query::CollectSparseKeys()
{
    const auto limit = std::size_t(std::sqrt(double(kFirstRows) * double(std::max<qint64>(m_pageMaxKey, 0))));
    std::vector<qint64> found;
    {
        Statement rows(GetSession(),
                       QStringLiteral("SELECT %1 FROM (%2\r\n) AS kyx_rows WHERE %3")
                           .arg(kPageKey, m_keyedSql, SearchCondition(QuoteIdent(m_searchColumn))),
                       Name());
        rows.BindAll(m_runValues);
        rows.Bind(int(m_runValues.size()) + 1, m_searchText);
        while (rows.Step()) {
            if (found.size() >= limit)
                return;
            found.push_back(rows.ColumnInt64(0));
        }
    }
    m_sparse = true;
    if (m_orderColumn.isEmpty()) { // the statement walks its table in rowid order (on the server, by its key)
        std::sort(found.begin(), found.end());
        m_keys = std::move(found);
        return;
    }
    // The rows found, given as one bound list, are put in the order by the engine (not by an index of the order,
    // which would walk every row).
    const bool server = OnServer(GetSession());
    const QString sql = QStringLiteral("SELECT %1 FROM (%2\r\n) AS kyx_rows WHERE %3")
                            .arg(kPageKey, m_keyedSql, KeysCondition(server, kPageKey, m_runValues.size() + 1)) +
                        OrderClause(true) + QStringLiteral(", ") + kPageKey;
    Statement keys(GetSession(), sql, Name());
    keys.BindAll(m_runValues);
    keys.Bind(int(m_runValues.size()) + 1, KeysValue(server, found));
    while (keys.Step())
        m_keys.push_back(keys.ColumnInt64(0));
}

// The order's terms, each as an expression (the direction is the query's).
QStringList Query::PageTerms() const
{
    if (m_orderColumn.isEmpty())
        return {};
    return m_orderTerms.isEmpty() ? QStringList{QuoteIdent(m_orderColumn)} : m_orderTerms;
}

// A name no table of ours uses.
const QString Query::kPageKey = QStringLiteral("\"kyx$rowid\"");

QString Query::Mark(QList<QVariant>& binds, int first, const QVariant& value)
{
    binds << value;
    return QStringLiteral("?%1").arg(first + binds.size());
}

// The rows after the last one paged past from term on (the terms before it equal): a greater value of the term in
// the order's direction, or the same value and greater on the next terms, the rowid last. SQLite orders nulls first
// ascending and last descending; the first term's nulls are paged apart (see PageStatement).
QString Query::SeekAfter(const PageCursor& cursor, int term, QList<QVariant>& values) const
{
    const int first = int(m_runValues.size()); // the page's values follow the statement's own
    return SeekPast(PageTerms(), term, cursor.last, cursor.lastKey, kPageKey, m_orderDescending, true,
                    [&values, first](const QVariant& value) { return Mark(values, first, value); });
}

// The next page's rowids and order terms: the rows the search finds, among the first term's nulls or its values,
// after the last row paged past. On the values a bound on the first term lets an index of it start at the place.
// values: the page's, which BindPage binds after the statement's own, the search text first where it applies; every
// number from the first is used (the server can type no placeholder the text leaves out, and refuses the prepare).
QString Query::PageStatement(const PageCursor& cursor, QList<QVariant>& values, qint64 limit) const
{
    const QStringList terms = PageTerms();
    const int first = int(m_runValues.size());
    QStringList where;
    if (m_searchApplied) {
        values << m_searchText;
        where << SearchCondition(QuoteIdent(m_searchColumn));
    }
    where << QStringLiteral("%1 <= %2").arg(kPageKey, Mark(values, first, m_pageMaxKey));
    if (!terms.isEmpty()) {
        const QString t = QLatin1Char('(') + terms.first() + QLatin1Char(')');
        where << t + (cursor.nulls ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        if (cursor.started && !cursor.nulls)
            where << t + (m_orderDescending ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) +
                         Mark(values, first, cursor.last.value(0));
    }
    if (cursor.started)
        where << SeekAfter(cursor, terms.isEmpty() || !cursor.nulls ? 0 : 1, values);
    // Each term's column named apart, so that the ORDER BY's names stay the statement's own columns (the server
    // refuses a name two result columns carry).
    QStringList columns{kPageKey};
    for (qsizetype i = 0; i < terms.size(); ++i)
        columns << QStringLiteral("(%1) AS \"kyx$term%2\"").arg(terms[i]).arg(i);
    QString sql =
        QStringLiteral("SELECT %1 FROM (%2\r\n) AS kyx_rows").arg(columns.join(QStringLiteral(", ")), m_keyedSql);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Among the first term's nulls that term orders nothing: left out, an index of the terms gives the order of
    // the others as it finds the nulls, where SQLite would otherwise sort every null row for each page.
    QStringList order;
    const QString direction = m_orderDescending ? QStringLiteral(" DESC") : QString();
    for (qsizetype i = cursor.nulls ? 1 : 0; i < terms.size(); ++i)
        order << terms[i] + direction;
    order << kPageKey;
    sql += QStringLiteral("\r\n ORDER BY ") + order.join(QStringLiteral(", "));
    return sql + QStringLiteral(" LIMIT %1").arg(limit);
}

// Reads the next page of at most count rows; false when the order has no rows left.
bool Query::ReadPage(qint64 count)
{
    std::vector<qint64> keys;
    const bool more = PageKeys(m_ahead, count, keys);
    ReadRowsByKey(keys); // no read lock is held while the rows are read
    return more;
}

// The rowids of the next page of at most count rows from where cursor stands, which moves on past them; false
// when the order has no rows left.
bool Query::PageKeys(PageCursor& cursor, qint64 count, std::vector<qint64>& keys)
{
    QList<QVariant> values;
    qint64 paged = 0;
    Statement page(GetSession(), PageStatement(cursor, values, count), Name());
    BindPage(page, values);
    for (; page.Step(); ++paged) {
        cursor.lastKey = page.ColumnInt64(0);
        cursor.last.clear();
        for (int c = 1; c < page.ColumnCount(); ++c)
            cursor.last << page.Column(c);
        cursor.started = true;
        keys.push_back(cursor.lastKey);
    }
    if (paged == count)
        return true;
    // The first term's nulls come first ascending and last descending: the other part follows the first.
    const bool firstPart = cursor.nulls != m_orderDescending;
    if (m_orderColumn.isEmpty() || !firstPart)
        return false;
    cursor.nulls = !cursor.nulls;
    cursor.started = false;
    return true;
}

// Binds a page statement: the statement's own values, then the page's (the search text among them).
void Query::BindPage(Statement& page, const QList<QVariant>& values) const
{
    page.BindAll(m_runValues);
    const int first = int(m_runValues.size()) + 1;
    for (int i = 0; i < values.size(); ++i)
        page.Bind(first + i, values[i]);
}

// Reads the rows of keys in that order; a row gone since, or read before (its order changed meanwhile), is left
// out. The rows of a whole table read unordered are read again by their rowid when they come back after leaving
// memory, as on the walk in rowid order (see ResumesByRowid); ordered or searched ones go to the scratch file.
void Query::ReadRowsByKey(const std::vector<qint64>& keys)
{
    const bool keyed = m_orderColumn.isEmpty() && !m_searchApplied;
    const auto add = [&](qint64 key, RowBlob row) {
        m_lastRead = std::move(row);
        RowId id = TakeDropped(key);
        if (id >= 0)
            m_store.Refill(id, m_lastRead);
        else
            id = keyed ? m_store.AddKeyed(m_lastRead, key) : m_store.Add(m_lastRead, true);
        m_all.push_back(id);
        m_idOfKey.insert(key, id);
        ++m_read;
    };
    // One statement for the page on either engine: a statement a row would cost the server a round trip each, and
    // SQLite a read lock taken and given back (with a look at the file's header) for each row.
    if (keys.empty())
        return;
    const bool server = OnServer(GetSession());
    QHash<qint64, RowBlob> rows;
    Statement fetch(GetSession(), QStringLiteral("SELECT * FROM (%1\r\n) AS kyx_rows WHERE %2")
                                      .arg(m_keyedSql, KeysCondition(server, kPageKey, m_runValues.size() + 1)),
                    Name());
    fetch.BindAll(m_runValues);
    fetch.Bind(int(m_runValues.size()) + 1, KeysValue(server, keys));
    while (fetch.Step())
        rows.insert(fetch.ColumnInt64(0), RowBlob::FromStatement(fetch, 1, fetch.ColumnCount() - 1));
    for (qint64 key : keys) {
        const auto row = rows.constFind(key);
        if (row != rows.cend() && !m_idOfKey.contains(key))
            add(key, *row);
    }
}

// Reads at least count more rows where the result has them.
void Query::ReadByKey(qint64 count)
{
    const qint64 wanted = m_read + count;
    if (m_sparse) {
        const std::size_t end = std::min(m_keys.size(), m_nextKey + std::size_t(count));
        ReadRowsByKey(std::vector<qint64>(m_keys.begin() + qsizetype(m_nextKey), m_keys.begin() + qsizetype(end)));
        m_nextKey = end;
        m_done = m_nextKey == m_keys.size();
        return;
    }
    while (m_read < wanted && !m_done)
        m_done = !ReadPage(count);
}

} // namespace kyx::db
