/*
 * Builds dataset errors, giving std::runtime_error the message as UTF-8 for what() and keeping the
 * QString with the kind, table and field.
 */
#include "platform/db/DbError.h"

namespace kyx::db
{

DbError::DbError(Kind kind, const QString& message, const QString& table, const QString& field)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_table(table), m_field(field)
{
}

void ThrowInvalidOperation(const QString& message, const QString& table)
{
    throw DbError(DbError::Kind::InvalidOperation, message, table);
}

} // namespace kyx::db
