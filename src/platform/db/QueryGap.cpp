// Query: the rows a Locate jumped over. A Locate far down the order leaves the rows between the rows read and the
// row found unread (see FillGap). Their number is counted by SQLite without reading them, and a walk back from the
// row found, or on from the rows read, reads only the rowids it passes, from either end of the gap: a list that
// shows the row found and the screenful before it costs the same wherever that row stands in the order.
#include "platform/db/Query.h"
#include "platform/db/QueryTerms.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <algorithm>
#include <limits>

namespace kyx::db
{
namespace
{

// Whether the table holds rows past the highest rowid a walk of the result comes to (rows added since it began):
// only then does a count need to bound its rows by it, a test each row counted would pay for.
bool RowsPast(Session& session, const QString& database, const QString& table, qint64 maxKey, const QString& name)
{
    if (maxKey == std::numeric_limits<qint64>::max())
        return false;
    Statement newest(session, QStringLiteral("SELECT max(rowid) FROM %1.%2").arg(QuoteIdent(database), QuoteIdent(table)),
                     name);
    return !newest.Step() || newest.ColumnInt64(0) > maxKey;
}

} // namespace

// The rows before the one cursor stands on from term on (the terms before it equal), mirroring SeekAfter: a smaller
// value of the term in the order's direction, or the same value and smaller on the next terms, the rowid last.
// Nulls come first ascending and last descending.
QString Query::SeekBefore(const PageCursor& cursor, int term, QList<QVariant>& values) const
{
    const int first = int(m_runValues.size());
    return SeekPast(PageTerms(), term, cursor.last, cursor.lastKey, kPageKey, m_orderDescending, false,
                    [&values, first](const QVariant& value) { return Mark(values, first, value); });
}

// The rows of the order before the row cursor stands on, as conditions whose counts add up to their number. The
// first term is split so that each condition is a range of an index of the order, which SQLite counts without
// reading the rows: an OR of them would have it look at every row.
QStringList Query::RowsBefore(const PageCursor& cursor, QList<QVariant>& values) const
{
    const QStringList terms = PageTerms();
    if (terms.isEmpty())
        return {SeekBefore(cursor, 0, values)};
    const QString t = QLatin1Char('(') + terms.first() + QLatin1Char(')');
    const QVariant last = cursor.last.value(0);
    if (last.isNull()) {
        QStringList parts;
        if (m_orderDescending)
            parts << t + QStringLiteral(" IS NOT NULL");
        return parts << t + QStringLiteral(" IS NULL AND ") + SeekBefore(cursor, 1, values);
    }
    const QString mark = Mark(values, int(m_runValues.size()), last);
    QStringList parts;
    if (!m_orderDescending)
        parts << t + QStringLiteral(" IS NULL");
    parts << t + (m_orderDescending ? QStringLiteral(" > ") : QStringLiteral(" < ")) + mark;
    return parts << QStringLiteral("%1 = %2 AND %3").arg(t, mark, SeekBefore(cursor, 1, values));
}

// The rows of the order up to where cursor stands, as RowsBefore gives them; a cursor that stands on a row counts
// it too (see GapRows). A cursor at the start of a part stands after the other part when that one comes first.
QStringList Query::RowsUpTo(const PageCursor& cursor, QList<QVariant>& values) const
{
    if (cursor.started)
        return RowsBefore(cursor, values);
    const QStringList terms = PageTerms();
    if (terms.isEmpty() || cursor.nulls == !m_orderDescending)
        return {};
    const QString t = QLatin1Char('(') + terms.first() + QLatin1Char(')');
    return {t + (cursor.nulls ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"))};
}

// The number of rows in the gap not read yet, counted in one statement (so that both ends are counted on the same
// rows): the rows before its end less the rows up to its start.
qint64 Query::GapRows()
{
    if (!m_gapAt)
        return 0;
    if (m_gapRows)
        return *m_gapRows;
    QList<QVariant> values;
    QStringList common;
    if (m_searchApplied) { // its text the first of the values, as on a page (see PageStatement)
        values << m_searchText;
        common << SearchCondition(QuoteIdent(m_searchColumn));
    }
    if (RowsPast(GetSession(), m_originDatabase, m_originTable, m_pageMaxKey, Name()))
        common << QStringLiteral("%1 <= %2").arg(kPageKey, Mark(values, int(m_runValues.size()), m_pageMaxKey));
    const auto sum = [&](const QStringList& parts) {
        QStringList counts;
        for (const QString& part : parts)
            counts << QStringLiteral("(SELECT count(*) FROM (%1\r\n) AS kyx_rows WHERE %2)")
                          .arg(m_keyedSql, (QStringList(common) << part).join(QStringLiteral(" AND ")));
        return counts.isEmpty() ? QStringLiteral("0") : counts.join(QStringLiteral(" + "));
    };
    const QString before = sum(RowsBefore(m_gapTo, values));
    const QString upTo = sum(RowsUpTo(m_gapFrom, values));
    Statement count(GetSession(),
                    QStringLiteral("SELECT %1 - (%2) - %3").arg(before, upTo).arg(m_gapFrom.started ? 1 : 0),
                    Name());
    BindPage(count, values);
    m_gapRows = count.Step() ? std::max<qint64>(0, count.ColumnInt64(0)) : 0;
    return *m_gapRows;
}

// Reads the rowids of up to count rows just before the gap's end, the nearest first, walking the order backwards
// from there (an index of the order finds the place at once, however many rows the gap holds). Where the rows
// changed meanwhile (fewer rows than counted, or a row read already), where the gap spans both parts of the order
// (nulls and values), or where the walk back has gone far, the whole gap is read instead (FillGap).
void Query::ReadGapTail(qint64 count)
{
    if (!m_gapAt)
        return;
    const qint64 rows = GapRows();
    if (rows <= 0 || m_gapFrom.nulls != m_gapTo.nulls || m_gapTailRead + count > kGapTailRows) {
        FillGap();
        return;
    }
    const qint64 take = std::min(count, rows);
    QList<QVariant> values;
    Statement page(GetSession(), GapTailStatement(take, values), Name());
    BindPage(page, values);
    std::vector<qint64> keys;
    PageCursor farthest{m_gapTo.nulls, true, {}, 0};
    while (page.Step()) {
        keys.push_back(page.ColumnInt64(0));
        farthest.lastKey = keys.back();
        farthest.last.clear();
        for (int c = 1; c < page.ColumnCount(); ++c)
            farthest.last << page.Column(c);
    }
    if (qint64(keys.size()) != take ||
        std::any_of(keys.begin(), keys.end(), [this](qint64 key) { return m_idOfKey.contains(key); })) {
        FillGap();
        return;
    }
    std::reverse(keys.begin(), keys.end());
    m_gapTo = farthest;
    m_gapKey = farthest.lastKey;
    m_gapRows = rows - take;
    m_gapTailRead += take;
    PutInGap(keys, true);
}

// The rowids of up to take rows just before the gap's end, each with its order terms, walking the order backwards
// from there (the rows' values are bound to values).
QString Query::GapTailStatement(qint64 take, QList<QVariant>& values) const
{
    const QStringList terms = PageTerms();
    const bool nulls = m_gapTo.nulls;
    QStringList columns{kPageKey};
    QStringList order;
    // backwards: each term in the other direction than the order's, the rowid (ascending in any order) descending
    const QString back = m_orderDescending ? QString() : QStringLiteral(" DESC");
    for (qsizetype i = 0; i < terms.size(); ++i) {
        columns << QStringLiteral("(%1) AS \"kyx$term%2\"").arg(terms[i]).arg(i);
        if (i > 0 || !nulls)
            order << terms[i] + back;
    }
    order << kPageKey + QStringLiteral(" DESC");
    const QStringList where = GapTailBounds(values);
    return QStringLiteral("SELECT %1 FROM (%2\r\n) AS kyx_rows WHERE %3\r\n ORDER BY %4 LIMIT %5")
        .arg(columns.join(QStringLiteral(", ")), m_keyedSql, where.join(QStringLiteral(" AND ")),
             order.join(QStringLiteral(", ")))
        .arg(take);
}

// The conditions of the rows before the gap's end: the search, the rows there at the open, the part of the order
// (nulls or values) the gap's end stands in, and the rows before it there.
QStringList Query::GapTailBounds(QList<QVariant>& values) const
{
    const QStringList terms = PageTerms();
    const int first = int(m_runValues.size());
    const bool nulls = m_gapTo.nulls;
    QStringList where;
    if (m_searchApplied) { // its text the first of the values, as on a page (see PageStatement)
        values << m_searchText;
        where << SearchCondition(QuoteIdent(m_searchColumn));
    }
    where << QStringLiteral("%1 <= %2").arg(kPageKey, Mark(values, first, m_pageMaxKey));
    if (!terms.isEmpty()) {
        const QString t = QLatin1Char('(') + terms.first() + QLatin1Char(')');
        where << t + (nulls ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        if (!nulls) // a bound on the first term lets its index start at the place
            where << t + (m_orderDescending ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) +
                         Mark(values, first, m_gapTo.last.value(0));
    }
    where << SeekBefore(m_gapTo, terms.isEmpty() || !nulls ? 0 : 1, values);
    return where;
}

// Reads the rowids of up to count rows at the gap's start, page by page from where the rows read before it end.
// The gap's end met, it is closed; rows that changed meanwhile have the whole gap read instead (FillGap).
void Query::ReadGapHead(qint64 count)
{
    while (m_gapAt && count > 0) {
        std::vector<qint64> keys;
        PageCursor cursor = m_gapFrom;
        const bool more = PageKeys(cursor, count, keys);
        const auto end = std::find(keys.begin(), keys.end(), m_gapKey);
        if ((end == keys.end() && !more) ||
            std::any_of(keys.begin(), end, [this](qint64 key) { return m_idOfKey.contains(key); })) {
            FillGap();
            return;
        }
        const bool closes = end != keys.end();
        keys.erase(end, keys.end());
        m_gapFrom = cursor;
        if (m_gapRows)
            m_gapRows = std::max<qint64>(0, *m_gapRows - qint64(keys.size()));
        count -= qint64(keys.size());
        PutInGap(keys, false);
        if (closes)
            m_gapAt.reset();
    }
}

// Puts the rows of keys (in order, their values read when asked for) at the gap's end (after the gap) or at its
// start (before it); a gap left without rows is closed.
void Query::PutInGap(const std::vector<qint64>& keys, bool atEnd)
{
    const qsizetype at = *m_gapAt;
    std::vector<RowId> ids;
    ids.reserve(keys.size());
    for (qint64 key : keys) {
        const RowId dropped = TakeDropped(key);
        ids.push_back(dropped >= 0 ? dropped : m_store.AddUnread(key));
        m_idOfKey.insert(key, ids.back());
    }
    m_all.insert(m_all.begin() + at, ids.begin(), ids.end());
    if (!atEnd)
        m_gapAt = at + qsizetype(ids.size());
    m_read += qint64(ids.size());
    m_hint = 0;
    for (CachedUpdate& entry : m_log) {
        if (entry.position >= at)
            entry.position += int(ids.size());
    }
    if (atEnd && m_gapRows == 0)
        m_gapAt.reset();
}

} // namespace kyx::db
