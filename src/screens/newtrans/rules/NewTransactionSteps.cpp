/*
 * Carries out the database side of a new transaction in two independent parts.
 * ReserveControlNumber checks a number and moves the company counter inside one transaction,
 * leaving the choice to DecideCounter. SendPreloadInquiry appends a temporary inquiry row, has it
 * initialised, posted and sent through hooks, and removes it again on the way out. The hooks keep
 * the steps apart from the process module, to which HooksOf binds them.
 */
#include "screens/newtrans/rules/NewTransactionSteps.h"

#include "framework/cCompany.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "processing/records/udmProcess.h"

#include <QScopeGuard>
#include <exception>

namespace newtrans
{

TReservation ReserveControlNumber(kyx::db::Session& session, TCompany* company, const QString& accepted,
                                  const QString& proposal, const std::function<bool(const QString&)>& controlExists)
{
    // The write lock is held from the check to the counter's update: two workstations cannot both find the
    // number free and both move the counter from the same value.
    kyx::db::Transaction tx(session, QStringLiteral("Control number"));
    // Comes before both the existence check and the reading of the counter, so neither result is
    // out of date when it is used. Without a company there is no counter to protect, and only the
    // existence check remains.
    if (company != nullptr)
        kyx::db::LockDraw(session, kyx::db::Session::dbData, QStringLiteral("Company.db"));
    if (controlExists && controlExists(accepted)) {
        tx.Rollback();
        return {TReserveResult::Taken, accepted};
    }
    if (company != nullptr && company->UseAutoControl()) {
        // On Retake the caller gets this stored number back to propose next, whereas Taken returns
        // the number that was refused.
        const QString stored = company->GetNextCntrl();
        const TCounterDecision decision = DecideCounter(stored, accepted, proposal);
        if (decision.Retake) {
            tx.Rollback();
            return {TReserveResult::Retake, stored};
        }
        if (!decision.NewCounter.isEmpty())
            company->SetControlNumber(decision.NewCounter);
    }
    // Also reached when automatic numbering is off or the counter stays put: the number was free,
    // so the answer is still Reserved.
    tx.Commit();
    return {TReserveResult::Reserved, accepted};
}

// The hooks hold the process by reference, so it must outlive them. LogError is not set here;
// unless the caller sets it, a failed removal goes unlogged.
TInquiryHooks HooksOf(TdmProcess& process)
{
    TInquiryHooks hooks;
    hooks.InitInqRecord = [&process](kyx::db::Dataset& row, const QString& reference, const QString& requestor) {
        process.InitInqRecord(row, reference, requestor);
    };
    hooks.PostInquiry = [&process] { process.PostNewInq(); };
    hooks.PreloadInq = [&process](const QString& reference) { process.PreloadInq(reference); };
    return hooks;
}

namespace
{

bool editing(const kyx::db::Dataset& d)
{
    return d.State() == kyx::db::dsEdit || d.State() == kyx::db::dsInsert;
}

void logStray(const std::function<void(const QString&, const QString&)>& logError, const QString& reference,
              const QString& why)
{
    if (logError)
        logError(QStringLiteral("Temporary inquiry %1 could not be removed: %2").arg(reference, why),
                 QStringLiteral("New transaction preload"));
}

} // namespace

// Failures become a false result and a log entry instead of an exception, because this runs from a
// scope guard, where an escaping exception would end the program. True also covers the case that
// no such row was found.
bool RemoveTemporaryInquiry(kyx::db::Dataset& inquiries, const QString& reference,
                            const std::function<void(const QString& text, const QString& source)>& logError)
{
    try {
        // A row still in edit has not been posted, so it is discarded. The search still follows,
        // for a row that was posted earlier.
        if (editing(inquiries))
            inquiries.Cancel();
        if (!reference.isEmpty() && inquiries.Active() &&
            inquiries.Locate(QStringLiteral("Reference"), reference))
            inquiries.Delete();
        return true;
    } catch (const std::exception& e) {
        logStray(logError, reference, QString::fromUtf8(e.what()));
    } catch (...) {
        logStray(logError, reference, QStringLiteral("unknown error"));
    }
    return false;
}

void SendPreloadInquiry(kyx::db::Dataset& inquiries, const TInquiryRequest& request, const QString& reference,
                        const QString& control, const TInquiryHooks& hooks)
{
    if (!inquiries.Active())
        inquiries.Open();
    // Set up before Append, so the row is removed after success as well as after an exception in a
    // later step. PreloadInq must therefore be done with the row when it returns.
    auto removal = qScopeGuard([&] { RemoveTemporaryInquiry(inquiries, reference, hooks.LogError); });
    inquiries.Append();
    for (const auto& [column, value] : request.Columns)
        inquiries.FieldByName(column)->SetAsString(value);
    hooks.InitInqRecord(inquiries, reference, control);
    for (const auto& [column, value] : request.Columns) {
        // the request columns are the clerk's: initialising the row must not have replaced them
        if (inquiries.FieldByName(column)->AsString() != value)
            inquiries.FieldByName(column)->SetAsString(value);
    }
    // The row is posted first because the next step is handed just the reference, not the row.
    hooks.PostInquiry();
    hooks.PreloadInq(reference);
}

} // namespace newtrans
