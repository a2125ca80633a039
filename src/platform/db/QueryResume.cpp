// Query: reading the result batch by batch as the cursor needs it. No statement stays open between batches
// (another workstation can write meanwhile), so each batch runs its statement again and finds its place: after
// the rowid of the last row read where the statement walks one table in rowid order (one search, however many
// rows were read), else by stepping over the rows read.
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <algorithm>
#include <limits>

namespace kyx::db
{
namespace
{

// The rowid beside the statement's own columns when a read continues by rowid; a name no table of ours uses.
const QString kResumeKey = QStringLiteral("\"kyx$resume\"");

// The plan of a statement, one line per table read.
QStringList PlanOf(Session& session, const QString& sql, const QList<QVariant>& values)
{
    if (session.GetEngine().EngineKind() == Engine::Kind::Postgres)
        return {}; // the server's plans are not read here: no rowid walk is assumed
    Statement plan(session, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    plan.BindAll(values);
    QStringList lines;
    while (plan.Step())
        lines << plan.Column(3).toString();
    return lines;
}

// A statement that walks its one table in rowid order: a full scan, no index, no sort.
bool WalksInRowidOrder(const QStringList& plan)
{
    return plan.size() == 1 && plan[0].startsWith(QLatin1String("SCAN")) && !plan[0].contains(QLatin1String("USING"));
}

// A statement that finds its rows by the rowid of its one table and gives them in rowid order (no sort).
bool SeeksRowid(const QStringList& plan)
{
    return plan.size() == 1 && plan[0].startsWith(QLatin1String("SEARCH")) &&
           plan[0].contains(QLatin1String("INTEGER PRIMARY KEY"));
}

// The columns first .. first+count-1 of a statement, as a record of count columns.
RowBlob::Layout ColumnsFrom(int first, int count)
{
    std::vector<int> columnOf(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        columnOf[std::size_t(i)] = first + i;
    return RowBlob::Layout(columnOf);
}

} // namespace

// Reads up to count rows from where the statement stands. keyed: its first column is the rowid of the row.
void Query::ReadRows(Statement& statement, qint64 count, bool keyed)
{
    const int first = keyed ? 1 : 0;
    // A row read after a rowid can be read again by it: it takes only the columns read so far.
    std::vector<int> columnOf(std::size_t(std::max(statement.ColumnCount() - first, 0)));
    for (std::size_t i = 0; i < columnOf.size(); ++i) {
        columnOf[i] = !keyed || (i < m_wanted.size() && m_wanted[i]) ? first + int(i) : -1;
        m_readNarrow = m_readNarrow || columnOf[i] < 0;
    }
    const RowBlob::Layout layout(columnOf);
    for (qint64 i = 0; i < count; ++i) {
        if (!statement.Step()) {
            m_done = true;
            return;
        }
        m_lastRead = RowBlob::FromStatement(statement, layout);
        if (keyed) {
            m_lastKey = statement.ColumnInt64(0);
            m_all.push_back(m_store.AddKeyed(m_lastRead, *m_lastKey));
        } else {
            m_all.push_back(m_store.Add(m_lastRead, true));
            if (m_resume == ResumeBy::Undecided)
                m_unkeyed.push_back(m_all.back());
        }
        ++m_read;
    }
}

// The next batch. A statement that walks one table in rowid order continues after the rowid of the last row
// read; any other runs again and steps over the rows read, a batch as large as the rows read so far (at least
// the first batch's), so that the rows stepped over cost no more than the rows read.
void Query::ReadMore()
{
    if (m_done)
        return;
    if (m_byKey) {
        ReadByKey(kFirstRows);
        return;
    }
    if (m_resume == ResumeBy::Undecided)
        m_resume = ResumesByRowid() ? ResumeBy::Rowid : ResumeBy::Stepping;
    if (m_resume == ResumeBy::Rowid) {
        ReadAfterRowid();
        return;
    }
    Statement statement(GetSession(), m_runSql, Name());
    statement.BindAll(m_runValues);
    if (Resume(statement, 0))
        ReadRows(statement, std::max<qint64>(kFirstRows, m_read));
    else
        m_done = true;
}

void Query::ReadAll()
{
    while (!m_done)
        ReadMore();
}

// Steps the statement to just after the last row read (its columns from firstColumn on). When the rows before it
// changed meanwhile (another workstation wrote), that row is looked for from the start; when it is gone, the
// count decides.
bool Query::Resume(Statement& statement, int firstColumn)
{
    const RowBlob::Layout layout = ColumnsFrom(firstColumn, statement.ColumnCount() - firstColumn);
    for (qint64 i = 0; i + 1 < m_read; ++i) {
        if (!statement.Step())
            break;
    }
    if (statement.Step() && RowBlob::FromStatement(statement, layout) == m_lastRead)
        return true;
    statement.Reset();
    while (statement.Step()) {
        if (RowBlob::FromStatement(statement, layout) == m_lastRead)
            return true;
    }
    statement.Reset();
    for (qint64 i = 0; i < m_read; ++i) {
        if (!statement.Step())
            return false;
    }
    return true;
}

// Whether the statement gives the rows of one table as they stand in rowid order, so that a batch can continue
// after a rowid and a row can be read again by its rowid (then the statements that do it are set).
bool Query::ResumesByRowid()
{
    if (!ReadsRowsAsTheyStand())
        return false;
    Session& session = GetSession();
    const QString keyed = QStringLiteral("SELECT rowid AS %1, ").arg(kResumeKey) +
                          m_runSql.trimmed().mid(int(QLatin1String("select").size()));
    const int keyParam = int(m_runValues.size()) + 1;
    const QString after =
        QStringLiteral("SELECT * FROM (%1\r\n) WHERE %2 >= ?%3 ORDER BY %2").arg(keyed, kResumeKey).arg(keyParam);
    const QString again = QStringLiteral("SELECT * FROM (%1\r\n) WHERE %2 = ?%3").arg(keyed, kResumeKey).arg(keyParam);
    QList<QVariant> values = m_runValues;
    values << QVariant(qlonglong(0));
    try {
        // A column named "rowid" hides the rowid and a view has none: the plans then search no rowid.
        if (!WalksInRowidOrder(PlanOf(session, m_runSql, m_runValues)) || !SeeksRowid(PlanOf(session, after, values)) ||
            !SeeksRowid(PlanOf(session, again, values)))
            return false;
    } catch (const DbError&) {
        return false;
    }
    m_afterSql = after;
    m_againSql = again;
    return true;
}

// Reads a batch after the rowid of the last row read: one search, however many rows were read. The rows read at
// open came without their rowids, so the first batch finds its place by stepping over them.
void Query::ReadAfterRowid()
{
    Statement statement(GetSession(), m_afterSql, Name());
    statement.BindAll(m_runValues);
    const int keyParam = int(m_runValues.size()) + 1;
    if (!m_lastKey) {
        statement.Bind(keyParam, QVariant(qlonglong(std::numeric_limits<qint64>::min())));
        if (!KeyRowsReadAtOpen(statement) && !Resume(statement, 1)) {
            m_done = true;
            return;
        }
    } else if (*m_lastKey == std::numeric_limits<qint64>::max()) {
        m_done = true;
        return;
    } else {
        statement.Bind(keyParam, QVariant(qlonglong(*m_lastKey + 1)));
    }
    ReadRows(statement, kResumeRows, true);
}

// Steps over the rows read at open, giving each its rowid, when they still stand as they were read (else the
// statement is reset for Resume to find its place).
bool Query::KeyRowsReadAtOpen(Statement& statement)
{
    const RowBlob::Layout layout = ColumnsFrom(1, statement.ColumnCount() - 1);
    std::vector<qint64> keys;
    for (qint64 id : m_unkeyed) {
        if (!statement.Step() || RowBlob::FromStatement(statement, layout) != m_store.Get(id)) {
            statement.Reset();
            return false;
        }
        keys.push_back(statement.ColumnInt64(0));
    }
    if (keys.empty() || qint64(keys.size()) != m_read) {
        statement.Reset();
        return false;
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        m_store.SetKey(m_unkeyed[i], keys[i]);
    m_lastKey = keys.back();
    return true;
}

// A row read earlier by its rowid, with the values it has now; an empty record when it is gone or no longer in
// the result.
RowBlob Query::ReadAgain(qint64 key)
{
    Statement statement(GetSession(), m_againSql, Name());
    statement.BindAll(m_runValues);
    statement.Bind(int(m_runValues.size()) + 1, QVariant(qlonglong(key)));
    if (!statement.Step())
        return {};
    return RowBlob::FromStatement(statement, 1, statement.ColumnCount() - 1);
}

} // namespace kyx::db
