#pragma once
// The rules of the driver's-licence verification window that need no display: the states that take no part,
// the required values, the confirmation text, the date forms and the WID list of the applicant summary.
#include "processing/inquiries/udmProcessDLDVSend.h"

#include <QString>
#include <QStringList>

namespace dldv
{

// States whose licences the verification does not cover.
bool NonParticipating(const QString& stateCode);
extern const QString kNonParticipatingMsg;
// The list item "PA | PENNSYLVANIA" -> "PA".
QString StateCodeOfItem(const QString& item);
// "MMDDYYYY" (mask text with or without "/") -> "MM/DD/YYYY" for the confirmation (XOQString gives
// "YYYYMMDD").
QString XOQDate(const QString& mdy);
// "YYYYMMDD" -> "MMDDYYYY".
QString YMDToMDY(const QString& ymd);
// A deal's stored date of birth ("MM/DD/YYYY" as the date edit writes it, or "YYYYMMDD" as a type change
// writes it) -> "MMDDYYYY" for the window's date edit; anything else is passed on as it is.
QString StoredDateToMDY(const QString& stored);

// The longest value each name and number field of the window takes: what the verification row keeps and what
// the deal's name columns take back.
constexpr int kNumberLength = 20;
constexpr int kFirstNameLength = 20;
constexpr int kMiddleNameLength = 20;
constexpr int kLastNameLength = 45;
constexpr int kSuffixLength = 4;
// The lines of the values longer than their field takes ("\rMiddle Name is longer than 20 characters" ...),
// empty when all fit; such a value is refused, never cut.
QString OverlongFields(const TDldvRequest& request);

// The lines of the missing required values ("\rDL Number is missing" ...), empty when all are there.
QString MissingFields(const TDldvRequest& request);
// The confirmation box's text, one item per line.
QString ConfirmationText(const TDldvRequest& request);

// The WIDs of the memo joined with ","; "-1" when a line holds anything but commas, digits and letters.
QString BuildWIDsList(const QString& memoText);

} // namespace dldv
