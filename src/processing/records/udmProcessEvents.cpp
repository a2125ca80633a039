// The events of the registration record: before post, calculated fields, list filter.
#include "Lib/ddv/uDMDDV.h"
#include "Lib/encryption/CDVEncBase.h"
#include "processing/records/udmProcess.h"
#include "platform/text/Clock.h"

#include <QDate>

using namespace kyx;

namespace
{

// Reads amounts of the named fields; false when one cannot be read as money.
bool sumOf(db::Dataset& d, std::initializer_list<const char*> names, Currency& total)
{
    try {
        total = Currency();
        for (const char* name : names)
            total += d.FieldByName(QString::fromLatin1(name))->AsCurrency();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void setOrClear(db::Dataset& d, const QString& name, bool ok, Currency value)
{
    db::Field* field = d.FindField(name);
    if (field == nullptr)
        return;
    if (ok)
        field->SetAsCurrency(value);
    else
        field->Clear();
}

} // namespace

void TdmProcess::EncipherOwnerFields(db::Dataset& DataSet) const
{
    const TCDVEncBase* encryptor = tblRegT->EncBase();
    for (const QString& name : AllFields()) {
        db::Field* field = DataSet.FindField(name);
        if (field == nullptr || field->IsNull())
            continue;
        const QString stored = field->AsString();
        if (stored.isEmpty())
            continue;
        // Cipher text carries its own mark: a value is never enciphered twice, and a plain value holding "="
        // is not taken for cipher text.
        if (encryptor != nullptr && encryptor->IsEncrypted(stored))
            continue;
        if (encryptor == nullptr)
            throw ECDVCipherError(QStringLiteral("The registration cannot be saved: no field encryptor is set up "
                                                 "for %1.")
                                      .arg(name)
                                      .toStdString());
        field->SetAsString(encryptor->EncryptString(stored).toString());
    }
}

void TdmProcess::tblRegtBeforePost(db::Dataset& DataSet)
{
    EncipherOwnerFields(DataSet);
    db::Field* id = DataSet.FieldByName(QStringLiteral("Id"));
    if (id->IsNull())
        id->SetAsInteger(NextReg());
    const QString status = DataSet.FieldByName(RegtStatusFldName)->AsString();
    db::Field* purchase = DataSet.FieldByName(QStringLiteral("NotaryDate"));
    if (DataSet.FieldByName(QStringLiteral("VehColor"))->AsString() == QLatin1String("RO") &&
        (status == IS_RENTRY.LetterString() || status == IS_RPEND.LetterString()))
        purchase->SetAsDate(kyx::Today());
    // Without a purchase date there is no tank date (rather than a date thirteen days after the zero date).
    db::Field* tank = DataSet.FieldByName(QStringLiteral("TankDate"));
    if (purchase->IsNull())
        tank->Clear();
    else
        tank->SetAsDate(purchase->AsDate().addDays(13));
    if (NameString)
        StoreNameDesc(DataSet, NameString(DataSet));
    DataSet.FieldByName(QStringLiteral("PlateTagCodeDesc"))
        ->SetAsString(GetTagCodeString(DataSet.FieldByName(PlateTagCodeFldName)->AsString()));
    // The host header's password is never kept with a deal.
    if (db::Field* password = DataSet.FindField(QStringLiteral("Password")); password && !password->IsNull())
        password->Clear();
    ddvRegT().ClearDisabledFields();
}

void TdmProcess::tblRegTCalcFields(db::Dataset& DataSet)
{
    Currency price, deductions, fees;
    const bool priceOk = sumOf(DataSet, {"Warranty"}, price) && sumOf(DataSet, {"DockTax", "TradeAmount"}, deductions);
    setOrClear(DataSet, QStringLiteral("cNetPrice"), priceOk, price - deductions);
    const bool feesOk = sumOf(DataSet, {"EFTAmount", "Fee3", "Fee4", "Fee5", "Fee6"}, fees);
    setOrClear(DataSet, QStringLiteral("cGrandTotal"), feesOk, fees);
}

void TdmProcess::qryRegtListFilterRecord(db::Dataset& DataSet, bool& Accept)
{
    Accept = true;
    TdmDDV* ddv = m_sharedData;
    if (ddv != nullptr && !ddv->GenericFilterText.isEmpty() && ddv->GenericFilterField() != nullptr)
        ddv->GenericFilterData(DataSet, Accept);
}
