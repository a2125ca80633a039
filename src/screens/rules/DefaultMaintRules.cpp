#include "screens/rules/DefaultMaintRules.h"

#include "framework/cKyxTypes.h"
#include "processing/codec/RecordFields.h"
#include "screens/rules/SavedNames.h"

const TTemplatePick* TemplatePickOf(const QString& listName)
{
    using T = TTemplateCopy;
    static const TTemplatePick picks[] = {
        {"cbOwner1LName", TMaintType::mtOwner, "", T::OwnerToOwner},
        {"cbLien1FIN", TMaintType::mtLienFIN, "", T::LienToLien1},
        {"cbLien1Name", TMaintType::mtLien, "", T::LienToLien1},
        {"cbLien2FIN", TMaintType::mtLienFIN, "", T::LienToLien2},
        {"cbLien2Name", TMaintType::mtLien, "", T::LienToLien2},
        {"cbVehInsName", TMaintType::mtInsurance, "Name", T::InsToIns},
        {"cbVehInsCode", TMaintType::mtInsurance, "Code", T::InsToIns},
        // The Registration page's insurer is the same insurer: its lists copy the same columns.
        {"cbRenInsCoName", TMaintType::mtInsurance, "Name", T::InsToIns},
        {"cbRenInsCode", TMaintType::mtInsurance, "Code", T::InsToIns},
        {"cbSalesTaxExemptCode", TMaintType::mtCustom, "Description", T::FeeExemptCode},
    };
    for (const TTemplatePick& p : picks)
        if (listName == QLatin1String(p.Name))
            return &p;
    return nullptr;
}

QStringList TemplateCopyMap(TTemplateCopy copy, const TFieldCopyLists& lists)
{
    switch (copy) {
    case TTemplateCopy::OwnerToOwner:
        return lists.ownerToOwner;
    case TTemplateCopy::LienToLien1:
        return lists.lienToLien1;
    case TTemplateCopy::LienToLien2:
        return lists.lienToLien2;
    case TTemplateCopy::InsToIns:
        return lists.insToIns;
    case TTemplateCopy::FeeExemptCode:
        return {QStringLiteral("Code=Tax")};
    }
    return {};
}

void CopyPickedRow(TTemplateCopy copy, const TFieldCopyLists& lists,
                   const std::function<std::optional<QVariant>(const QString&)>& source,
                   const std::function<bool(const QString&, const QVariant&)>& put,
                   const std::function<void(const QString&)>& tell)
{
    ApplyCopyMap(TemplateCopyMap(copy, lists), source, put, tell);
}

QStringList TemplateLoanerChanged(kyx::IRecordFields& row, bool checked, const TLoanerOwner& company)
{
    QStringList changed = LoanerChanged(row, checked, company);
    if (!checked) {
        // A template also forgets who the owner was: the owner's type and the number of owners.
        for (const QString& column : {QStringLiteral("Own1Type"), QStringLiteral("OwnNames")}) {
            row.setEditText(column, QString());
            changed << column;
        }
    }
    return changed;
}

const QList<TTemplateDealType>& TemplateDealTypes()
{
    static const QList<TTemplateDealType> types{
        {"Title && Registration", "TR"}, {"Title Only", "TO"}, {"Registration Only", "RO"}};
    return types;
}

bool NewTemplateDone(kyx::IRecordFields& row, const QString& dealType)
{
    for (const TTemplateDealType& t : TemplateDealTypes()) {
        if (dealType == QLatin1String(t.Code)) {
            row.setEditText(QStringLiteral("PlateTagCode"), QString());
            row.setEditText(QStringLiteral("VehColor"), dealType);
            return true;
        }
    }
    return false;
}

bool TemplateCanSave(const QString& name, bool editing)
{
    return editing && !name.trimmed().isEmpty();
}
