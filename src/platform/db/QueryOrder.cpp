// Query: a result ordered by one of its columns, or narrowed to the rows whose column holds a text. Sorting whole
// rows of a wide table costs SQLite several hundred milliseconds at a hundred thousand rows, and a batch that runs
// the statement again would pay it again; reading every row to test one column in memory costs as much. Where the
// statement gives the rows of one table as they stand, SQLite sorts and tests only the column's values and the
// rowids, once, and the rows found are then read by rowid a batch at a time.
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <QRegularExpression>
#include <memory>

namespace kyx::db
{
namespace
{

// The rowid beside the statement's own columns; a name no table of ours uses.
const QString kKey = QStringLiteral("\"kyx$rowid\"");

// A single SELECT whose every row is one table row: anything that groups, merges, limits or repeats rows, and
// any comment (which could swallow the text put after the statement), leaves the statement to a plain ORDER BY.
bool PlainSelect(const QString& sql)
{
    static const QRegularExpression select(QStringLiteral(R"(^\s*select\s)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression other(
        QStringLiteral(
            R"(\b(distinct|all|group|having|limit|offset|union|intersect|except|window|over|order|with|values)\b|--|/\*|;)"),
        QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !other.match(sql).hasMatch();
}

// Whether every table the statement reads is read by rowid lookup.
bool ReadsByRowid(Session& session, const QString& sql)
{
    Statement plan(session, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    bool lookup = false;
    while (plan.Step()) {
        const QString detail = plan.Column(3).toString();
        if (detail.startsWith(QLatin1String("SCAN")))
            return false;
        if (detail.startsWith(QLatin1String("SEARCH"))) {
            if (!detail.contains(QLatin1String("INTEGER PRIMARY KEY")))
                return false;
            lookup = true;
        }
    }
    return lookup;
}

// Whether the statement walks its table in rowid order: one full scan, no index.
bool ScansInRowidOrder(Session& session, const QString& sql, const QList<QVariant>& values)
{
    Statement plan(session, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    plan.BindAll(values);
    int scans = 0;
    while (plan.Step()) {
        const QString detail = plan.Column(3).toString();
        if (!detail.startsWith(QLatin1String("SCAN")) || detail.contains(QLatin1String("USING")))
            return false;
        ++scans;
    }
    return scans == 1;
}

bool HasColumn(const Statement& statement, const QString& column)
{
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        if (statement.ColumnName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void Query::SetSearch(const QString& column, const QString& text)
{
    Close();
    const bool search = !column.isEmpty() && !text.isEmpty();
    m_searchColumn = search ? column : QString();
    m_searchText = search ? text : QString();
}

void Query::SetOrderBy(const QString& column, bool descending)
{
    SetOrderBy(column, descending, {});
}

void Query::SetOrderBy(const QString& column, bool descending, const QStringList& terms)
{
    Close();
    m_orderColumn = column;
    m_orderTerms = column.isEmpty() ? QStringList() : terms;
    m_orderDescending = !column.isEmpty() && descending;
}

// Reads the first rows in the order and of the search; statement is the one without them, bound and not stepped
// yet.
void Query::OpenOrdered(Statement& statement)
{
    // SQLite would take the name of no column for a text and leave the rows unordered without a word.
    if (!m_orderColumn.isEmpty() && !HasColumn(statement, m_orderColumn))
        throw MissingFieldError(QStringLiteral("%1: Field '%2' not found").arg(Name(), m_orderColumn), Name(),
                                m_orderColumn);
    if (OpenByKey(statement))
        return;
    if (!m_orderColumn.isEmpty())
        m_runSql += OrderClause();
    Statement ordered(GetSession(), m_runSql, Name());
    ordered.BindAll(m_runValues);
    ReadRows(ordered, kFirstRows);
}

QString Query::OrderClause() const
{
    const QString direction = m_orderDescending ? QStringLiteral(" DESC") : QString();
    QStringList terms;
    for (const QString& term : m_orderTerms)
        terms << term + direction;
    if (terms.isEmpty())
        terms << QuoteIdent(m_orderColumn) + direction;
    return QStringLiteral("\r\n ORDER BY ") + terms.join(QStringLiteral(", "));
}

// Every result column is a column of the one table the statement reads.
bool Query::ReadsRowsAsTheyStand()
{
    return !m_originTable.isEmpty() && !m_originColumns.contains(QString()) && PlainSelect(m_runSql);
}

// Reads the rowids in order (of the rows the search finds) and the first rows; false, with nothing read, when the
// statement does not lend itself to it (then the caller runs it as it stands, with the ORDER BY if any).
bool Query::OpenByKey(const Statement& statement)
{
    if (!ReadsRowsAsTheyStand())
        return false;
    Session& session = GetSession();
    const QString keyed =
        QStringLiteral("SELECT rowid AS %1, ").arg(kKey) + m_runSql.trimmed().mid(int(QLatin1String("select").size()));
    const bool search = !m_searchColumn.isEmpty() && HasColumn(statement, m_searchColumn);
    if (m_orderColumn.isEmpty() && !search)
        return false;
    const QString keysSql = KeysStatement(keyed, search);
    const QString fetchSql =
        QStringLiteral("SELECT * FROM (%1\r\n) WHERE %2 = ?%3").arg(keyed, kKey).arg(m_runValues.size() + 1);
    std::unique_ptr<Statement> keys;
    try {
        // A row is found by its rowid, or the statement is not read this way: a column named "rowid" hides the
        // rowid (its rows would not be told apart), and a view has none. Unordered, the rowids can stand for the
        // statement's own order only where it walks the table in rowid order (an index it uses has another).
        if (!ReadsByRowid(session, fetchSql) ||
            (m_orderColumn.isEmpty() && !ScansInRowidOrder(session, m_runSql, m_runValues)))
            return false;
        keys = std::make_unique<Statement>(session, keysSql, Name());
    } catch (const DbError&) {
        return false;
    }
    keys->BindAll(m_runValues);
    if (search)
        keys->Bind(int(m_runValues.size()) + 1, m_searchText);
    while (keys->Step())
        m_keys.push_back(keys->ColumnInt64(0));
    keys.reset(); // no read lock is held between batches
    m_byKey = true;
    m_searchApplied = search;
    m_fetchSql = fetchSql;
    ReadByKey(kFirstRows);
    return true;
}

// The rowids of the result in order; without an order column in rowid order, the order of a statement that walks
// its table (SQLite would otherwise walk an index of the search column, which holds the rowids too).
QString Query::KeysStatement(const QString& keyed, bool search) const
{
    QString sql = QStringLiteral("SELECT %1 FROM (%2\r\n)").arg(kKey, keyed);
    if (search)
        sql += QStringLiteral(" WHERE instr(%1, ?%2) > 0").arg(QuoteIdent(m_searchColumn)).arg(m_runValues.size() + 1);
    if (!m_orderColumn.isEmpty())
        sql += OrderClause() + QStringLiteral(", ") + kKey;
    else
        sql += QStringLiteral(" ORDER BY ") + kKey;
    return sql;
}

// Reads up to count rows after the last rowid read; a row gone since the open is left out.
void Query::ReadByKey(qint64 count)
{
    Statement fetch(GetSession(), m_fetchSql, Name());
    fetch.BindAll(m_runValues);
    const int keyParam = int(m_runValues.size()) + 1;
    const int columns = fetch.ColumnCount() - 1;
    for (qint64 added = 0; added < count && m_nextKey < m_keys.size(); ++m_nextKey) {
        fetch.Bind(keyParam, QVariant(qlonglong(m_keys[m_nextKey])));
        if (fetch.Step()) {
            m_lastRead = RowBlob::FromStatement(fetch.Handle(), 1, columns);
            m_all.push_back(m_store.Add(m_lastRead, true));
            ++m_read;
            ++added;
        }
        fetch.Reset();
    }
    m_done = m_nextKey == m_keys.size();
}

} // namespace kyx::db
