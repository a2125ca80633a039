// Table: reading rows in batches in the order of the index. A batch continues from the order key of the row
// it follows (keyset reading), so each one costs an index search and a few hundred rows whatever the size of the
// table, and no statement stays open between batches (other workstations can write meanwhile).
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"


namespace kyx::db
{
namespace
{

// One part of a batch's keyset read: the columns (names) of the table (qualified) under the conditions and the
// part's own, in the batch's order (orderBy).
QString BatchPartSql(const QStringList& names, const QStringList& conditions, const QString& part,
                     const QString& qualified, const QString& orderBy)
{
    QStringList all = conditions;
    if (!part.isEmpty())
        all << part;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), qualified);
    if (!all.isEmpty())
        sql += QStringLiteral(" WHERE ") + all.join(QStringLiteral(" AND "));
    return sql + orderBy;
}

} // namespace

// The rows that come after (or before) the row with this order key and id, as one condition on the bound
// values ?first .. ?first+key.size() (the key) and the next one (the id). NULL sorts first in an ascending order
// and last in a descending one, as ORDER BY does.
QString Table::KeysetCondition(const QList<QVariant>& key, RowId id, bool after, QList<QVariant>& binds) const
{
    QStringList marks;
    for (const QVariant& value : key) {
        binds << value;
        marks << QLatin1Char('?') + QString::number(binds.size());
    }
    binds << id;
    const QString idMark = QLatin1Char('?') + QString::number(binds.size());
    const QString idTerm = QStringLiteral("rowid %1 %2").arg(after ? QStringLiteral(">") : QStringLiteral("<"), idMark);
    if (m_order.isEmpty())
        return idTerm;
    QStringList terms;
    QStringList equal;
    for (int i = 0; i < m_order.size(); ++i) {
        const OrderColumn& o = m_order[i];
        const QString name = QuoteIdent(Columns()[o.column].Name);
        const QString collate = o.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString();
        const bool greater = after != o.descending;
        // The comparison with the column comes first: it gives the value's parameter its type on the database
        // server, where "? IS NULL" alone would leave it without one.
        const QString compare =
            greater ? QStringLiteral("(%1 > %2%3 OR (%2 IS NULL AND %1 IS NOT NULL))").arg(name, marks[i], collate)
                    : QStringLiteral("(%1 < %2%3 OR (%1 IS NULL AND %2 IS NOT NULL))").arg(name, marks[i], collate);
        terms << (equal.isEmpty() ? compare
                                  : QStringLiteral("(%1 AND %2)").arg(equal.join(QStringLiteral(" AND ")), compare));
        equal << QStringLiteral("%1 IS %2%3").arg(name, marks[i], collate);
    }
    terms << QStringLiteral("(%1 AND %2)").arg(equal.join(QStringLiteral(" AND ")), idTerm);
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A column qualified by its table: a column another workstation renamed or dropped is then an error, never the
// text of its name (SQLite reads a lone double-quoted name it cannot find as a string).
QString Table::SelectedColumn(int column) const
{
    return QuoteIdent(m_table) + QLatin1Char('.') + QuoteIdent(Columns()[column].Name);
}

QList<QVariant> Table::OrderKey(RowId id)
{
    if (m_order.isEmpty())
        return {};
    m_cache.Validate(GetSession().WriteCount());
    if (const RowBlob* cached = m_cache.Find(id); cached && !cached->IsAbsent(m_order[0].column)) {
        QList<QVariant> key;
        for (const OrderColumn& o : m_order)
            key << cached->Value(o.column);
        return key;
    }
    QStringList names;
    for (const OrderColumn& o : m_order)
        names << SelectedColumn(o.column);
    Statement statement(
        GetSession(),
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(names.join(QStringLiteral(", ")), Qualified()),
        Name());
    statement.Bind(1, id);
    if (!statement.Step())
        throw RecordDeletedError(Name() + QStringLiteral(": Record/Key deleted"), Name());
    QList<QVariant> key;
    for (int i = 0; i < m_order.size(); ++i)
        key << statement.Column(i);
    return key;
}

// The rows after (or before) a key in parts, in order, each of which the planner finds by searching the index
// rather than by reading it from its start: the search starts at the key where NULLs are not in the way, and the
// NULLs of the first column are a part of their own. first: the placeholder of the key's first value; an empty key
// (no anchor) asks for the rows from the start.
QStringList Table::KeysetParts(const QList<QVariant>& key, bool forward, int first) const
{
    bool ascending = !m_order.isEmpty();
    for (const OrderColumn& o : m_order)
        ascending = ascending && !o.descending;
    if (ascending && !key.isEmpty()) {
        const QString collate = m_order[0].caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString();
        const QString column = QuoteIdent(Columns()[m_order[0].column].Name) + collate;
        const QString nulls = column + QStringLiteral(" IS NULL");
        if (forward && key[0].isNull())
            return {nulls, column + QStringLiteral(" IS NOT NULL")};
        if (forward) {
            QStringList names;
            QStringList marks;
            for (int i = 0; i < key.size() && !key[i].isNull(); ++i) {
                names << QuoteIdent(Columns()[m_order[i].column].Name) +
                             (m_order[i].caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString());
                marks << QLatin1Char('?') + QString::number(first + i);
            }
            return {QStringLiteral("(%1) >= (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))};
        }
        if (key[0].isNull())
            return {nulls};
        return {QStringLiteral("%1 <= ?%2").arg(column).arg(first), nulls};
    }
    // The server's ORDER BY places NULLs as the embedded files do (the engine writes NULLS FIRST/LAST into every
    // ORDER BY), so one statement serves both.
    return {QString()};
}

// What a batch reads of each row: the rowid, the order columns, then the other columns read so far. columnOf
// gets the place of each column of the record among them (-1: not read).
QStringList Table::BatchColumns(std::vector<int>& columnOf) const
{
    QStringList names{QStringLiteral("rowid")};
    columnOf.assign(m_wanted.size(), -1);
    for (const OrderColumn& o : m_order) {
        columnOf[std::size_t(o.column)] = int(names.size());
        names << SelectedColumn(o.column);
    }
    for (std::size_t i = 0; i < m_wanted.size(); ++i) {
        if (m_wanted[i] && columnOf[i] < 0) {
            columnOf[i] = int(names.size());
            names << SelectedColumn(int(i));
        }
    }
    return names;
}

std::vector<Dataset::RowId> Table::InternalBatch(RowId anchor, bool forward, int count, const FilterExpression* filter)
{
    Session& session = GetSession();
    QList<QVariant> binds;
    QStringList conditions = SourceConditions(filter, binds);
    QList<QVariant> key;
    int first = 0;
    if (anchor >= 0) {
        key = OrderKey(anchor);
        first = int(binds.size()) + 1;
        conditions << KeysetCondition(key, anchor, forward, binds);
    }
    const QStringList parts = KeysetParts(key, forward, first);

    std::vector<int> columnOf;
    const QStringList names = BatchColumns(columnOf);
    m_cache.Validate(session.WriteCount());
    m_cache.Reserve(std::size_t(count), RowBatchCache::kRows);
    binds << count;
    const QString limit = QStringLiteral(" LIMIT ?%1").arg(binds.size());

    const RowBlob::Layout layout(columnOf);
    std::vector<RowId> ids;
    for (const QString& part : parts) {
        binds.back() = count - qsizetype(ids.size());
        Statement statement(session, BatchPartSql(names, conditions, part, Qualified(), OrderBy(!forward)) + limit, Name());
        statement.BindAll(binds);
        while (statement.Step()) {
            const RowId id = statement.ColumnInt64(0);
            m_cache.Put(id, RowBlob::FromStatement(statement, layout));
            ids.push_back(id);
        }
        if (int(ids.size()) >= count)
            break;
    }
    return ids;
}

qint64 Table::InternalCount(const FilterExpression* filter, RowId before)
{
    QList<QVariant> binds;
    QStringList conditions = SourceConditions(filter, binds);
    QStringList parts{QString()}; // a count needs no order: the rows before the key are one part
    if (before >= 0) {
        const QList<QVariant> key = OrderKey(before);
        const int first = int(binds.size()) + 1;
        conditions << KeysetCondition(key, before, false, binds);
        parts = KeysetParts(key, false, first);
    }
    qint64 count = 0;
    for (const QString& part : parts) {
        QStringList all = conditions;
        if (!part.isEmpty())
            all << part;
        QString sql = QStringLiteral("SELECT count(*) FROM ") + Qualified();
        if (!all.isEmpty())
            sql += QStringLiteral(" WHERE ") + all.join(QStringLiteral(" AND "));
        Statement statement(GetSession(), sql, Name());
        statement.BindAll(binds);
        statement.Step();
        count += statement.ColumnInt64(0);
    }
    return count;
}

bool Table::InternalContains(RowId id, const FilterExpression* filter)
{
    QList<QVariant> binds;
    QStringList conditions = SourceConditions(filter, binds);
    binds << id;
    conditions << QStringLiteral("rowid = ?%1").arg(binds.size());
    Statement statement(
        GetSession(),
        QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(Qualified(), conditions.join(QStringLiteral(" AND "))), Name());
    statement.BindAll(binds);
    return statement.Step();
}

void Table::InternalRefresh()
{
    m_cache.Clear();
}

} // namespace kyx::db
