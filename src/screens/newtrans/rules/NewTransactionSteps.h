#pragma once
// The data work of the new-transaction dialog: reserving the accepted control number (with the company's
// automatic counter) and sending the temporary inquiries of a preload. Both work on the datasets of the
// transaction data module; neither asks the clerk anything.
#include "screens/newtrans/rules/NewTransactionRules.h"

#include <QString>
#include <functional>

class TCompany;
class TdmProcess;

namespace kyx::db
{
class Dataset;
class Session;
} // namespace kyx::db

namespace newtrans
{

enum class TReserveResult {
    Reserved, // the number is the deal's; the counter has moved past it where it had to
    Taken,    // a registration has the number by now: nothing changed
    Retake    // the proposal went to another workstation: Control holds the counter's number to propose
};

struct TReservation {
    TReserveResult Result = TReserveResult::Reserved;
    QString Control;
};

// In one write transaction: checks again that no registration has `accepted` (controlExists) and, when the
// company numbers automatically, moves its counter as DecideCounter says. company may be null (no counter).
TReservation ReserveControlNumber(kyx::db::Session& session, TCompany* company, const QString& accepted,
                                  const QString& proposal, const std::function<bool(const QString&)>& controlExists);

// What sending one temporary inquiry needs of transaction processing.
struct TInquiryHooks {
    // Fills the appended inquiry row (reference, requestor).
    std::function<void(kyx::db::Dataset& row, const QString& reference, const QString& requestor)> InitInqRecord;
    // Posts the appended inquiry row.
    std::function<void()> PostInquiry;
    // Sends the inquiry with the reference and copies the answer into the current registration row.
    std::function<void(const QString& reference)> PreloadInq;
    // Writes an error to the workstation's log (empty: nothing is logged).
    std::function<void(const QString& text, const QString& source)> LogError;
};

// The hooks of a transaction data module: InitInqRecord, PostNewInq and PreloadInq of `process` (no log).
TInquiryHooks HooksOf(TdmProcess& process);

// Appends one temporary inquiry to `inquiries`, fills it (request columns, then InitInqRecord with the deal's
// control number as requestor), posts and sends it. The row is gone afterwards whatever happens: an append
// that was not posted is cancelled, a posted row deleted, also when a step throws (the error passes on).
void SendPreloadInquiry(kyx::db::Dataset& inquiries, const TInquiryRequest& request, const QString& reference,
                        const QString& control, const TInquiryHooks& hooks);

// Removes the temporary inquiry `reference`: cancels a pending append or edit, deletes its row when posted.
// Never throws; false when a row could not be removed, which goes to logError (when given).
bool RemoveTemporaryInquiry(kyx::db::Dataset& inquiries, const QString& reference,
                            const std::function<void(const QString& text, const QString& source)>& logError);

} // namespace newtrans
