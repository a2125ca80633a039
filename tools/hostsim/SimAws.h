#pragma once
// The simulated ADP web-suite peer: a stand-in for a dealer's ADP web suite on the loopback interface, not the
// real DMS and not its real reply format (see README.md, "ADP web-suite peer"). Requests and replies are XML
// documents ended by ETX (code 3); one connection carries many requests.
//   GetSet VehicleSales, Group g, Selection WITH ID = "<deal>" ||1: the group "SALES" holds every deal whose
//     number starts with a digit (a lease when it starts with "9": finance source = institute code); deal numbers
//     starting with "ERR" answer an error code, "SILENT" no answer at all, "JUNK" a long text that is no XML;
//     anything else is not found (a short reply with error code 0).
//   GetSet PRIVLIBFinanceInsurance 'DNA': the dealer's name and dealer number.
//   Get Customer 4*<custno> or 3*<code>: a customer or a finance company.
// A request whose product password is not the built-in one is refused with error code 401.
// Every request is appended to the log file: verb, object, group and selection, one line each.
#include "SimEtxPeer.h"

namespace hostsim
{

class SimAws : public SimEtxPeer
{
    Q_OBJECT
public:
    explicit SimAws(QObject* parent = nullptr) : SimEtxPeer(parent) {}

    // The answer to one request (without the ETX); empty: no answer.
    QByteArray answer(const QByteArray& request) const;

private:
    QByteArray reply(const QByteArray& request) override { return answer(request); }
};

} // namespace hostsim
