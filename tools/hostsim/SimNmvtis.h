#pragma once
// The simulated NMVTIS report service (see README.md, "NMVTIS"): a valid VIN gets a one-page PDF of the
// simulator's own, marked as simulated so that it can never pass for title history; the control modes "d009"
// (the report is not ready: the next request, the reprint, gets it) and "consent" (the dealer must give
// consent first: a consent page address) answer the next request otherwise.
#include <QJsonObject>
#include <QString>

namespace hostsim
{

// The simulated report for a VIN.
QByteArray nmvtisReport(const QString& vin);

// The answer fields for a request with this VIN under the control mode (empty: none); *files receives the
// report file when there is one. pageBase: the address the consent page lives under.
QJsonObject nmvtisAnswer(const QString& vin, const QString& cmf, const QString& mode, const QString& pageBase,
                         QJsonObject* files);

} // namespace hostsim
