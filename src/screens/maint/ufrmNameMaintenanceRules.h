#pragma once
// The rules of the owner, lienholder and insurance-company maintenance screens that need no window: the
// favourite mark over several rows, its colours and the enabling of its actions, the lienholder's private flag,
// and which salvage fields the owner screen shows for the company's type.
#include "framework/cKyxTypes.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class TCDV;

namespace kyx::db {
class Dataset;
}

namespace NameMaintenance {

// The column of the favourite mark and the value "Add" stores in it ("Remove" stores an empty text).
QString FavoriteField();
QString FavoriteMark();

// Stores `value` in the favourite mark of every row whose Id is among `keys` (each key once, rows no longer
// there skipped) as one unit of work: all rows are stored or none. A pending edit is posted first; the
// dataset's filter is off and its controls are quiet meanwhile, and the engine, when given, is switched off.
// All of that is put back afterwards, also when storing fails (the failure is passed on), and the current row
// stays current. A dataset without the column is left alone. Returns the number of rows stored.
int ChangeFavoriteStatus(kyx::db::Dataset& dataSet, const QStringList& keys, const QString& value,
                         TCDV* engine = nullptr);

// The keys (Id as text) of the given rows' ids, each once, in the order first seen.
QStringList UniqueKeys(const QStringList& ids);

// The owner and lienholder pick lists paint a favourite row's background in this colour.
QColor FavoriteBackground();
// The lienholder pick list writes an unselected favourite row's text in this colour.
QColor LienFavoriteText();

// The mark read as a Boolean, as the lienholder screen reads it: it begins with "T", "t", "Y" or "y".
bool MarkAsBoolean(const QString& mark);
// Background of a pick-list row from its mark: the favourite colour when it is exactly "Y".
std::optional<QColor> NameRowBackground(const QString& mark);
// Text colour of a lienholder row: green for a favourite (the mark read as a Boolean) that is not selected.
std::optional<QColor> LienRowText(const QString& mark, bool selected);

// Whether the current lienholder is a favourite (the mark read as a Boolean); false without the column or row.
bool IsLienFavorite(const kyx::db::Dataset& dataSet);
struct FavoriteActions {
    bool add = false;
    bool remove = false;
    bool operator==(const FavoriteActions&) const = default;
};
// Lienholders: "Add" only for a row that is no favourite, "Remove" only for one that is. No row: neither.
FavoriteActions LienFavoriteActions(const kyx::db::Dataset& dataSet);

// The lienholder's hidden record actions: Hide stores private False, Show True, Toggle the negation. The row
// is stored at once, with a pending edit of it; false when there is no row or column.
enum class PrivateChange { Hide, Show, Toggle };
bool ChangePrivate(kyx::db::Dataset& dataSet, PrivateChange change);

// The owner screen's salvage fields: the indicator for a salvage company, the dismantler number for a
// salvage company or a registration service.
struct SalvageFields {
    bool indicator = false;
    bool dismantler = false;
    bool operator==(const SalvageFields&) const = default;
};
SalvageFields OwnerSalvageFields(TCompanyType companyType);

} // namespace NameMaintenance
