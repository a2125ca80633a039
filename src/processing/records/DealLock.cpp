/*
 * Ties a control number to a named workstation lock, deriving the lock's name from schema and
 * number.
 */
#include "processing/records/DealLock.h"

#include "platform/db/Engine.h"
#include "platform/db/Session.h"

namespace
{

QString SchemaOf(kyx::db::Session& session, const QString& database)
{
    // An empty database name stands for the company database.
    return session.Schema(session.ResolveDatabase(database.isEmpty() ? kyx::db::Session::dbCompany : database));
}

} // namespace

TDealLock::TDealLock(kyx::db::Session& session, const QString& database, const QString& control)
    : m_control(control), m_othersWrite(session.GetEngine().HasNamedLocks()),
      m_lock(session, LockName(SchemaOf(session, database), control))
{
}

QString TDealLock::LockName(const QString& schema, const QString& control)
{
    // Case and outer blanks are evened out so equal deals share one lock: schema "Main" and
    // control " ab12 " give "deal main AB12".
    return QStringLiteral("deal %1 %2").arg(schema.toLower(), control.trimmed().toUpper());
}

QString TDealLock::Refusal() const
{
    return QStringLiteral("Control %1 is in use at %2; it was left alone. Try again when that workstation has "
                          "finished with it.")
        .arg(m_control, m_lock.Holder());
}
