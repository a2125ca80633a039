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
    if (!session.GetEngine().HasNamedLocks())
        return;
    // Without a database the statements find the table in whichever schema has it: one lock for all of them.
    const QString schema = database.isEmpty() ? QString() : session.Schema(session.ResolveDatabase(database));
    LockDrawInSchema(session, schema, table);
}

WorkstationLock::WorkstationLock(Session& session, QString name) : m_session(session), m_name(std::move(name)) {}

WorkstationLock::~WorkstationLock()
{
    Release();
}

QString WorkstationLock::ThisWorkstation()
{
    return QStringLiteral("%1 (process %2)").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid());
}

bool WorkstationLock::TryAcquire()
{
    if (m_held)
        return true;
    m_holder.clear();
    Engine& engine = m_session.GetEngine();
    if (!engine.HasNamedLocks()) {
        m_held = true;
        return true;
    }
    AnnounceWorkstation();
    m_held = engine.TryNamedLock(m_name);
    if (!m_held)
        m_holder = AskHolder();
    return m_held;
}

void WorkstationLock::Release()
{
    if (!m_held)
        return;
    m_held = false;
    Engine& engine = m_session.GetEngine();
    if (!engine.HasNamedLocks())
        return;
    try {
        engine.ReleaseNamedLock(m_name);
    } catch (const DbError&) {
        // The connection is gone, and the server gave the lock up with it.
    }
}

// The server shows every connection's application name to the others: it names the holder of a lock.
void WorkstationLock::AnnounceWorkstation()
{
    if (!OnServer(m_session))
        return;
    Statement set(m_session, QStringLiteral("SELECT set_config('application_name', ?1, false)"), m_name);
    set.Bind(1, QStringLiteral("kyx ") + ThisWorkstation());
    set.Step();
}

QString WorkstationLock::AskHolder()
{
    const QString unknown = QStringLiteral("another workstation");
    if (!OnServer(m_session))
        return unknown;
    // A key of 64 bits shows in the server's lock list as its two halves.
    const quint64 key = quint64(PgEngine::LockKey(m_name));
    Statement holder(m_session,
                     QStringLiteral("SELECT a.application_name FROM pg_catalog.pg_locks l JOIN "
                                    "pg_catalog.pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' "
                                    "AND l.granted AND l.objsubid = 1 AND CAST(l.classid AS bigint) = %1 "
                                    "AND CAST(l.objid AS bigint) = %2 AND a.pid <> pg_backend_pid()")
                         .arg(key >> 32)
                         .arg(key & 0xffffffffu),
                     m_name);
    if (!holder.Step())
        return unknown;
    QString name = holder.Column(0).toString();
    if (name.startsWith(QStringLiteral("kyx ")))
        name = name.mid(4);
    return name.isEmpty() || name == QStringLiteral("kyx") ? unknown : name;
}

} // namespace kyx::db
