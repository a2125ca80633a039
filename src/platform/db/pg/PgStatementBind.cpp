// A statement's bound values: as the server takes them, and their types.
#include "platform/db/pg/PgStatement.h"

#include "platform/db/DbError.h"
#include "platform/db/pg/PgTypeIds.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace kyx::db
{

namespace
{

// A value bound to a statement as the server takes it: its text (a byte array's own bytes, sent as binary), with
// the server type it is sent as.
QByteArray ServerText(const QVariant& value, unsigned int& type, int& binary)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        type = pg::kBool;
        return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        type = pg::kFloat8;
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        type = pg::kBytea;
        binary = 1;
        return value.toByteArray();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        type = pg::kInt8;
        return value.toString().toUtf8();
    default:
        return value.toString().toUtf8();
    }
}

} // namespace

void PgStatement::Bind(int index, const QVariant& value)
{
    if (index < 1 || index > m_parameterCount)
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("%1: no parameter %2 in %3").arg(m_context).arg(index).arg(m_sql), m_context);
    const std::size_t i = std::size_t(index - 1);
    m_isNull[i] = value.isNull() || !value.isValid();
    m_binary[i] = 0;
    m_valueTypes[i] = pg::kText;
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
    m_valueTypes.assign(std::size_t(m_parameterCount), pg::kText);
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

// The types of the bound values, which tell statements of the same text apart on the server.
QByteArray PgStatement::ValueKey() const
{
    QByteArray key;
    for (std::size_t i = 0; i < m_valueTypes.size(); ++i)
        key += QByteArray::number(m_binary[i] ? unsigned(pg::kBytea) : m_valueTypes[i]) + ',';
    return key;
}

} // namespace kyx::db
