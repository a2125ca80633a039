/*
 * Both kinds of lock rest on the engine's named locks; where the engine has none, a draw lock does
 * nothing and a workstation lock is granted without asking. A draw lock is keyed by schema and
 * table and is left to the transaction's end. A workstation lock keeps its state in m_held, which
 * decides whether a release is sent. Locks on one claim session share its connection, so each
 * takes the session's mutex before it talks to the server.
 */
#include "platform/db/WorkstationLocks.h"

#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/pg/PgEngine.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace kyx::db
{

QString DrawLockName(const QString& schema, const QString& table)
{
    // The table however it is written: ":DATA:\"Owner.db\"", "Owner", "owner.DB".
    const QString bare = QString(table).remove(QLatin1Char('"'));
    // Lower case makes "Owner" and "owner" ask for the same lock; with an empty schema the name is
    // "draw .owner".
    return QStringLiteral("draw %1.%2").arg(schema.toLower(), ParseTableName(bare).Name.toLower());
}

void LockDrawInSchema(Session& session, const QString& schema, const QString& table)
{
    Engine& engine = session.GetEngine();
    if (!engine.HasNamedLocks())
        return; // the transaction's write lock serialises the draws already
    // Outside a transaction the lock would end with its own statement and serialise nothing.
    if (!session.InTransaction())
        ThrowInvalidOperation(QStringLiteral("A number is drawn outside a transaction"), table);
    engine.NamedLockForTransaction(DrawLockName(schema, table), table);
}

void LockDraw(Session& session, const QString& database, const QString& table)
{
    // Tested here as well as in LockDrawInSchema, so that no database is resolved when there is
    // nothing to lock.
    if (!session.GetEngine().HasNamedLocks())
        return;
    // Without a database the statements find the table in whichever schema has it: one lock for all of them.
    const QString schema = database.isEmpty() ? QString() : session.Schema(session.ResolveDatabase(database));
    LockDrawInSchema(session, schema, table);
}

ClaimSession::ClaimSession(const Session& data) : m_session(data.Twin()) {}

ClaimSession::~ClaimSession() = default;

void ClaimSession::Close()
{
    // Waits for a claim call under way in another thread. The locks are not told: Held() stays
    // true until StillHeld asks or Release clears it.
    const std::lock_guard<std::mutex> guard(m_guard);
    m_session->GetEngine().Disconnect();
}

WorkstationLock::WorkstationLock(Session& session, QString name) : m_session(session), m_name(std::move(name)) {}

WorkstationLock::WorkstationLock(ClaimSession& claims, QString name, Mode mode)
    : m_session(claims.Locks()), m_guard(&claims.Guard()), m_mode(mode), m_name(std::move(name))
{
}

WorkstationLock::~WorkstationLock()
{
    Release();
}

QString WorkstationLock::ThisWorkstation()
{
    return QStringLiteral("%1 (process %2)").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid());
}

std::unique_lock<std::mutex> WorkstationLock::Guarded()
{
    // Without a claim session the returned lock owns no mutex, so callers hold the result the same
    // way in both cases.
    return m_guard != nullptr ? std::unique_lock<std::mutex>(*m_guard) : std::unique_lock<std::mutex>();
}

bool WorkstationLock::TryAcquire()
{
    // A repeated call does not ask the server again; only StillHeld notices a lock lost meanwhile.
    if (m_held)
        return true;
    m_holder.clear();
    Engine& engine = m_session.GetEngine();
    if (!engine.HasNamedLocks()) {
        m_held = true;
        return true;
    }
    const auto guard = Guarded();
    engine.ConnectForLocks();
    // Comes before the attempt, so the name can be read as soon as the lock is held.
    AnnounceWorkstation();
    m_held = m_mode == Mode::Shared ? engine.TryNamedLockShared(m_name) : engine.TryNamedLock(m_name);
    // Still under the mutex, which is not recursive: AskHolder and AskHolders must not call
    // Guarded() themselves.
    if (!m_held)
        m_holder = AskHolder();
    return m_held;
}

void WorkstationLock::Release()
{
    if (!m_held)
        return;
    // Cleared before the server is asked, so a failed release is not tried again by the
    // destructor.
    m_held = false;
    Engine& engine = m_session.GetEngine();
    if (!engine.HasNamedLocks())
        return;
    const auto guard = Guarded();
    try {
        if (m_mode == Mode::Shared)
            engine.ReleaseNamedLockShared(m_name);
        else
            engine.ReleaseNamedLock(m_name);
    } catch (const DbError&) {
        // The connection is gone, and the server gave the lock up with it.
    }
}

bool WorkstationLock::StillHeld()
{
    if (!m_held)
        return false;
    Engine& engine = m_session.GetEngine();
    if (!engine.HasNamedLocks())
        return true;
    const auto guard = Guarded();
    // A lost lock is remembered, so a later Release sends nothing and TryAcquire asks for it anew.
    m_held = engine.HoldsNamedLock(m_name, m_mode == Mode::Shared);
    return m_held;
}

QStringList WorkstationLock::Holders()
{
    if (!m_session.GetEngine().HasNamedLocks())
        return {};
    const auto guard = Guarded();
    m_session.GetEngine().ConnectForLocks();
    return AskHolders(-1);
}

// The server shows every connection's application name to the others: it names the holder of a lock.
void WorkstationLock::AnnounceWorkstation()
{
    if (!OnServer(m_session))
        return;
    // The last argument, false, sets the name for the whole connection rather than the current
    // transaction.
    Statement set(m_session, QStringLiteral("SELECT set_config('application_name', ?1, false)"), m_name);
    set.Bind(1, QStringLiteral("kyx ") + ThisWorkstation());
    set.Step();
}

QString WorkstationLock::AskHolder()
{
    const QStringList holders = AskHolders(1);
    // The list is also empty when the holder let go between the refusal and this question.
    return holders.isEmpty() ? QStringLiteral("another workstation") : holders.first();
}

QStringList WorkstationLock::AskHolders(int limit)
{
    if (!OnServer(m_session))
        return {};
    Statement holder(m_session,
                     QStringLiteral("SELECT a.application_name FROM pg_catalog.pg_locks l JOIN "
                                    "pg_catalog.pg_stat_activity a ON a.pid = l.pid WHERE %1 AND a.pid <> "
                                    "pg_backend_pid() ORDER BY a.pid")
                         .arg(PgEngine::HeldLockCondition(m_name, QStringLiteral("l"))),
                     m_name);
    QStringList names;
    // The limit counts distinct names and is tested before Step, so no row is fetched beyond it.
    while ((limit < 0 || names.size() < limit) && holder.Step()) {
        QString name = holder.Column(0).toString();
        // "kyx pc1 (process 12)" becomes "pc1 (process 12)"; a name without the prefix is passed
        // on as it stands.
        if (name.startsWith(QStringLiteral("kyx ")))
            name = name.mid(4);
        if (name.isEmpty() || name == QStringLiteral("kyx"))
            name = QStringLiteral("another workstation");
        // Several connections of one process carry the same name and are listed once; so are all
        // the unnamed ones together.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

} // namespace kyx::db
