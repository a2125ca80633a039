#pragma once
// The simulated host's accounting side: it keeps the last accounting table each company sent under its tag
// (in the host's state, so that a restarted host still holds it), hands it back on a restore, and makes the
// day's posting documents from the registrations it accepted that day. The documents are the simulator's own
// making, not a real DMS format: each says so in a comment on its second line.
#include "SimState.h"
#include "platform/vantrel/HostMessage.h"

#include <functional>

namespace hostsim
{

class SimAccounting
{
public:
    explicit SimAccounting(SimState& state, std::function<void(const QString&)> log = {})
        : m_state(state), m_log(std::move(log))
    {
    }

    // ACCTSEND, ACCTGET or GENPOST.
    kyx::HostMessage handle(const kyx::HostMessage& request);

    // The six documents (user validation, header, detail, host document, removal, error list) for a company
    // and day "yyyymmdd"; empty texts where the DMS has none.
    QList<QByteArray> documents(const QString& company, const QString& date, const QString& dms) const;

private:
    kyx::HostMessage send(const kyx::HostMessage& request);
    kyx::HostMessage get(const kyx::HostMessage& request) const;
    kyx::HostMessage generate(const kyx::HostMessage& request) const;
    // A value of the first row of a stored table (column from 1); empty when none.
    QString tableValue(const QString& company, const QString& tag, int column) const;

    SimState& m_state;
    std::function<void(const QString&)> m_log;
};

} // namespace hostsim
