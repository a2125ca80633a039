#pragma once
// One driver's-licence verification from the verification window: its own row of the inquiry table, sent
// through processInq and removed again afterwards. Only that row is ever touched (found by its reference):
// another workstation's verification in progress in the shared company tables stays.
#include <QString>
#include <QStringList>
#include <functional>

class TdmProcess;
namespace kyx::db
{
class Dataset;
}

// What the clerk entered; dates as the window's date edits hold them (MMDDYYYY, "/" allowed).
struct TDldvRequest {
    QString state; // two-letter code
    bool idCard = false;
    QString number, expires, firstName, middleName, lastName, suffix, dob;
    bool force = false; // "Re-run Inquiry"
    bool cache = false; // "Check Cache"
};

struct TDldvOutcome {
    QString reference;
    bool sent = false;   // the clerk confirmed and the send ran
    QString status;      // the answer's state ("S": verified)
    QStringList messages;
};

namespace dldv
{
// "MMDDYYYY" -> "YYYYMMDD" (empty when fewer than eight digits).
QString XOQString(const QString& mdy);
// Fills the request's columns into the current (inserted) row.
void FillDLDVRow(kyx::db::Dataset& row, const TDldvRequest& request);
} // namespace dldv

// The verification. The reference is presetReference when a caller gives one, else a fresh inquiry number.
// proceed is asked once the row is stored (the window checks the required values and asks the clerk to
// confirm); false leaves nothing sent. The row is removed from Inquiry and InquiryArch in every case.
TDldvOutcome SendDLDV(TdmProcess& process, const TDldvRequest& request, const QString& presetReference,
                      const std::function<bool(const QString& reference)>& proceed);

// Removes the verification rows of this reference (TranType "DLDV") from Inquiry and InquiryArch.
void RemoveDLDVRows(TdmProcess& process, const QString& reference);
