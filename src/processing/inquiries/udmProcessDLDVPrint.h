#pragma once
// A refused driver's-licence verification offered for printing: on "Print" the inquiry is copied to the
// archive, its DLDV report printed and then previewed, and the archived copy removed again. The copy stays in
// the archive when the printer did not print it, so that the refusal is not lost.
#include <QString>

class TdmProcess;
namespace kyx::db
{
class Dataset;
}

void OfferRefusedDLDVPrint(TdmProcess& process, kyx::db::Dataset& row, const QString& text);
