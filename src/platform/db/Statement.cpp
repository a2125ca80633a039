#include "platform/db/Statement.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace kyx::db
{
namespace
{

// "NOT NULL constraint failed: Regt.Control" -> "Control"
QString ColumnOfConstraint(const QString& message)
{
    static const QRegularExpression pattern(QStringLiteral(R"(failed: (?:[^.,\s]+\.)?([^,\s]+))"));
    const auto m = pattern.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString Prefixed(const QString& context, const QString& message)
{
    return context.isEmpty() ? message : context + QStringLiteral(": ") + message;
}

} // namespace

void ThrowSqliteError(Session& session, int resultCode, const QString& context)
{
    sqlite3* handle = session.Handle();
    const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("no connection");
    const int extended = handle ? sqlite3_extended_errcode(handle) : resultCode;
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw LockError(Prefixed(context.isEmpty() ? QStringLiteral("The database") : context,
                                 QStringLiteral("locked by another workstation; gave up after waiting %1 ms (%2)")
                                     .arg(session.BusyTimeout())
                                     .arg(message)),
                        context);
    case SQLITE_CONSTRAINT:
        if (extended == SQLITE_CONSTRAINT_NOTNULL) {
            const QString field = ColumnOfConstraint(message);
            throw RequiredFieldError(Prefixed(context, QStringLiteral("Field '%1' must have a value").arg(field)),
                                     context, field);
        }
        throw KeyViolationError(Prefixed(context, QStringLiteral("Key violation (%1)").arg(message)), context,
                                ColumnOfConstraint(message));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw CorruptDatabaseError(Prefixed(context, QStringLiteral("the database is damaged (%1)").arg(message)),
                                   context);
    default:
        break;
    }
    if (message.startsWith(QLatin1String("no such table"))) {
        const QString table = message.section(QLatin1Char(':'), 1).trimmed();
        throw MissingTableError(Prefixed(context, QStringLiteral("Table %1 does not exist").arg(table)),
                                context.isEmpty() ? table : context);
    }
    if (message.startsWith(QLatin1String("no such column"))) {
        const QString field = message.section(QLatin1Char(':'), 1).trimmed();
        throw MissingFieldError(Prefixed(context, QStringLiteral("Field '%1' not found").arg(field)), context, field);
    }
    throw DbError(DbError::Kind::General, Prefixed(context, message), context);
}

Statement::Statement(Session& session, const QString& sql, const QString& context)
    : m_session(session), m_sql(sql), m_context(context)
{
    m_entry = m_session.Acquire(m_sql, m_stmt, m_context);
}

Statement::~Statement()
{
    if (m_stmt)
        m_session.Release(static_cast<Session::CachedStatement*>(m_entry), m_stmt);
}

void Statement::Bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        ThrowSqliteError(m_session, rc, m_context);
}

void Statement::BindAll(const QList<QVariant>& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        Bind(int(i + 1), values[i]);
}

int Statement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

bool Statement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    ThrowSqliteError(m_session, rc, m_context);
}

int Statement::Exec()
{
    while (Step()) {
    }
    return sqlite3_changes(m_session.Handle());
}

void Statement::Reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::ColumnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Statement::Column(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                          sqlite3_column_bytes(m_stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default:
        return {};
    }
}

qint64 Statement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::ColumnIsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

} // namespace kyx::db
