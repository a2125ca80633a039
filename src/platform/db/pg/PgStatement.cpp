#include "platform/db/pg/PgStatement.h"

#include "platform/db/DbError.h"
#include "platform/db/pg/PgAnswer.h"
#include "platform/db/pg/PgCursor.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/PgPipeline.h"
#include "platform/db/pg/PgTypeIds.h"

#include <QRegularExpression>
#include <libpq-fe.h>

#include <algorithm>
#include <utility>

namespace kyx::db
{

namespace
{

int HighestPlaceholder(const QString& sql)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\$(\d+))"));
    int highest = 0;
    // Text in quotes cannot hold a placeholder: skip it.
    QString bare;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else
            bare += c;
    }
    auto it = placeholder.globalMatch(bare);
    while (it.hasNext())
        highest = std::max(highest, it.next().captured(1).toInt());
    return highest;
}

// Statements that begin or end transactions and savepoints themselves.
bool ControlsTransaction(const QByteArray& sql)
{
    const QByteArray word = sql.trimmed().left(9).toUpper();
    for (const char* start : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "START"}) {
        if (word.startsWith(start))
            return true;
    }
    return false;
}

// Statements after which a table may have other columns or keys, or be gone (a rollback takes back a table made
// in the transaction).
bool ChangesTables(const QByteArray& sql)
{
    const QByteArray word = sql.trimmed().left(8).toUpper();
    // A block of the server's own ("DO ...") may do any of these.
    for (const char* start : {"CREATE", "ALTER", "DROP", "COMMENT", "ROLLBACK", "DO "}) {
        if (word.startsWith(start))
            return true;
    }
    return false;
}

// Statements that begin a transaction (nothing done yet that a second try could do twice).
bool StartsTransaction(const QByteArray& sql)
{
    const QByteArray word = sql.trimmed().left(6).toUpper();
    return word.startsWith("BEGIN") || word.startsWith("START");
}

// Statements that end a transaction by saving it.
bool EndsTransaction(const QByteArray& sql)
{
    const QByteArray word = sql.trimmed().left(6).toUpper();
    return word.startsWith("COMMIT") || word.startsWith("END");
}

// Statements that change tables other workstations may keep the shapes of (a rollback only takes back this
// connection's own changes, which no other workstation has seen).
bool TellsOtherWorkstations(const QByteArray& sql)
{
    return ChangesTables(sql) && !sql.trimmed().left(8).toUpper().startsWith("ROLLBACK");
}

} // namespace

PgStatement::PgStatement(PgEngine& engine, const QString& sql, const QString& context)
    : m_engine(engine), m_sql(sql), m_utf8(sql.toUtf8()), m_context(context),
      m_readsShapes(pg::ReadsTableShapesOnly(m_utf8))
{
    m_parameterCount = HighestPlaceholder(sql);
    m_types.assign(std::size_t(m_parameterCount), 0);
    ClearBindings();
}

PgStatement::~PgStatement()
{
    Reset();
}

pg_result* PgStatement::Execute()
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    ValueArrays(values, lengths);
    std::vector<Oid> types(m_values.size(), 0);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        types[i] = m_binary[i] ? Oid(pg::kBytea) : Oid(m_types[i]);
    pg_conn* conn = m_engine.m_conn;
    // A change of a table is told to the other workstations when it commits (the server holds the note until
    // then, and drops it with a rollback).
    const pg::Step tell{QByteArrayLiteral("NOTIFY ") + kPgTablesChangedChannel};
    const bool tells = TellsOtherWorkstations(m_utf8);
    // Inside a transaction a failed statement takes back only itself, as on the embedded files (the server would
    // otherwise refuse every further statement of the transaction): the savepoint goes with it in one round trip.
    if (PQtransactionStatus(conn) == PQTRANS_INTRANS && !ControlsTransaction(m_utf8)) {
        const pg::Step run{m_utf8, m_parameterCount, types.data(), values.data(), lengths.data(), m_binary.data()};
        return pg::Guarded(m_engine, conn, tells ? std::vector<pg::Step>{run, tell} : std::vector<pg::Step>{run}, 0,
                           m_context);
    }
    m_engine.CountRoundTrip();
    PGresult* result = pg::ExecParams(m_engine, conn, m_utf8.constData(), m_parameterCount, types.data(), values.data(),
                                      lengths.data(), m_binary.data());
    // Committed already: the note follows on its own (a statement that may not run in a transaction stays alone).
    if (tells && pg::Succeeded(result))
        pg::Quietly(m_engine, conn, tell.sql.constData());
    return result;
}

void PgStatement::Run()
{
    pg_conn* conn = m_engine.LiveConnection(m_context);
    // In a transaction of the caller's (not the readers' own), a lost connection has undone the transaction.
    const bool inTransaction = m_engine.InCallersTransaction();
    try {
        RunOn(conn);
    } catch (const DbError&) {
        // A read, or the start of a transaction, changed nothing: sent once more on a connection made anew. A
        // change may have been done before the connection went: it is not sent again. Nor is anything sent again
        // to a server that did not answer: it would not answer the new connection either.
        const bool lost = m_engine.ConnectionLost(inTransaction);
        const bool unanswered = lost && pg::Unanswered(m_engine);
        if (unanswered && EndsTransaction(m_utf8))
            pg::ThrowUnanswered(m_engine, m_context, true);
        if (!lost || unanswered || inTransaction || !(PgCursor::Reads(m_utf8) || StartsTransaction(m_utf8)))
            throw;
        ForgetRun();
        RunOn(m_engine.LiveConnection(m_context));
    }
}

void PgStatement::ForgetRun()
{
    if (m_result)
        PQclear(m_result);
    m_result = nullptr;
    m_cursor.reset();
    m_prepared.clear();
    m_given.clear();
    m_pageOnly = false;
}

void PgStatement::RunOn(pg_conn* conn)
{
    m_engine.HearOtherWorkstations();
    ForgetStaleShape();
    if (PQtransactionStatus(conn) == PQTRANS_IDLE)
        m_engine.State().lockedInTransaction = false;
    if (ReadByPages(conn))
        return;
    PgCursor::SettleFor(m_engine, conn, m_utf8, ControlsTransaction(m_utf8));
    m_result = Execute();
    while (PQresultStatus(m_result) == PGRES_FATAL_ERROR && TypeUntypedParameter(m_result, m_types)) {
        PQclear(m_result);
        m_result = Execute();
    }
    if (ChangesTables(m_utf8))
        m_engine.TablesMayHaveChanged();
    const ExecStatusType status = PQresultStatus(m_result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PGresult* failed = m_result;
        m_result = nullptr;
        ThrowPgErrorAndClear(m_engine, conn, failed, m_context);
    }
    m_changes = QByteArray(PQcmdTuples(m_result)).toInt();
    m_engine.CountChanges(m_changes);
    m_row = -1;
}

// A statement that reads runs as the statement the connection keeps prepared for its text. A short result (a
// LIMIT of a page or less, or one that came in one short page the last time) is read whole at once; any other is
// read first by the same statement limited to a page, and through a cursor a page at a time when the reader goes
// beyond it (see PgCursor.h). In a transaction that failed, or when the server refuses to prepare it, the statement
// runs as it is, so that the server reports why.
bool PgStatement::ReadByPages(pg_conn* conn)
{
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    if (!PgCursor::Reads(m_utf8) || (status != PQTRANS_IDLE && status != PQTRANS_INTRANS))
        return false;
    const QByteArray shapeKey = m_readsShapes ? ShapeReadKey() : QByteArray();
    if (ReadKnownShape(shapeKey, status))
        return true;
    const std::optional<bool> atOnce = ReadsAtOnce(conn);
    if (!atOnce)
        return false;
    std::vector<const char*> values;
    std::vector<int> lengths;
    ValueArrays(values, lengths);
    m_changes = 0;
    m_row = -1;
    m_pageOnly = false;
    if (*atOnce) {
        m_result = RunPrepared(conn, values, lengths);
    } else if ((m_result = FirstPage(conn, values, lengths)) != nullptr) {
        m_pageOnly = PQntuples(m_result) > PgCursor::kFirstPage;
    } else {
        m_result = OpenCursor();
    }
    // A cursor's first page that came full may have more behind it; a whole result of a page or less is short.
    const bool whole = m_cursor ? PQntuples(m_result) < PgCursor::kFirstPage : !m_pageOnly;
    pg::NoteShortResult(m_engine, m_prepared, whole && PQntuples(m_result) <= PgCursor::kFirstPage);
    if (m_readsShapes && !m_cursor && !m_pageOnly) {
        if (PGresult* kept = PQcopyResult(m_result, PG_COPYRES_ATTRS | PG_COPYRES_TUPLES))
            pg::KeepCatalogueRead(m_engine, shapeKey, pg::SharedResult(kept, PQclear));
    }
    return true;
}

// A table's shape read before is given again, as it was when the transaction began (the server tells of another
// workstation's change only between transactions). After the transaction waited for a lock, or in the readers' own
// transaction (which lasts as long as a list stays open), it is read anew: the lock's holder may have changed the
// table meanwhile. True when the result is the one kept.
bool PgStatement::ReadKnownShape(const QByteArray& shapeKey, int status)
{
    const pg::ConnectionState& state = m_engine.State();
    if (!m_readsShapes || (status != PQTRANS_IDLE && (state.lockedInTransaction || state.cursorsOwnTransaction)))
        return false;
    const pg::SharedResult known = pg::KnownCatalogueRead(m_engine, shapeKey);
    if (!known || (m_result = PQcopyResult(known.get(), PG_COPYRES_ATTRS | PG_COPYRES_TUPLES)) == nullptr)
        return false;
    m_changes = 0;
    m_row = -1;
    m_pageOnly = false;
    return true;
}

// Whether the result is read whole at once (its LIMIT is a page or less, or it came short the last time); none
// when the statement cannot be read by pages.
std::optional<bool> PgStatement::ReadsAtOnce(pg_conn* conn)
{
    if (m_prepared.isEmpty()) // prepared by another statement object of the same text
        m_prepared = pg::KnownName(m_engine, m_utf8, ValueKey(), m_types);
    if (!m_prepared.isEmpty() && (Limited() || pg::ShortResult(m_engine, m_prepared)))
        return true;
    if (!m_description)
        Describe(conn);
    if (!m_description || PQnparams(m_description.get()) != m_parameterCount)
        return std::nullopt;
    return Limited() || pg::ShortResult(m_engine, m_prepared);
}

QByteArray PgStatement::ShapeReadKey() const
{
    QByteArray key = m_utf8;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        key += m_isNull[i] ? QByteArrayLiteral("\0N") : QByteArrayLiteral("\0V") + QByteArray::number(m_values[i].size());
        key += ':' + m_values[i];
    }
    return key;
}

void PgStatement::ForgetStaleShape() const
{
    if (!m_engine.Connected() || m_shapes == m_engine.State().shapes)
        return;
    m_shapes = m_engine.State().shapes;
    m_visible.clear();
    m_visibleKnown = false;
    if (!m_result) { // rows being read keep the description they were read by
        m_description.reset();
        m_describeFailure.reset();
        m_prepared.clear();
    }
}

// Declares the cursor of the statement (its values bound as they are) and gives its first page.
pg_result* PgStatement::OpenCursor()
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    ValueArrays(values, lengths);
    std::vector<Oid> declared(m_values.size(), 0);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        declared[i] = m_binary[i] ? Oid(pg::kBytea) : PQparamtype(m_description.get(), int(i));
    auto cursor = std::make_unique<PgCursor>(m_engine, m_engine.m_conn, m_context);
    pg_result* page = cursor->Open(m_utf8, m_parameterCount, declared.data(), values.data(), lengths.data(),
                                   m_binary.data());
    m_cursor = std::move(cursor);
    return page;
}

pg_result* PgStatement::FirstPage(pg_conn* conn, const std::vector<const char*>& values,
                                  const std::vector<int>& lengths)
{
    // The statement as a subquery keeps its own order, its columns and where they come from; the line break ends
    // a comment the statement may end with. One row more than a page tells a result of exactly a page (a page of
    // rows read by their keys) from a longer one, so that the whole of it is not read a second time by a cursor.
    const QByteArray limited = QByteArrayLiteral("SELECT * FROM (") + m_utf8 + QByteArrayLiteral("\n) AS kyx_page LIMIT ") +
                               QByteArray::number(PgCursor::kFirstPage + 1);
    const auto retype = [this](const pg_result* failed, std::vector<unsigned int>& t) {
        return TypeUntypedParameter(failed, t);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<unsigned int> types = m_types;
        const pg::Prepared page = pg::Prepare(m_engine, conn, limited, ValueKey(), types, retype, m_context);
        if (page.name.isEmpty())
            return nullptr;
        const pg::Step run{QByteArray(), m_parameterCount, nullptr, values.data(), lengths.data(), m_binary.data(),
                           pg::Step::RunPrepared, page.name};
        PGresult* result = pg::Guarded(m_engine, conn, {run}, 0, m_context);
        if (pg::Succeeded(result))
            return result;
        if (attempt == 0 && pg::PreparedIsStale(result)) {
            pg::Forget(m_engine, page.name);
            PQclear(result);
            continue;
        }
        ThrowPgErrorAndClear(m_engine, conn, result, m_context);
    }
    return nullptr;
}

pg_result* PgStatement::Continue()
{
    m_pageOnly = false;
    for (int r = 0; r < PQntuples(m_result); ++r)
        ++m_given[RowKey(m_result, r)];
    return OpenCursor();
}

// A row's values as bytes: null or not, length and text of each column.
QByteArray PgStatement::RowKey(const pg_result* r, int row) const
{
    QByteArray key;
    for (int c = 0; c < PQnfields(r); ++c) {
        const bool null = PQgetisnull(r, row, c);
        const int length = PQgetlength(r, row, c);
        key += null ? 'N' : 'V';
        key += QByteArray::number(length) + ':';
        if (!null)
            key.append(PQgetvalue(r, row, c), length);
    }
    return key;
}

bool PgStatement::TakeGiven()
{
    const auto it = m_given.find(RowKey(m_result, m_row));
    if (it == m_given.end())
        return false;
    if (--*it == 0)
        m_given.erase(it);
    return true;
}

// A LIMIT at the end of the statement of at most a large page.
bool PgStatement::Limited() const
{
    static const QRegularExpression limit(QStringLiteral(R"(\bLIMIT\s+(?:\$(\d+)|(\d+))\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto match = limit.match(m_sql);
    if (!match.hasMatch())
        return false;
    qint64 rows = -1;
    if (match.hasCaptured(2)) {
        rows = match.captured(2).toLongLong();
    } else {
        const int index = match.captured(1).toInt();
        if (index >= 1 && index <= m_parameterCount && !m_isNull[std::size_t(index - 1)])
            rows = m_values[std::size_t(index - 1)].toLongLong();
    }
    return rows >= 0 && rows <= PgCursor::kLargestPage;
}

// Runs the prepared statement and reads its whole result; a statement the server has let go or whose columns
// changed is prepared anew once. Throws DbError.
pg_result* PgStatement::RunPrepared(pg_conn* conn, const std::vector<const char*>& values,
                                    const std::vector<int>& lengths)
{
    for (int attempt = 0;; ++attempt) {
        const pg::Step run{QByteArray(), m_parameterCount, nullptr, values.data(), lengths.data(), m_binary.data(),
                           pg::Step::RunPrepared, m_prepared};
        PGresult* result = pg::Guarded(m_engine, conn, {run}, 0, m_context);
        if (pg::Succeeded(result))
            return result;
        if (attempt == 0 && pg::PreparedIsStale(result)) {
            pg::Forget(m_engine, m_prepared);
            Undescribe();
            if (Describe(conn) && PQnparams(m_description.get()) == m_parameterCount) {
                PQclear(result);
                continue;
            }
        }
        ThrowPgErrorAndClear(m_engine, conn, result, m_context);
    }
}

bool PgStatement::Step()
{
    if (!m_result)
        Run();
    for (;;) {
        while (m_row + 1 >= PQntuples(m_result)) {
            pg_result* next = m_cursor ? m_cursor->Next() : m_pageOnly ? Continue() : nullptr;
            if (!next) {
                m_row = PQntuples(m_result);
                return false;
            }
            PQclear(m_result);
            m_result = next;
            m_row = -1;
        }
        ++m_row;
        if (m_given.isEmpty() || !TakeGiven())
            return true;
    }
}

void PgStatement::Reset()
{
    if (m_cursor) {
        m_cursor->Close(m_engine.m_conn);
        m_cursor.reset();
    }
    PQclear(m_result);
    m_result = nullptr;
    m_pageOnly = false;
    m_given.clear();
    m_row = -1;
    m_heard = false;
}

} // namespace kyx::db
