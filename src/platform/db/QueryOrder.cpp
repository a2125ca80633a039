// Query: a result ordered by one of its columns. Sorting whole rows of a wide table costs SQLite several
// hundred milliseconds at a hundred thousand rows, and a batch that runs the statement again would pay it again.
// Where the statement gives the rows of one table as they stand, SQLite sorts only the column's values and the
// rowids, once, and the rows are then read by rowid a batch at a time.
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

} // namespace

void Query::SetOrderBy(const QString& column, bool descending)
{
    Close();
    m_orderColumn = column;
    m_orderDescending = !column.isEmpty() && descending;
}

// Reads the first rows in the order; statement is the one without it, bound and not stepped yet.
void Query::OpenOrdered(Statement& statement)
{
    // SQLite would take the name of no column for a text and leave the rows unordered without a word.
    bool found = false;
    for (int i = 0; i < statement.ColumnCount() && !found; ++i)
        found = statement.ColumnName(i).compare(m_orderColumn, Qt::CaseInsensitive) == 0;
    if (!found)
        throw MissingFieldError(QStringLiteral("%1: Field '%2' not found").arg(Name(), m_orderColumn), Name(),
                                m_orderColumn);
    if (OpenByKey())
        return;
    m_runSql += OrderClause();
    Statement ordered(GetSession(), m_runSql, Name());
    ordered.BindAll(m_runValues);
    ReadRows(ordered, kFirstRows);
}

QString Query::OrderClause() const
{
    return QStringLiteral("\r\n ORDER BY ") + QuoteIdent(m_orderColumn) +
           (m_orderDescending ? QStringLiteral(" DESC") : QString());
}

// Every result column is a column of the one table the statement reads.
bool Query::ReadsRowsAsTheyStand()
{
    return !m_originTable.isEmpty() && !m_originColumns.contains(QString()) && PlainSelect(m_runSql);
}

// Reads the rowids in order and the first rows; false, with nothing read, when the statement does not lend
// itself to it (then the caller runs it with the ORDER BY).
bool Query::OpenByKey()
{
    if (!ReadsRowsAsTheyStand())
        return false;
    Session& session = GetSession();
    const QString keyed =
        QStringLiteral("SELECT rowid AS %1, ").arg(kKey) + m_runSql.trimmed().mid(int(QLatin1String("select").size()));
    const QString keysSql = QStringLiteral("SELECT %1 FROM (%2\r\n)%3, %1").arg(kKey, keyed, OrderClause());
    const QString fetchSql =
        QStringLiteral("SELECT * FROM (%1\r\n) WHERE %2 = ?%3").arg(keyed, kKey).arg(m_runValues.size() + 1);
    std::unique_ptr<Statement> keys;
    try {
        // A row is found by its rowid, or the statement is not read this way: a column named "rowid" hides the
        // rowid (its rows would not be told apart), and a view has none.
        if (!ReadsByRowid(session, fetchSql))
            return false;
        keys = std::make_unique<Statement>(session, keysSql, Name());
    } catch (const DbError&) {
        return false;
    }
    keys->BindAll(m_runValues);
    while (keys->Step())
        m_keys.push_back(keys->ColumnInt64(0));
    keys.reset(); // no read lock is held between batches
    m_byKey = true;
    m_fetchSql = fetchSql;
    ReadByKey(kFirstRows);
    return true;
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
