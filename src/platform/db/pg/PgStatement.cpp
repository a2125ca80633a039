#include "platform/db/pg/PgStatement.h"

#include "platform/db/DbError.h"
#include "platform/db/pg/PgCompound.h"
#include "platform/db/pg/PgCursor.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/PgPipeline.h"

#include <QRegularExpression>
#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kyx::db
{

namespace
{

// Type ids of the server's built-in types (pg_type.oid, fixed).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kTimestamp = 1114,
    kNumeric = 1700,
};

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

bool IsAscii(const char* text, int length)
{
    quint64 high = 0;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        high |= word;
    }
    for (; i < length; ++i)
        high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// A value of a Boolean or number type written as ResultValue gives it; false for a value of any other type.
bool WriteNumber(Oid type, const QByteArray& text, RowBlob::Writer& writer)
{
    switch (type) {
    case kBool:
        writer.Integer(text.startsWith('t') ? 1 : 0);
        return true;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        writer.Integer(text.toLongLong());
        return true;
    case kNumeric: { // a whole number stays an integer
        bool whole = false;
        const qlonglong integer = text.toLongLong(&whole);
        whole ? writer.Integer(integer) : writer.Real(text.toDouble());
        return true;
    }
    case kFloat4:
    case kFloat8:
        writer.Real(text.toDouble());
        return true;
    default:
        return false;
    }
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

// Statements that change tables other workstations may keep the shapes of (a rollback only takes back this
// connection's own changes, which no other workstation has seen).
bool TellsOtherWorkstations(const QByteArray& sql)
{
    return ChangesTables(sql) && !sql.trimmed().left(8).toUpper().startsWith("ROLLBACK");
}

// A value bound to a statement as the server takes it: its text (a byte array's own bytes, sent as binary), with
// the server type it is sent as.
QByteArray ServerText(const QVariant& value, unsigned int& type, int& binary)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        type = kBool;
        return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        type = kFloat8;
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        type = kBytea;
        binary = 1;
        return value.toByteArray();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        type = kInt8;
        return value.toString().toUtf8();
    default:
        return value.toString().toUtf8();
    }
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

void PgStatement::Bind(int index, const QVariant& value)
{
    if (index < 1 || index > m_parameterCount)
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("%1: no parameter %2 in %3").arg(m_context).arg(index).arg(m_sql), m_context);
    const std::size_t i = std::size_t(index - 1);
    m_isNull[i] = value.isNull() || !value.isValid();
    m_binary[i] = 0;
    m_valueTypes[i] = kText;
    if (m_isNull[i]) {
        m_values[i].clear();
        return;
    }
    m_values[i] = ServerText(value, m_valueTypes[i], m_binary[i]);
}

void PgStatement::ClearBindings()
{
    m_values.assign(std::size_t(m_parameterCount), QByteArray());
    m_isNull.assign(std::size_t(m_parameterCount), true);
    m_binary.assign(std::size_t(m_parameterCount), 0);
    m_valueTypes.assign(std::size_t(m_parameterCount), kText);
}

// The bound values as libpq takes them: a null pointer for a null.
void PgStatement::ValueArrays(std::vector<const char*>& values, std::vector<int>& lengths) const
{
    values.assign(m_values.size(), nullptr);
    lengths.assign(m_values.size(), 0);
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        values[i] = m_isNull[i] ? nullptr : m_values[i].constData();
        lengths[i] = int(m_values[i].size());
    }
}

pg_result* PgStatement::Execute()
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    ValueArrays(values, lengths);
    std::vector<Oid> types(m_values.size(), 0);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        types[i] = m_binary[i] ? Oid(kBytea) : Oid(m_types[i]);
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
    PGresult* result = PQexecParams(conn, m_utf8.constData(), m_parameterCount, types.data(), values.data(),
                                    lengths.data(), m_binary.data(), 0);
    // Committed already: the note follows on its own (a statement that may not run in a transaction stays alone).
    if (tells && pg::Succeeded(result))
        pg::Quietly(m_engine, conn, tell.sql.constData());
    return result;
}

bool PgStatement::TypeUntypedParameter(const pg_result* failed, std::vector<unsigned int>& types) const
{
    const QByteArray state(PQresultErrorField(failed, PG_DIAG_SQLSTATE));
    if (state != "42P18" && state != "42P08") // indeterminate or ambiguous
        return false;
    static const QRegularExpression parameter(QStringLiteral(R"(\bparameter \$(\d+))"));
    const auto match = parameter.match(QString::fromUtf8(PQresultErrorField(failed, PG_DIAG_MESSAGE_PRIMARY)));
    const int index = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (index < 1 || index > m_parameterCount || types[std::size_t(index - 1)] != 0)
        return false;
    types[std::size_t(index - 1)] = m_valueTypes[std::size_t(index - 1)];
    return true;
}

void PgStatement::Run()
{
    pg_conn* conn = m_engine.LiveConnection(m_context);
    // In a transaction of the caller's (not the readers' own), a lost connection has undone the transaction.
    const bool inTransaction =
        PQtransactionStatus(conn) != PQTRANS_IDLE && !m_engine.State().cursorsOwnTransaction;
    try {
        RunOn(conn);
    } catch (const DbError&) {
        // A read, or the start of a transaction, changed nothing: sent once more on a connection made anew. A
        // change may have been done before the connection went: it is not sent again.
        if (!m_engine.ConnectionLost(inTransaction) || inTransaction ||
            !(PgCursor::Reads(m_utf8) || StartsTransaction(m_utf8)))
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
        declared[i] = m_binary[i] ? Oid(kBytea) : PQparamtype(m_description.get(), int(i));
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

// The types of the bound values, which tell statements of the same text apart on the server.
QByteArray PgStatement::ValueKey() const
{
    QByteArray key;
    for (std::size_t i = 0; i < m_valueTypes.size(); ++i)
        key += QByteArray::number(m_binary[i] ? unsigned(kBytea) : m_valueTypes[i]) + ',';
    return key;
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

const pg_result* PgStatement::Description() const
{
    if (m_result)
        return m_result;
    // Once for the columns' names, types and origins read together (a list reads them all, a syscall each would
    // cost more than the rest of its open): another workstation's change is heard again at the next run.
    if (!m_heard) {
        m_engine.HearOtherWorkstations();
        m_heard = true;
    }
    ForgetStaleShape();
    if (!m_description && m_engine.m_conn)
        Describe(m_engine.m_conn);
    return m_description.get();
}

// Prepares the statement on the connection (the one describe of the engine: the parameters' and the columns'
// types in one round trip), typing a parameter the server cannot type by the value bound to it. Nothing runs; a
// refusal takes back only itself and leaves no description.
bool PgStatement::Describe(pg_conn* conn) const
{
    const QByteArray key = ValueKey();
    std::vector<unsigned int> types = m_types;
    const auto retype = [this](const pg_result* failed, std::vector<unsigned int>& t) {
        return TypeUntypedParameter(failed, t);
    };
    pg::Prepared prepared = pg::Prepare(m_engine, conn, m_utf8, key, types, retype, m_context);
    if (prepared.name.isEmpty()) {
        m_describeFailure = prepared.description; // why, for ColumnCount to tell
        return false;
    }
    m_describeFailure.reset();
    m_description = prepared.description;
    m_prepared = prepared.name;
    return true;
}

void PgStatement::Undescribe()
{
    m_description.reset();
    m_prepared.clear();
    m_visible.clear();
    m_visibleKnown = false;
    m_firstBranch.reset();
    m_firstBranchAsked = false;
}

// A select list with "*" or "table.*" in it (not count(*), not a product).
static bool SelectsStar(const QString& sql)
{
    static const QRegularExpression star(
        QStringLiteral(R"((?:\bSELECT\s+(?:DISTINCT\s+|ALL\s+)?|,\s*)(?:(?:"[^"]*"|[\w$]+)\s*\.\s*)*\*)"),
        QRegularExpression::CaseInsensitiveOption);
    return star.match(sql).hasMatch();
}

// A "*" gives the row id column under its own name; one the statement names otherwise (a page's key, "rowid AS
// ...") was asked for, even where the table's other columns follow it in their order.
bool PgStatement::IsStarRowId(const pg_result* r, int column) const
{
    const Oid table = PQftable(r, column);
    if (table == InvalidOid || PQftablecol(r, column) != 1 ||
        m_engine.SourceOf(table, 1).origin.Column != QLatin1String("rowid") ||
        qstrcmp(PQfname(r, column), "rowid") != 0)
        return false;
    // The rest of the table's columns follow it in their order: the whole table, as "*" gives it.
    const int last = m_engine.LastColumnOf(table);
    if (column + last > PQnfields(r))
        return false;
    for (int k = 1; k < last; ++k) {
        if (PQftable(r, column + k) != table || PQftablecol(r, column + k) != k + 1)
            return false;
    }
    return true;
}

const std::vector<int>& PgStatement::Visible() const
{
    ForgetStaleShape();
    if (m_visibleKnown)
        return m_visible;
    const pg_result* r = Description();
    if (!r)
        return m_visible;
    m_visible.clear();
    const bool star = SelectsStar(m_sql);
    for (int column = 0; column < PQnfields(r); ++column) {
        if (!(star && IsStarRowId(r, column)))
            m_visible.push_back(column);
    }
    m_visibleKnown = true;
    return m_visible;
}

int PgStatement::ResultColumn(int column) const
{
    const std::vector<int>& visible = Visible();
    return column >= 0 && std::size_t(column) < visible.size() ? visible[std::size_t(column)] : column;
}

int PgStatement::ColumnCount() const
{
    const int count = int(Visible().size());
    // A statement the server cannot describe has no columns because it is wrong: the server says how.
    if (count == 0 && !m_result && m_describeFailure)
        ThrowPgError(m_engine, m_engine.m_conn, m_describeFailure.get(), m_context);
    return count;
}

// The server gives names in lower case: a table's column is named as its field was declared, any other as the
// statement spells it (an alias "AS Total" is "Total", as on the embedded files).
QString PgStatement::ColumnName(int column) const
{
    const pg_result* r = Description();
    if (!r)
        return {};
    column = ResultColumn(column);
    const QString name = QString::fromUtf8(PQfname(r, column));
    if (PQftable(r, column) != InvalidOid) {
        const PgEngine::Source source = m_engine.SourceOf(PQftable(r, column), PQftablecol(r, column));
        if (source.origin.Column == name)
            return source.name;
    }
    const QRegularExpression word(QStringLiteral(R"((?<![\w$"])%1(?![\w$"]))").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    const auto spelled = word.match(m_sql);
    return spelled.hasMatch() ? spelled.captured(0) : name;
}

QVariant PgStatement::Column(int column) const
{
    return ResultValue(ResultColumn(column));
}

QVariant PgStatement::ResultValue(int column) const
{
    if (ResultIsNull(column))
        return {};
    const char* text = PQgetvalue(m_result, m_row, column);
    switch (PQftype(m_result, column)) {
    case kBool:
        return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(qlonglong(QByteArray(text).toLongLong()));
    case kNumeric: {
        // A whole number (the server's sum of integers) stays an integer, as the embedded engine gives it.
        bool whole = false;
        const qlonglong integer = QByteArray(text).toLongLong(&whole);
        if (whole)
            return QVariant(integer);
        return QVariant(QByteArray(text).toDouble());
    }
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray(text).toDouble());
    case kBytea: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(value);
    }
    case kTimestamp: // stored values of date-times are "yyyy-MM-ddTHH:mm:ss"
        return QVariant(QString::fromUtf8(text, PQgetlength(m_result, m_row, column)).replace(QLatin1Char(' '), QLatin1Char('T')));
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(m_result, m_row, column)));
    }
}

// The result's columns of the record's are found once, and each value's length is asked for once: a list's first
// page of a wide table is some sixty thousand values, and the record is made in one allocation.
RowBlob PgStatement::Row(const RowBlob::Layout& layout) const
{
    const std::vector<int>& sources = layout.Sources();
    thread_local std::vector<int> columns;
    thread_local std::vector<int> lengths; // -1 for a null
    columns.resize(sources.size());
    lengths.resize(sources.size());
    const std::vector<int>& visible = Visible();
    const bool onRow = m_result && m_row >= 0 && m_row < PQntuples(m_result);
    qsizetype size = layout.Count();
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const int column = sources[k];
        const int c = column >= 0 && std::size_t(column) < visible.size() ? visible[std::size_t(column)] : column;
        columns[k] = c;
        lengths[k] = !onRow || PQgetisnull(m_result, m_row, c) ? -1 : PQgetlength(m_result, m_row, c);
        size += 8 + std::max(lengths[k], 0);
    }
    RowBlob::Writer writer(layout.Count(), size);
    const std::vector<quint32>& present = layout.Present();
    std::size_t k = 0;
    for (int i = 0; i < layout.Count(); ++i) {
        if (k < present.size() && present[k] == quint32(i)) {
            WriteValue(columns[k], lengths[k], writer);
            ++k;
        } else {
            writer.Absent();
        }
    }
    return writer.Finish();
}

// Plain text (all a wide table's page holds, nearly) is copied as it came, with no QString made and turned back
// into UTF-8; text with other than ASCII in it goes the long way, so that it is kept exactly as a QString keeps it.
void PgStatement::WriteValue(int column, int length, RowBlob::Writer& writer) const
{
    if (length < 0) {
        writer.Null();
        return;
    }
    const char* text = PQgetvalue(m_result, m_row, column);
    const Oid type = PQftype(m_result, column);
    if (WriteNumber(type, QByteArray::fromRawData(text, length), writer))
        return;
    if (type == kBytea || !IsAscii(text, length))
        writer.Value(ResultValue(column));
    else if (type == kTimestamp)
        std::replace_copy(text, text + length, writer.Text(quint32(length)), ' ', 'T');
    else
        writer.Text(text, quint32(length));
}

qint64 PgStatement::ColumnInt64(int column) const
{
    const QVariant v = Column(column);
    return v.typeId() == QMetaType::Double ? qint64(v.toDouble()) : v.toLongLong();
}

bool PgStatement::ColumnIsNull(int column) const
{
    return ResultIsNull(ResultColumn(column));
}

bool PgStatement::ResultIsNull(int column) const
{
    return !m_result || m_row < 0 || m_row >= PQntuples(m_result) || PQgetisnull(m_result, m_row, column);
}

std::pair<const pg_result*, int> PgStatement::SourceColumn(int column) const
{
    const pg_result* r = Description();
    column = ResultColumn(column);
    if (r && PQftable(r, column) == InvalidOid)
        r = FirstBranchDescription();
    if (!r || column >= PQnfields(r) || PQftable(r, column) == InvalidOid)
        return {nullptr, column};
    return {r, column};
}

// The first branch is prepared on the connection with the parameter types the whole statement has (a branch
// may leave out a parameter the others use), so that statement objects of the same text find its description
// kept. A branch the server refuses on its own leaves the columns untyped.
const pg_result* PgStatement::FirstBranchDescription() const
{
    pg_conn* conn = m_engine.m_conn;
    if (m_firstBranchAsked || !conn)
        return m_firstBranch.get();
    m_firstBranchAsked = true;
    const QByteArray branch = pg::FirstBranch(m_utf8);
    if (branch.isEmpty() || (!m_description && !Describe(conn)))
        return nullptr;
    std::vector<unsigned int> types(std::size_t(PQnparams(m_description.get())));
    for (std::size_t i = 0; i < types.size(); ++i)
        types[i] = PQparamtype(m_description.get(), int(i));
    const auto typed = [](const pg_result*, std::vector<unsigned int>&) { return false; };
    const pg::Prepared prepared = pg::Prepare(m_engine, conn, branch, ValueKey(), types, typed, m_context);
    if (!prepared.name.isEmpty())
        m_firstBranch = prepared.description;
    return m_firstBranch.get();
}

QString PgStatement::ColumnDeclaredType(int column) const
{
    const auto [r, at] = SourceColumn(column);
    return r ? m_engine.SourceOf(PQftable(r, at), PQftablecol(r, at)).declared : QString();
}

ColumnOrigin PgStatement::Origin(int column) const
{
    const auto [r, at] = SourceColumn(column);
    return r ? m_engine.SourceOf(PQftable(r, at), PQftablecol(r, at)).origin : ColumnOrigin();
}

} // namespace kyx::db
