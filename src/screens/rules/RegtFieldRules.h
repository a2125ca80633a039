#pragma once
// The small field rules of the registration screen that the validation profile does not cover: a body change
// away from a motor home, out-of-country owners, the loaner vehicle owned by the dealer, and the VIN length
// question. Each writes the deal through its fields and returns the columns it changed, for the engine.
#include <QString>
#include <QStringList>

#include <functional>

namespace kyx
{
class IRecordFields;
}

// The company that owns a loaner vehicle.
struct TLoanerOwner {
    QString Name, Address1, Address2, Zip, City, State, DMVCode;
    bool TagAgent = false; // a tag agent never owns the loaner
};

class TCompany;

// The company (the active one) as the owner of a loaner; empty without a company.
TLoanerOwner CompanyLoanerOwner(const TCompany* company);

// The body left "MH": the odometer status and the exempt code no longer apply.
QStringList BodyChanged(kyx::IRecordFields& row, const QString& previousBody, const QString& newBody);
// An owner out of the country has no ZIP, city or state here.
QStringList OutOfCountryCleared(kyx::IRecordFields& row);
// "Is Loaner" checked or cleared by the clerk: the owner becomes the company, or is emptied again. Nothing for
// a tag agent that checks the box.
QStringList LoanerChanged(kyx::IRecordFields& row, bool checked, const TLoanerOwner& company);
// The company's values the loaner owner would copy that are longer than the deal's columns (columnSize gives a
// column's width; 0 or less: no limit), each as `column "value" (width)`. The owner is filled only when there are
// none, so that no company value is cut and no owner is half filled; a tag agent copies nothing and has none.
QStringList LoanerMisfits(const TLoanerOwner& company, const std::function<int(const QString&)>& columnSize);
inline const QString kLoanerMisfitText =
    QStringLiteral("The company's details are longer than the deal takes and were not copied; correct them in Company "
                   "Maintenance:");
// A VIN that is neither empty nor 17 characters long is confirmed by the clerk.
bool VinNeedsConfirmation(const QString& vin);
inline const QString kVinLengthQuestion =
    QStringLiteral("Entered VIN is not 17 characters, please check and confirm");
