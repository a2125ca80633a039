// A statement's result: its columns (described by the server before it runs), their names and origins, and the
// values of the current row.
#include "platform/db/pg/PgStatement.h"

#include "platform/db/DbError.h"
#include "platform/db/pg/PgCompound.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/pg/PgPipeline.h"
#include "platform/db/pg/PgTypeIds.h"

#include <QRegularExpression>
#include <libpq-fe.h>

#include <algorithm>
#include <cstring>

namespace kyx::db
{

namespace
{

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
    case pg::kBool:
        writer.Integer(text.startsWith('t') ? 1 : 0);
        return true;
    case pg::kInt2:
    case pg::kInt4:
    case pg::kInt8:
    case pg::kOid:
        writer.Integer(text.toLongLong());
        return true;
    case pg::kNumeric: { // a whole number stays an integer
        bool whole = false;
        const qlonglong integer = text.toLongLong(&whole);
        whole ? writer.Integer(integer) : writer.Real(text.toDouble());
        return true;
    }
    case pg::kFloat4:
    case pg::kFloat8:
        writer.Real(text.toDouble());
        return true;
    default:
        return false;
    }
}

} // namespace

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
    case pg::kBool:
        return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
    case pg::kInt2:
    case pg::kInt4:
    case pg::kInt8:
    case pg::kOid:
        return QVariant(qlonglong(QByteArray(text).toLongLong()));
    case pg::kNumeric: {
        // A whole number (the server's sum of integers) stays an integer, as the embedded engine gives it.
        bool whole = false;
        const qlonglong integer = QByteArray(text).toLongLong(&whole);
        if (whole)
            return QVariant(integer);
        return QVariant(QByteArray(text).toDouble());
    }
    case pg::kFloat4:
    case pg::kFloat8:
        return QVariant(QByteArray(text).toDouble());
    case pg::kBytea: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(value);
    }
    case pg::kTimestamp: // stored values of date-times are "yyyy-MM-ddTHH:mm:ss"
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
    if (type == pg::kBytea || !IsAscii(text, length))
        writer.Value(ResultValue(column));
    else if (type == pg::kTimestamp)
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
