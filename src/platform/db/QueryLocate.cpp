// Query: Locate on a result read by rowid pages (see SetOrderBy and SetSearch). SQLite finds the first matching
// row in the order with the searched columns' index and gives it in the same statement; the cursor goes there at
// once. The rows between the rows read and the row found are read only when somebody needs them (a walk back from
// it, the first row, its number): then as rowids only, one page of the order after another, their values read
// when asked for. Any other result is searched by the dataset, row after row.
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTerms.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>

namespace kyx::db
{
namespace
{

// The id of each row read so far by its rowid; none when a row was read without its rowid.
std::optional<QHash<qint64, qint64>> IdsOfRowidsRead(const std::vector<qint64>& ids, const RowStore& store)
{
    QHash<qint64, qint64> idOfKey;
    idOfKey.reserve(qsizetype(ids.size()));
    for (qint64 id : ids) {
        const std::optional<qint64> key = store.KeyOf(id);
        if (!key)
            return std::nullopt;
        idOfKey.insert(*key, id);
    }
    return idOfKey;
}

// The row with the columns read so far (the others are read by its rowid when asked for), as a walk reads it:
// SQLite copies every column a statement gives. The wanted columns are added to selected, columnOf telling each
// result column's place there (-1: not selected); true when some column is left out.
bool SelectWantedColumns(const std::vector<bool>& wanted, const QList<FieldDef>& columns, QStringList& selected,
                         std::vector<int>& columnOf)
{
    columnOf.assign(wanted.size(), -1);
    bool narrow = false;
    for (std::size_t i = 0; i < columnOf.size(); ++i) {
        if (wanted[i]) {
            columnOf[i] = int(selected.size());
            selected << QuoteIdent(columns[int(i)].Name);
        } else {
            narrow = true;
        }
    }
    return narrow;
}

// The first count columns of a row a statement found: the order's terms.
QList<QVariant> OrderTermsOfRow(Statement& found, int count)
{
    QList<QVariant> terms;
    for (int c = 0; c < count; ++c)
        terms << found.Column(c);
    return terms;
}

} // namespace

std::optional<std::vector<Dataset::RowId>> Query::InternalLocate(const QList<int>& columns,
                                                                 const QList<QVariant>& values, LocateOptions options)
{
    // Rows changed in the cache, rows added here (they stand past the rows the statements look at), and a filter
    // of this program, are known to the dataset only: it searches itself.
    if (!m_log.empty() || m_added || FiltersInMemory())
        return std::nullopt;
    try {
        if (!m_byKey && !PageOnByRowid())
            return std::nullopt;
        if (!m_sparse)
            return JumpTo(columns, values, options);
        return JumpToSparse(columns, values, options);
    } catch (const DbError&) {
        // A searched column the statement names otherwise than the dataset (a name taken twice): searched row
        // after row instead.
        return std::nullopt;
    }
}

// A result read in rowid order (see ResumesByRowid) goes on by pages of rowids after the last row read, as an
// ordered result is read, so that a Locate finds its row with one statement however far past the rows read it
// stands; the rows read so far keep their ids and places. False when the result is not read so (a Locate then
// searches it row after row), or when every row was read at open (the search stays among them).
bool Query::PageOnByRowid()
{
    if (!m_orderColumn.isEmpty() || !m_searchColumn.isEmpty() || (m_done && !m_lastKey))
        return false;
    if (m_resume == ResumeBy::Undecided)
        m_resume = ResumesByRowid() ? ResumeBy::Rowid : ResumeBy::Stepping;
    if (m_resume != ResumeBy::Rowid)
        return false;
    Session& session = GetSession();
    if (!m_lastKey) {
        // The rows read at open came without their rowids: they are stepped over once to take them.
        Statement statement(session, m_afterSql, Name());
        statement.BindAll(m_runValues);
        statement.Bind(int(m_runValues.size()) + 1, QVariant(qlonglong(std::numeric_limits<qint64>::min())));
        if (!KeyRowsReadAtOpen(statement))
            return false;
    }
    std::optional<QHash<qint64, RowId>> idOfKey = IdsOfRowidsRead(m_all, m_store);
    if (!idOfKey)
        return false;
    const QString keyed = KeyedStatement(QStringLiteral("rowid"), kPageKey, m_runSql);
    // The rows the walk would still come to: those up to the highest rowid now (a walk by rowid takes rows added
    // since the open too).
    m_pageMaxKey = std::max(
        NewestKeyOf(session, m_originDatabase, m_originTable, QStringLiteral("rowid"), Name()), *m_lastKey);
    m_keyedSql = keyed;
    m_locateShape.reset(); // its statement reads the rows as they were read before
    m_fetchSql = QStringLiteral("SELECT * FROM (%1\r\n) AS kyx_rows WHERE %2 = ?%3")
                     .arg(keyed, kPageKey)
                     .arg(m_runValues.size() + 1);
    m_idOfKey = std::move(*idOfKey);
    m_ahead = PageCursor{};
    m_ahead.started = !m_all.empty();
    m_ahead.lastKey = *m_lastKey;
    m_gapAt.reset();
    m_sparse = false;
    m_byKey = true;
    return true;
}

// The condition the Locate puts on the rows of the keyed statement, its values added to binds (a page's values, see
// BindPage).
QString Query::LocateCondition(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options,
                               QList<QVariant>& binds) const
{
    return LocateTerms(columns, values, options, binds, int(m_runValues.size()));
}

// The first match in the order, read with its order terms in one statement. A row already read is gone to where it
// stands; any other becomes the next row read, the rows before it left to FillGap. A walk of Locates of one kind
// (the same columns, options, null values and columns read) makes its statement once and binds only the values.
std::optional<std::vector<qint64>> Query::JumpTo(const QList<int>& columns, const QList<QVariant>& values,
                                                 LocateOptions options)
{
    QList<QVariant> binds;
    binds.reserve(2 + values.size());
    if (SameLocateShape(columns, values, options)) {
        if (m_searchApplied)
            binds << m_searchText;
        binds << QVariant(qlonglong(m_pageMaxKey));
        LocateValues(columns, values, options, binds);
    } else {
        m_locatePlan =
            MakeJumpPlan([&](QList<QVariant>& marks) { return LocateCondition(columns, values, options, marks); },
                         SameValueColumn(columns, options), binds);
        LocateShape shape{columns, options, {}, m_wantedColumns.size()};
        for (const QVariant& value : values)
            shape.nulls << value.isNull();
        m_locateShape = std::move(shape);
    }
    const std::optional<RowId> id = Jump(*m_locatePlan, binds, &m_locateHint);
    if (!id)
        return std::nullopt;
    return *id < 0 ? std::vector<RowId>{} : std::vector<RowId>{*id};
}

// Whether a Locate is of the kind the last one's statement was made for (see LocateShape), told without making
// its shape: a walk of Locates asks it for every row.
bool Query::SameLocateShape(const QList<int>& columns, const QList<QVariant>& values, LocateOptions options) const
{
    if (!m_locateShape || m_locateShape->options != options || m_locateShape->columns != columns ||
        m_locateShape->wanted != m_wantedColumns.size() || m_locateShape->nulls.size() != values.size())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (m_locateShape->nulls[i] != values[i].isNull())
            return false;
    }
    return true;
}

// A column every row the Locate finds holds the same value in, and that alone orders the result (or the result
// is in rowid order): the rows found then stand in rowid order among themselves, and an index of that column
// gives them so, the first at once. Empty when there is none (an order by another column, or a value matched
// partly or whatever its case).
QString Query::SameValueColumn(const QList<int>& columns, LocateOptions options) const
{
    if (!m_orderTerms.isEmpty())
        return {};
    for (int column : columns) {
        const FieldDef& def = Columns()[column];
        if (IsTextType(def.DataType) && (options & (loPartialKey | loCaseInsensitive)))
            continue;
        if (m_orderColumn.isEmpty() || def.Name.compare(m_orderColumn, Qt::CaseInsensitive) == 0)
            return QuoteIdent(def.Name);
    }
    return {};
}

// Goes to the first row of the order that meets the condition (which adds its values to the binds it is given, as
// LocateCondition does): its id, -1 when no row meets it, nothing when the dataset is to search itself. sameValue:
// a column all the rows meeting it hold one value in, that alone orders them (see SameValueColumn).
std::optional<Dataset::RowId> Query::JumpWhere(const std::function<QString(QList<QVariant>&)>& condition,
                                               const QString& sameValue)
{
    QList<QVariant> binds;
    const JumpPlan plan = MakeJumpPlan(condition, sameValue, binds);
    return Jump(plan, binds);
}

// The statement JumpWhere runs, the values it binds after the statement's own (the search text first where it
// applies) put in binds.
Query::JumpPlan Query::MakeJumpPlan(const std::function<QString(QList<QVariant>&)>& condition, const QString& sameValue,
                                    QList<QVariant>& binds) const
{
    const QStringList terms = PageTerms();
    const int first = int(m_runValues.size());
    QStringList where;
    if (m_searchApplied) { // its text the first of the values, as on a page (see PageStatement)
        binds << m_searchText;
        where << SearchCondition(QuoteIdent(m_searchColumn));
    }
    where << QStringLiteral("%1 <= %2").arg(kPageKey, Mark(binds, first, m_pageMaxKey));
    where << condition(binds);
    // The order's terms as expressions no index answers, so that SQLite searches by the located columns' index
    // and orders the matches, rather than walking the order for them.
    QStringList order;
    QStringList selected;
    const QString direction = m_orderDescending ? QStringLiteral(" DESC") : QString();
    const QString plus = UnindexedMark(GetSession());
    for (const QString& term : terms) {
        order << plus + QLatin1Char('(') + term + QLatin1Char(')') + direction;
        selected << QLatin1Char('(') + term + QLatin1Char(')');
    }
    order << plus + kPageKey;
    selected << kPageKey;
    std::vector<int> columnOf;
    const bool narrow = SelectWantedColumns(m_wanted, Columns(), selected, columnOf);
    // Where the rows found come in rowid order from the index of the column they share, the first of them is read
    // at once (the order names that column so that SQLite walks its index rather than the table); else SQLite
    // sorts the rowids found and the row of the first is read by it.
    const QString sql =
        !sameValue.isEmpty()
            ? QStringLiteral("SELECT %1 FROM (%2\r\n) AS kyx_rows WHERE %3\r\n ORDER BY %4, %5 LIMIT 1")
                  .arg(selected.join(QStringLiteral(", ")), m_keyedSql, where.join(QStringLiteral(" AND ")),
                       sameValue + direction, kPageKey)
            : QStringLiteral("SELECT %1 FROM (%2\r\n) AS kyx_rows WHERE %3 = (SELECT %3 FROM (%2\r\n) AS kyx_rows "
                             "WHERE %4\r\n ORDER BY %5 LIMIT 1)")
                  .arg(selected.join(QStringLiteral(", ")), m_keyedSql, kPageKey, where.join(QStringLiteral(" AND ")),
                       order.join(QStringLiteral(", ")));
    return JumpPlan{sql, RowBlob::Layout(columnOf), int(terms.size()), narrow};
}

// Runs a jump's statement with its values (see MakeJumpPlan) and goes to the row it finds.
std::optional<Dataset::RowId> Query::Jump(const JumpPlan& plan, const QList<QVariant>& binds,
                                          Session::StatementHint* hint)
{
    if (plan.narrow)
        m_readNarrow = true;
    Session::StatementHint once;
    Statement found(GetSession(), plan.sql, Name(), hint ? *hint : once);
    BindPage(found, binds);
    if (!found.Step())
        return RowId(-1);
    const qint64 key = found.ColumnInt64(plan.termCount);
    RowBlob row = RowBlob::FromStatement(found, plan.layout);
    if (m_gapAt && !m_idOfKey.contains(key))
        LeaveLastJump(); // filling the rows before the last jump found may read this one
    if (const auto known = m_idOfKey.constFind(key); known != m_idOfKey.cend()) {
        RefillFound(*known, row);
        return *known;
    }
    if (m_done)
        return std::nullopt; // every row was read, this one elsewhere in the order than found now: searched here
    const QList<QVariant> terms = OrderTermsOfRow(found, plan.termCount);
    const PageCursor at{plan.termCount > 0 && terms.first().isNull(), true, terms, key};
    m_gapAt = qsizetype(m_all.size());
    m_gapFrom = m_ahead;
    m_gapKey = key;
    m_gapTo = at;
    m_gapRows.reset();
    m_gapTailRead = 0;
    m_ahead = at;
    m_lastRead = std::move(row);
    RowId id = TakeDropped(key); // a row found before keeps its id
    if (id >= 0)
        RefillFound(id, m_lastRead);
    else
        id = m_store.AddKeyed(m_lastRead, key);
    m_all.push_back(id);
    m_idOfKey.insert(key, id);
    ++m_read;
    return id;
}

// A row known already takes the values a Locate just read of it: it may have left memory since, and reading it
// again by its rowid would read every column of it once more. Only a row read again by its rowid takes them (the
// columns it lacks are read by it when asked for); any other keeps every column as it was read.
void Query::RefillFound(RowId id, const RowBlob& row)
{
    if (m_store.KeyOf(id))
        m_store.Refill(id, row);
}

// Before another jump past the rows read: a row found last that nobody walked on from is taken out again (it keeps
// its id, and comes back to its place when it is reached or asked for), else the rows before it are filled in.
void Query::LeaveLastJump()
{
    if (qsizetype(m_all.size()) != *m_gapAt + 1) {
        FillGap();
        return;
    }
    const RowId id = m_all.back();
    m_all.pop_back();
    m_idOfKey.remove(m_gapKey);
    m_dropped.insert(m_gapKey, id);
    m_droppedKeys.insert(id, m_gapKey);
    m_ahead = m_gapFrom;
    m_gapAt.reset();
    m_done = false;
    --m_read;
    m_hint = 0;
}

// The id of a row taken out by LeaveLastJump, which comes back with it (-1 for any other row).
Dataset::RowId Query::TakeDropped(qint64 key)
{
    if (m_dropped.isEmpty())
        return -1;
    const auto dropped = m_dropped.constFind(key);
    if (dropped == m_dropped.cend())
        return -1;
    const RowId id = *dropped;
    m_dropped.erase(dropped);
    m_droppedKeys.remove(id);
    return id;
}

// The place of a row taken out by LeaveLastJump, gone to again (a bookmark on it); -1 when it left the result.
qsizetype Query::ReturnTo(RowId id)
{
    const auto key = m_droppedKeys.constFind(id);
    if (key == m_droppedKeys.cend())
        return -1;
    const qint64 rowid = *key;
    const std::optional<RowId> back = JumpWhere([this, rowid](QList<QVariant>& binds) {
        return kPageKey + QStringLiteral(" = ") + Mark(binds, int(m_runValues.size()), QVariant(qlonglong(rowid)));
    });
    if (!back || *back != id)
        return -1;
    return qsizetype(std::find(m_all.begin(), m_all.end(), id) - m_all.begin());
}

// A search that found few rows holds their rowids in order: the first of them that matches is the one. The rows
// before it that were not read yet are taken as rowids, their values read when asked for.
std::optional<std::vector<qint64>> Query::JumpToSparse(const QList<int>& columns,
                                                               const QList<QVariant>& values, LocateOptions options)
{
    QList<QVariant> binds{m_searchText}; // the first of the values, as on a page (see PageStatement)
    const QString condition = LocateCondition(columns, values, options, binds);
    Statement matches(GetSession(),
                      QStringLiteral("SELECT %1 FROM (%2\r\n) AS kyx_rows WHERE %3 AND %4")
                          .arg(kPageKey, m_keyedSql, SearchCondition(QuoteIdent(m_searchColumn)), condition),
                      Name());
    BindPage(matches, binds);
    QSet<qint64> found;
    while (matches.Step())
        found.insert(matches.ColumnInt64(0));
    if (found.isEmpty())
        return std::vector<RowId>{};
    std::size_t index = 0;
    while (index < m_keys.size() && !found.contains(m_keys[index]))
        ++index;
    if (index == m_keys.size())
        return std::nullopt; // matches that came after the search was made: searched here
    const qint64 key = m_keys[index];
    if (index >= m_nextKey) {
        for (std::size_t i = m_nextKey; i < index; ++i) {
            if (!m_idOfKey.contains(m_keys[i])) {
                m_all.push_back(m_store.AddUnread(m_keys[i]));
                m_idOfKey.insert(m_keys[i], m_all.back());
                ++m_read;
            }
        }
        ReadRowsByKey({key});
        m_nextKey = index + 1;
        m_done = m_nextKey == m_keys.size();
    }
    if (const auto known = m_idOfKey.constFind(key); known != m_idOfKey.cend())
        return std::vector<RowId>{*known};
    return std::nullopt;
}

// Reads the rowids between the rows read before a Locate and the row it found, in the order, and puts them in
// their place; their values are read when they are asked for. One statement a part of the order (nulls, values):
// without an index of the order SQLite sorts the rows once, where pages would sort them again for each page.
void Query::FillGap()
{
    if (!m_gapAt)
        return;
    const qsizetype at = *m_gapAt;
    m_gapAt.reset();
    std::vector<RowId> ids;
    PageCursor& cursor = m_gapFrom;
    for (bool reached = false; !reached;) {
        QList<QVariant> values;
        Statement page(GetSession(), PageStatement(cursor, values, std::numeric_limits<qint64>::max()), Name());
        BindPage(page, values);
        while (!reached && page.Step()) {
            const qint64 key = page.ColumnInt64(0);
            reached = key == m_gapKey;
            if (reached || m_idOfKey.contains(key))
                continue; // the row found, or a row read already (its order changed meanwhile): it shows once
            const RowId dropped = TakeDropped(key);
            ids.push_back(dropped >= 0 ? dropped : m_store.AddUnread(key));
            m_idOfKey.insert(key, ids.back());
        }
        // The first term's nulls come first ascending and last descending: the other part follows the first.
        if (reached || m_orderColumn.isEmpty() || cursor.nulls == m_orderDescending)
            break;
        cursor.nulls = !cursor.nulls;
        cursor.started = false;
    }
    m_all.insert(m_all.begin() + at, ids.begin(), ids.end());
    m_read += qint64(ids.size());
    m_hint = 0;
    for (CachedUpdate& entry : m_log) {
        if (entry.position >= at)
            entry.position += int(ids.size());
    }
}

} // namespace kyx::db
