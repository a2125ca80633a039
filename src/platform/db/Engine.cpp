/*
 * Tells whether a session runs on Postgres and supplies the Engine versions of the named lock
 * calls, which all refuse. They throw an InvalidOperation error instead of returning false, so a
 * caller cannot mistake an engine without such locks for a lock that is merely taken.
 */
#include "platform/db/Engine.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"

namespace kyx::db
{

bool OnServer(Session& session)
{
    return session.GetEngine().EngineKind() == Engine::Kind::Postgres;
}

bool Engine::TryNamedLock(const QString& name)
{
    ThrowInvalidOperation(QStringLiteral("The embedded database files have no named lock %1").arg(name));
}

void Engine::ReleaseNamedLock(const QString& name)
{
    ThrowInvalidOperation(QStringLiteral("The embedded database files have no named lock %1").arg(name));
}

bool Engine::TryNamedLockShared(const QString& name)
{
    ThrowInvalidOperation(QStringLiteral("The embedded database files have no named lock %1").arg(name));
}

void Engine::ReleaseNamedLockShared(const QString& name)
{
    ThrowInvalidOperation(QStringLiteral("The embedded database files have no named lock %1").arg(name));
}

bool Engine::HoldsNamedLock(const QString& name, bool)
{
    ThrowInvalidOperation(QStringLiteral("The embedded database files have no named lock %1").arg(name));
}

// The context goes into the error's table argument, so table() on the caught error returns it.
void Engine::NamedLockForTransaction(const QString& name, const QString& context)
{
    ThrowInvalidOperation(QStringLiteral("The embedded database files have no named lock %1").arg(name), context);
}

} // namespace kyx::db
