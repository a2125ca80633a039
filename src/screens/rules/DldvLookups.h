#pragma once
// The look-ups of the verification and power-of-attorney windows: the state list of the lookup table and the
// cities of a ZIP code. Every value is a bound parameter.
#include <QList>
#include <QString>
#include <QStringList>

namespace kyx::db
{
class Session;
}

namespace dldv
{
// "code | description" of every distinct STATECODE row, sorted; withSpecial false leaves out "GV" and "XX".
QStringList StateItems(kyx::db::Session& session, bool withSpecial);
// The index of the item of the code in items; -1 when none has it.
int StateIndex(const QStringList& items, const QString& code);

struct TZipCity {
    QString city, state;
};
// The rows of the ZIP (five digits; anything else finds nothing).
QList<TZipCity> ZipCities(kyx::db::Session& session, const QString& zip);
// Five digits.
bool ValidZip(const QString& zip);
} // namespace dldv
