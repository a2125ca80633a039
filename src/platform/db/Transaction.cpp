/*
 * Each transaction notes how many levels its session had open before it, and by that depth refuses
 * to commit over an open inner level and rolls back whatever was opened since.
 */
#include "platform/db/Transaction.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"

namespace kyx::db
{

Transaction::Transaction(Session& session, const QString& context, Lock lock)
    : m_session(session), m_context(context), m_level(session.m_levels.size())
{
    m_session.BeginLevel(context, lock == Lock::UpFront);
}

Transaction::~Transaction()
{
    if (!m_done)
        Rollback();
}

void Transaction::Commit()
{
    if (m_done)
        ThrowInvalidOperation(QStringLiteral("The transaction has already ended"), m_context);
    if (m_session.m_levels.size() != m_level + 1)
        ThrowInvalidOperation(QStringLiteral("An inner transaction is still open"), m_context);
    m_done = true;
    m_session.CommitLevel(m_context);
}

void Transaction::Rollback()
{
    if (m_done)
        return;
    m_done = true;
    // Inner levels still open go first: with m_level 1 and three levels open, two are rolled back.
    while (m_session.m_levels.size() > m_level)
        m_session.RollbackLevel();
}

} // namespace kyx::db
