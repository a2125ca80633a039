#pragma once
// The monthly billing detail the simulated host keeps for every company: a small one-page PDF of its own,
// plainly labelled as coming from the simulator, so nobody takes it for a real bill.
#include <QByteArray>
#include <QString>

namespace hostsim
{

// The PDF for a company and month (year 4 digits, month 1 to 12).
QByteArray BillingPdf(const QString& cmf, int year, int month);

} // namespace hostsim
