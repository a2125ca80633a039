#pragma once
// The decisions of the new-transaction dialog, apart from its widgets: which deal-type list a workstation
// offers, which templates fit a deal type, which deal type is preselected, when Done and Preload are offered,
// which inquiries a preload sends, and how the company's automatic control number moves when a number is
// accepted.
#include "framework/cKyxTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace newtrans
{

// What the choice of the deal-type list depends on.
struct TDealTypeListInputs {
    TProcType ProcType = ptTwoStep;
    TStationType Station = stSingle;
    bool AllowInTransit = true;
    bool SalvageProfile = false;
    bool OLAProfile = false;
    QString HostCode3; // the host library's third user code, as it comes
};

struct TDealTypeListChoice {
    QString ListName;
    bool Shrink = false; // the radio group is shrunk to 70 % of its height
};

// The conditions are checked in order and a later match wins: the process type gives "DEALTYPE1",
// "DEALTYPE2" or "DEALTYPEA"; two steps on an F&I station with in-transit deals allowed "DEALTYPEB"; the
// salvage profile with user code "SALVAGE" "DEALTYPESALVAGE"; the online-agent profile with user code "OLA"
// "DEALTYPEOLA" (shrunk).
TDealTypeListChoice ChooseDealTypeList(const TDealTypeListInputs& inputs);
// 70 % of a height, rounded.
int ShrunkHeight(int height);

// Whether a template whose PlateTagCode is plateTagCode is offered for the deal type.
bool IsDeal(const QString& dealType, const QString& plateTagCode);
// The names of the templates (name, PlateTagCode) that fit the deal type, in the order given.
QStringList TemplatesFor(const QString& dealType, const QList<QPair<QString, QString>>& templates);

// The radio item preselected from the stored last index: that index when it is within the list, else the
// first item; -1 for an empty list.
int InitialDealTypeIndex(int lastRegtType, int count);

// What the enabling of the dialog's buttons looks at after a validation pass.
struct TNewTransactionState {
    bool ControlValid = false;  // the engine finds "Control" valid
    bool DealTypeValid = false; // and "VehColor"
    bool ControlTaken = false;  // a registration already has the control number
    QString Plate, Title, VIN;
};

struct TNewTransactionButtons {
    bool Done = false;
    bool Preload = false;
};

// Acceptable (both fields valid, the number free) without preload data: Done; with any of plate, title and
// VIN: Preload instead; not acceptable: neither.
TNewTransactionButtons EnabledButtons(const TNewTransactionState& state);

// One temporary inquiry of a preload: the columns set on the appended inquiry row before it is posted.
struct TInquiryRequest {
    QList<QPair<QString, QString>> Columns;
    QString Value(const QString& column) const;
};

// The inquiries a preload sends, in order: by plate when one is given; then by VIN when one is given, else
// by title number (with its check digits) when one is given.
QList<TInquiryRequest> PreloadInquiries(const QString& plate, const QString& vin, const QString& title,
                                        const QString& checkDigits);

// Control numbers in the order the company counter steps through them: a longer number comes later, numbers
// of one length by their characters.
int CompareControlNumbers(const QString& a, const QString& b);

// What becomes of the company counter when a deal takes the number `accepted`.
struct TCounterDecision {
    QString NewCounter;  // the counter's new value; empty: unchanged
    bool Retake = false; // the proposal was taken meanwhile: propose `stored` instead, keep nothing
};

// stored: the counter as stored now; proposal: the number proposed to this clerk (empty when none).
// The counter only moves forward: past the accepted number when that is the stored one or lies beyond it;
// a number below it leaves it alone. When the clerk kept the proposal but the stored counter moved past it,
// another workstation took that number: Retake.
TCounterDecision DecideCounter(const QString& stored, const QString& accepted, const QString& proposal);

} // namespace newtrans
