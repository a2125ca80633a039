#pragma once
// The rules of the accounting interface's option frames that need no window: the choice lists and the codes
// they store, the ADP user-name suffix, the characters the template exchange file cannot carry, and when
// leaving the R&R frame clears the cash-disbursement fields of the header.
#include <QString>
#include <QStringList>

namespace kyx::ai
{

// "SAVE TO WIP", "POST TO ACCOUNTING", "VALIDATION ONLY" store S, P, V.
QStringList PostingOptionChoices();
// "OVERNIGHT PROCESSING", "MANUAL PROCESSING" store O, M.
QStringList PostingTriggerChoices();
// "GEJ", "CDJ" (the whole text is stored).
QStringList TransCodeChoices();
// The choice a stored code shows; -1 (no choice) for an empty or unknown code.
int PostingOptionIndex(const QString& stored);
int PostingTriggerIndex(const QString& stored);
int TransCodeIndex(const QString& stored);
// What a choice stores: the first letter of the posting option and trigger, the whole transaction code.
QString PostingOptionCode(int index);
QString PostingTriggerCode(int index);
QString TransCodeCode(int index);

// The ADP user name as stored when its box is left: "*XOQ" appended unless empty or already there.
QString AdpLoginNameOnLeave(const QString& typed);

// The exchange file separates fields with "^" and records with "@": a value holding either is refused.
bool ExchangeTextAllowed(const QString& value);
inline const QString kExchangeCharsRefused =
    QStringLiteral("The characters \"@\" and \"^\" cannot be used here; they separate the values sent to the host.");

// Whether leaving the R&R frame clears the header's BankCode, JournalNo and VendorNo.
bool ClearsCashDisbursementFields(bool transCodeChanged, const QString& transCode);

inline const QString kSendQuestion = QStringLiteral("Are you sure you want to\rSEND all posting template files ?");
inline const QString kRecoverQuestion =
    QStringLiteral("Are you sure you want to\rREPLACE all posting template files ?");

} // namespace kyx::ai
