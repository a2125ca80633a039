#pragma once
// The simulated dealer system behind the direct deal import: deal lines of the simulator's own making for the
// requested deal or stock numbers. A number starting with "X" is not found (an exception line), one starting
// with "L" is a lease deal, any other a retail deal. Every deal line says that it is simulated (Source=...).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace hostsim
{

struct DuqAnswer {
    QByteArray resultList; // RESULTLIST.TXT: one deal line per found deal
    QByteArray exceptions; // DUQMESSAGE.TXT: one line per deal not found
};

DuqAnswer SimulatedDealImport(const QString& numbers);

// One deal line (exposed for the tests of the simulator).
QString SimulatedDealLine(const QString& number);

} // namespace hostsim
