#pragma once
// The simulated Jof deal service's check of a sent deal (see README.md, "Jof deal service"): the deal record
// must be one JSON object whose keys are the service's and whose values are all texts, with a VIN, dates as
// "YYYY-MM-DD" and the price as a plain number. A record that passes gets a deal page address; one that does not
// gets the reason, never an address.
#include <QJsonObject>
#include <QString>

namespace hostsim
{

// The answer fields to a deal record; pageBase: the address the deal pages live under.
QJsonObject jofDealAnswer(const QString& record, const QString& pageBase);

} // namespace hostsim
