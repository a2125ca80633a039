#include "platform/db/pg/PgStatement.h"

#include "platform/db/DbError.h"
#include "platform/db/pg/PgCursor.h"
#include "platform/db/pg/PgEngine.h"

#include <QRegularExpression>
#include <libpq-fe.h>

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

void Quietly(pg_conn* conn, const char* sql)
{
    PQclear(PQexec(conn, sql));
}

} // namespace

PgStatement::PgStatement(PgEngine& engine, const QString& sql, const QString& context)
    : m_engine(engine), m_sql(sql), m_utf8(sql.toUtf8()), m_context(context)
{
    m_parameterCount = HighestPlaceholder(sql);
    m_types.assign(std::size_t(m_parameterCount), 0);
    ClearBindings();
}

PgStatement::~PgStatement()
{
    Reset();
    PQclear(m_description);
    PQclear(m_describeFailure);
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
    switch (value.typeId()) {
    case QMetaType::Bool:
        m_values[i] = value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
        m_valueTypes[i] = kBool;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        m_values[i] = QByteArray::number(value.toDouble(), 'g', 17);
        m_valueTypes[i] = kFloat8;
        break;
    case QMetaType::QByteArray:
        m_values[i] = value.toByteArray();
        m_binary[i] = 1;
        m_valueTypes[i] = kBytea;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        m_values[i] = value.toString().toUtf8();
        m_valueTypes[i] = kInt8;
        break;
    default:
        m_values[i] = value.toString().toUtf8();
    }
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
    // Inside a transaction a failed statement takes back only itself, as on the embedded files (the server would
    // otherwise refuse every further statement of the transaction).
    const bool guarded = PQtransactionStatus(conn) == PQTRANS_INTRANS && !ControlsTransaction(m_utf8);
    if (guarded)
        Quietly(conn, "SAVEPOINT kyx_statement");
    pg_result* result = PQexecParams(conn, m_utf8.constData(), m_parameterCount, types.data(), values.data(),
                                     lengths.data(), m_binary.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    if (guarded)
        Quietly(conn, (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
                          ? "RELEASE SAVEPOINT kyx_statement"
                          : "ROLLBACK TO SAVEPOINT kyx_statement; RELEASE SAVEPOINT kyx_statement");
    return result;
}

bool PgStatement::TypeUntypedParameter(const pg_result* failed, std::vector<unsigned int>& types) const
{
    const QByteArray state(PQresultErrorField(failed, PG_DIAG_SQLSTATE));
    if (state != "42P18" && state != "42P08") // indeterminate or ambiguous
        return false;
    static const QRegularExpression parameter(QStringLiteral(R"(data type of parameter \$(\d+))"));
    const auto match = parameter.match(QString::fromUtf8(PQresultErrorField(failed, PG_DIAG_MESSAGE_PRIMARY)));
    const int index = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (index < 1 || index > m_parameterCount || types[std::size_t(index - 1)] != 0)
        return false;
    types[std::size_t(index - 1)] = m_valueTypes[std::size_t(index - 1)];
    return true;
}

void PgStatement::Run()
{
    pg_conn* conn = m_engine.m_conn;
    if (!conn)
        ThrowInvalidOperation(QStringLiteral("No database is open"), m_context);
    if (ReadByPages(conn))
        return;
    PgCursor::SettleFor(m_engine, conn, m_utf8, ControlsTransaction(m_utf8));
    m_result = Execute();
    while (PQresultStatus(m_result) == PGRES_FATAL_ERROR && TypeUntypedParameter(m_result, m_types)) {
        PQclear(m_result);
        m_result = Execute();
    }
    const ExecStatusType status = PQresultStatus(m_result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PGresult* failed = m_result;
        m_result = nullptr;
        try {
            ThrowPgError(m_engine, conn, failed, m_context);
        } catch (...) {
            PQclear(failed);
            throw;
        }
    }
    m_changes = QByteArray(PQcmdTuples(m_result)).toInt();
    m_engine.CountChanges(m_changes);
    m_row = -1;
}

// A statement that reads is declared as a cursor and read a page at a time (see PgCursor.h); in a transaction
// that failed, it runs as it is, so that the server reports why.
bool PgStatement::ReadByPages(pg_conn* conn)
{
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    if (!PgCursor::Reads(m_utf8) || (status != PQTRANS_IDLE && status != PQTRANS_INTRANS))
        return false;
    if (!m_description)
        m_description = PgCursor::Describe(m_engine, conn, m_utf8, m_context);
    if (!m_description || PQresultStatus(m_description) != PGRES_COMMAND_OK ||
        PQnparams(m_description) != m_parameterCount)
        return false; // the server refuses it: it runs as it is and says why
    std::vector<const char*> values;
    std::vector<int> lengths;
    ValueArrays(values, lengths);
    std::vector<Oid> declared(m_values.size(), 0);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        declared[i] = m_binary[i] ? Oid(kBytea) : PQparamtype(m_description, int(i));
    auto cursor = std::make_unique<PgCursor>(m_engine, conn, m_context);
    m_result = cursor->Open(m_utf8, m_parameterCount, declared.data(), values.data(), lengths.data(),
                            m_binary.data());
    m_cursor = std::move(cursor);
    m_changes = 0;
    m_row = -1;
    return true;
}

bool PgStatement::Step()
{
    if (!m_result)
        Run();
    while (m_row + 1 >= PQntuples(m_result)) {
        pg_result* next = m_cursor ? m_cursor->Next() : nullptr;
        if (!next) {
            m_row = PQntuples(m_result);
            return false;
        }
        PQclear(m_result);
        m_result = next;
        m_row = -1;
    }
    ++m_row;
    return true;
}

void PgStatement::Reset()
{
    if (m_cursor) {
        m_cursor->Close(m_engine.m_conn);
        m_cursor.reset();
    }
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
}

const pg_result* PgStatement::Description() const
{
    if (m_result)
        return m_result;
    pg_conn* conn = m_engine.m_conn;
    if (m_description || !conn)
        return m_description;
    // Described as an unnamed prepared statement: nothing runs (a failure takes back only itself).
    const bool guarded = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (guarded)
        Quietly(conn, "SAVEPOINT kyx_describe");
    // Typed for the description only: the values bound later tell the types the statement runs with.
    std::vector<unsigned int> types = m_types;
    PGresult* prepared = nullptr;
    do {
        PQclear(prepared);
        prepared = PQprepare(conn, "", m_utf8.constData(), m_parameterCount, reinterpret_cast<const Oid*>(types.data()));
    } while (PQresultStatus(prepared) == PGRES_FATAL_ERROR && TypeUntypedParameter(prepared, types));
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(std::exchange(m_describeFailure, ok ? nullptr : prepared)); // why, for ColumnCount to tell
    if (ok)
        PQclear(prepared);
    // Described before the savepoint is let go: any plain statement, the release too, drops the unnamed
    // prepared statement, and describing it then fails and aborts the transaction around it.
    PGresult* description = ok ? PQdescribePrepared(conn, "") : nullptr;
    if (description && PQresultStatus(description) != PGRES_COMMAND_OK) {
        PQclear(description);
        description = nullptr;
    }
    if (guarded)
        Quietly(conn, description ? "RELEASE SAVEPOINT kyx_describe"
                                  : "ROLLBACK TO SAVEPOINT kyx_describe; RELEASE SAVEPOINT kyx_describe");
    m_description = description;
    return m_description;
}

// A select list with "*" or "table.*" in it (not count(*), not a product).
static bool SelectsStar(const QString& sql)
{
    static const QRegularExpression star(
        QStringLiteral(R"((?:\bSELECT\s+(?:DISTINCT\s+|ALL\s+)?|,\s*)(?:(?:"[^"]*"|[\w$]+)\s*\.\s*)*\*)"),
        QRegularExpression::CaseInsensitiveOption);
    return star.match(sql).hasMatch();
}

bool PgStatement::IsStarRowId(const pg_result* r, int column) const
{
    const Oid table = PQftable(r, column);
    if (table == InvalidOid || PQftablecol(r, column) != 1 ||
        m_engine.SourceOf(table, 1).origin.Column != QLatin1String("rowid"))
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
        ThrowPgError(m_engine, m_engine.m_conn, m_describeFailure, m_context);
    return count;
}

QString PgStatement::ColumnName(int column) const
{
    const pg_result* r = Description();
    if (!r)
        return {};
    column = ResultColumn(column);
    const QString name = QString::fromUtf8(PQfname(r, column));
    // A table's column under its own name is named as it was declared, as the embedded files name it.
    if (PQftable(r, column) == InvalidOid)
        return name;
    const PgEngine::Source source = m_engine.SourceOf(PQftable(r, column), PQftablecol(r, column));
    return !source.declaredName.isEmpty() && source.origin.Column == name ? source.declaredName : name;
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
    case kFloat4:
    case kFloat8:
    case kNumeric:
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

QString PgStatement::ColumnDeclaredType(int column) const
{
    const pg_result* r = Description();
    column = ResultColumn(column);
    if (!r || PQftable(r, column) == InvalidOid)
        return {};
    return m_engine.SourceOf(PQftable(r, column), PQftablecol(r, column)).declared;
}

ColumnOrigin PgStatement::Origin(int column) const
{
    const pg_result* r = Description();
    column = ResultColumn(column);
    if (!r || PQftable(r, column) == InvalidOid)
        return {};
    return m_engine.SourceOf(PQftable(r, column), PQftablecol(r, column)).origin;
}

} // namespace kyx::db
