#pragma once
// The rules of the template screen: which of its lists open the pick list and how the picked row fills the
// template, the loaner owner of a template, and what the "New Template" dialog stores. A template is a partly
// filled deal (Defaults.db holds the registration columns), so these write its columns as the registration
// screen writes a deal's.
#include "framework/FieldCopyLists.h"
#include "screens/rules/MaintSelectQuery.h"
#include "screens/rules/RegtFieldRules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kyx
{
class IRecordFields;
}

// Where a picked row goes: through a copy map of the product INI, or the fee-exempt code into `Tax`.
enum class TTemplateCopy { OwnerToOwner, LienToLien1, LienToLien2, InsToIns, FeeExemptCode };

struct TTemplatePick {
    const char* Name; // the list on the template screen
    TMaintType Type;
    const char* Sort; // the pick list's sort column ("": the type's own)
    TTemplateCopy Copy;
};
// The pick list a list of the template screen opens instead of dropping down; nullptr for the others.
const TTemplatePick* TemplatePickOf(const QString& listName);

// The "source=target" lines of a copy: "OWNER TO OWNER", "LIEN TO LIEN1", "LIEN TO LIEN2" or "INS TO INS" of
// the product INI's lists, or the fee-exempt list's code into the template's `Tax`.
QStringList TemplateCopyMap(TTemplateCopy copy, const TFieldCopyLists& lists);

// Copies the picked row into the template by the copy's lines (see ApplyCopyMap: a column either side lacks
// skips its line and is told by source and target).
void CopyPickedRow(TTemplateCopy copy, const TFieldCopyLists& lists,
                   const std::function<std::optional<QVariant>(const QString&)>& source,
                   const std::function<bool(const QString&, const QVariant&)>& put,
                   const std::function<void(const QString&)>& tell);

// "Is Loaner" clicked by the clerk: checked, the owner becomes the company (not for a tag agent, which never
// owns the loaner: nothing changes); cleared, the owner, its address, type and number and the exemption are
// emptied. Returns the columns written.
QStringList TemplateLoanerChanged(kyx::IRecordFields& row, bool checked, const TLoanerOwner& company);

// The deal types of a new template, in the dialog's order.
struct TTemplateDealType {
    const char* Caption;
    const char* Code; // kept in VehColor
};
const QList<TTemplateDealType>& TemplateDealTypes();

// "&Done" of the new-template dialog on a row being edited: the transaction type is cleared and the deal type
// (one of TemplateDealTypes' codes) kept. False, with nothing written, for any other deal type.
bool NewTemplateDone(kyx::IRecordFields& row, const QString& dealType);

// Save is offered while the template is being edited and has a name.
bool TemplateCanSave(const QString& name, bool editing);
