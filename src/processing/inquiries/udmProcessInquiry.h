#pragma once
// Inquiries at the state host: title, plate and VIN inquiries ("TINQ") and driver's-licence verifications
// ("DLDV"). They are sent in one session, archived into InquiryArch on acceptance, and a TINQ's answer can be
// moved into a registration ("transfer"). The clerk's progress dialog and the entry screen are reached through
// the transaction module's inquiry hooks (Windows.Inquiry), so that the run needs no window.
#include "processing/codec/RecordFields.h"
#include "processing/records/ProcessWindows.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TdmProcess;
namespace kyx::db
{
class Dataset;
}

// Fills a new driver's-licence verification row, appended to aDataSet here; the caller fills the request.
void InitDLDVRecord(TdmProcess& process, kyx::db::Dataset& aDataSet, const QString& aControlNo,
                    const QString& aRequestorNo);

// Sends the listed inquiries (by reference) in one session. On return the list holds the references that
// were completed and archived, then any a Cancel left unsent. False when a message line was collected, and
// when the session did not open (the list is then left as it was and the clerk is told).
bool processInq(TdmProcess& process, QStringList& aControlList, bool IsDLDV, QStringList* messages = nullptr);

// Copies the answer of the inquiry aControl (tblInq) into tblRegT's current row, which the caller holds in
// insert or edit state. False when the inquiry is not found.
bool MoveInqToRegt(TdmProcess& process, const QString& aControl);

// Appends a copy of the inquiry aControl of InqTable to InquiryArch (the fields both tables have). False when
// the inquiry is not found. The source row stays; the callers delete it.
bool MoveInqToInqArc(TdmProcess& process, const QString& aControl, kyx::db::Dataset& InqTable);

// Mirrors the power-of-attorney flags of a registration row into the entry screen, through the transaction
// module's inquiry hooks.
void DLDVUIValidation(const TInquiryWindows& hooks, kyx::db::Dataset& aDataSet);

// ---- the transfer rules, on any record fields (from: the inquiry's answer, to: the registration)
enum class TPreloadType { ptOwner, ptVehicle, ptBoth };
// Applies the product INI's copy map of the type ("<registration field>=<inquiry field>" lines, in file order).
// Problems are told to the clerk line by line; the copy goes on.
void DoTransfer(const kyx::IRecordFields& FromData, kyx::IRecordFields& ToData, TPreloadType aPreloadType,
                const QStringList& copyMap);
// The copy map of the type from the product INI (empty for ptBoth or without the INI).
QStringList PreloadCopyMap(TPreloadType aPreloadType);
void DoOwnerTransfer(const kyx::IRecordFields& FromData, kyx::IRecordFields& ToData, const QStringList& copyMap);
// Returns true when the deal type asked the entry screen to show the duplicate-title address.
bool DoVehicleTransfer(const kyx::IRecordFields& FromData, kyx::IRecordFields& ToData, const QStringList& copyMap);
void DoROTransfer(const kyx::IRecordFields& FromData, kyx::IRecordFields& ToData, const QString& RegDest,
                  bool registrationPreload);
void ParseZip(const kyx::IRecordFields& FromData, kyx::IRecordFields& ToData);
