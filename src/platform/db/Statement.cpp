/*
 * Borrows a prepared statement from the session for one use: the constructors acquire it, and the
 * destructor hands it back.
 */
#include "platform/db/Statement.h"

#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteEngine.h"

namespace kyx::db
{

Statement::Statement(Session& session, const QString& sql, const QString& context)
    : m_session(session), m_sql(sql), m_context(context)
{
    m_entry = m_session.Acquire(m_sql, m_stmt, m_owned, m_context, nullptr);
    if (const auto* sqlite = dynamic_cast<const SqliteStatement*>(m_stmt))
        m_sqlite = sqlite->Handle();
}

Statement::Statement(Session& session, const QString& sql, const QString& context, Session::StatementHint& hint)
    : m_session(session), m_sql(sql), m_context(context)
{
    m_entry = m_session.Acquire(m_sql, m_stmt, m_owned, m_context, &hint);
    if (const auto* sqlite = dynamic_cast<const SqliteStatement*>(m_stmt))
        m_sqlite = sqlite->Handle();
}

Statement::~Statement()
{
    // The cache entry is null for a statement owned for this use. Members are destroyed after this
    // body, so m_owned still exists during Release.
    if (m_stmt)
        m_session.Release(static_cast<Session::CachedStatement*>(m_entry), m_stmt);
}

void Statement::BindAll(const QList<QVariant>& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        Bind(int(i + 1), values[i]);
}

int Statement::Exec()
{
    // Any rows are discarded; the change count is read only once the statement has finished.
    while (Step()) {
    }
    return m_stmt->Changes();
}

} // namespace kyx::db
