#pragma once
// A deal on its way to the host (sent, corrected, backed out) is worked on by one workstation at a time: two
// workstations sending the same deal would have the host process it twice. The lock is the installation's
// named lock of the deal (see platform/db/WorkstationLocks.h): on the server a second workstation is refused at
// once and told which workstation holds the deal, and a workstation that crashes gives the deal up with its
// connection. The embedded files serve one workstation: there the lock is always granted.
#include "platform/db/WorkstationLocks.h"

#include <QString>

namespace kyx::db
{
class Session;
}

class TDealLock
{
public:
    // The deal with this control number in the registration table of `database` (a registered name or folder).
    TDealLock(kyx::db::Session& session, const QString& database, const QString& control);

    // False when another workstation holds the deal: Refusal() then says so.
    bool TryAcquire() { return m_lock.TryAcquire(); }
    void Release() { m_lock.Release(); }
    bool Held() const { return m_lock.Held(); }
    QString Refusal() const;
    // The workstation that held the deal when TryAcquire was refused.
    QString Holder() const { return m_lock.Holder(); }
    // Can another workstation have changed the deal before this one took it (then its row is read again)?
    bool OthersWrite() const { return m_othersWrite; }

    // The same on every workstation of the installation: the company's schema and the control number.
    static QString LockName(const QString& schema, const QString& control);

private:
    QString m_control;
    bool m_othersWrite = false;
    kyx::db::WorkstationLock m_lock;
};
