#pragma once
// Saving a deal as a named template. A template pre-fills every new deal made from it, so it keeps only the
// values that recur from deal to deal: the deal type and plate choices, vehicle classes, the usual insurer
// and lienholders, the standing fees. The customer's identity (names, addresses, birth dates, id numbers,
// licence states), the vehicle's own numbers, the status, control number and host replies never go into it.
#include <QString>
#include <QStringList>
#include <functional>

namespace kyx::db
{
class Dataset;
}

// The columns a template takes from a deal.
const QStringList& RegtTemplateColumns();

enum class TTemplateSave { Saved, Overwritten, Declined, Refused, NoName };

inline const QString kTemplateActiveDeal = QStringLiteral("Active deal cannot be saved as a Template");
inline const QString kTemplateExists = QStringLiteral("Template exists in the table. Do you wish to override?");

struct TTemplateSaveHooks {
    // "Template exists ...": true to overwrite.
    std::function<bool()> ConfirmOverwrite;
    // The id of a new template row.
    std::function<int()> NextId;
};

// Saves the current row of regt into the templates table (open, all rows) under the upper-cased name. An
// amendment ("MA") is refused; an empty name saves nothing.
TTemplateSave SaveRegtTemplate(kyx::db::Dataset& regt, kyx::db::Dataset& templates, const QString& name,
                               const TTemplateSaveHooks& hooks);
