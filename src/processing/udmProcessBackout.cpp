// The back-out of a registration at the state host. The deal's status is "X" only while the record is out:
// any answer but acceptance puts back the status and record type it had, so that the deal can be sent,
// deleted or backed out again.
#include "processing/udmProcessBackout.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DialogService.h"
#include "processing/ProcessContext.h"
#include "processing/uDMHost.h"
#include "processing/udmProcess.h"

#include <QDate>

using namespace kyx;

namespace
{
using kyx::processing::hostCode;

// A column the table lacks reads as an empty text, so callers cannot tell it from an empty one.
QString text(db::Dataset& row, const QString& name)
{
    const db::Field* field = row.FindField(name);
    return field != nullptr ? field->AsString() : QString();
}

void set(db::Dataset& row, const QString& name, const QString& value)
{
    // A column the table lacks is skipped without an error. The row must already be in edit state,
    // which is why the callers put Edit and Post around their calls.
    if (db::Field* field = row.FindField(name))
        field->SetAsString(value);
}

// The three columns a back-out attempt overwrites, read before the first edit so that restore can
// put them back.
struct TSavedState {
    QString status, statusText, transType;
};

void restore(db::Dataset& row, const TSavedState& saved)
{
    // Only the three saved columns are written, in an edit of their own, so whatever the
    // transmission stored in other columns stays.
    row.Edit();
    set(row, RegtStatusFldName, saved.status);
    set(row, RegtStatusDescFldName, saved.statusText);
    set(row, RegtTransFldName, saved.transType);
    row.Post();
}

void clearIssuedItems(db::Dataset& row)
{
    // Empties the plate, sticker and money columns of a deal whose back-out was accepted and which
    // is not complete. Columns the table lacks are passed over, and LienCheck goes to "N" instead
    // of being emptied.
    row.Edit();
    for (const char* name : {"PlateExpDate", "LocalTax", "Fee1", "Fee2", "EFTAmount", "Plate", "Sticker", "UnSticker"})
        if (db::Field* field = row.FindField(QString::fromLatin1(name)))
            field->Clear();
    set(row, QStringLiteral("LienCheck"), QStringLiteral("N"));
    row.Post();
}

bool backoutRegistration(TdmProcess& p, db::Dataset& row, const TBackoutChoice& choice)
{
    // Without an open host session nothing has been changed yet, so there is nothing to restore or
    // close.
    if (dmHost == nullptr || dmHost->InitCommSession(hostCode(), smOriginateAttended) != vtSuccess)
        return false;
    bool result = false;
    try {
        const TSavedState saved{text(row, RegtStatusFldName), text(row, RegtStatusDescFldName),
                                text(row, RegtTransFldName)};
        // BackoutRecordType asks IsComplete about the row before the status becomes "X"; keep this
        // order, as the answer is about the deal as it stood.
        row.Edit();
        set(row, RegtTransFldName, BackoutRecordType(p.IsComplete(row), choice.Disposition));
        set(row, RegtStatusFldName, IS_BACKOUT.LetterString());
        set(row, RegtStatusDescFldName, IS_BACKOUT.TextString());
        row.Post();
        QStringList messages;
        TTransmitResult sent = TTransmitResult::Unknown;
        try {
            sent = p.execTransmit(row, rtTitle, messages);
        } catch (...) {
            // The deal is put back first; the outer handler then closes the session and passes the
            // exception on.
            restore(row, saved);
            throw;
        }
        if (sent != TTransmitResult::Accepted) {
            // The host's own messages are in the row; the deal is as it was before the attempt.
            restore(row, saved);
        } else {
            if (!p.IsComplete(row))
                clearIssuedItems(row);
            // The result tells the caller about deleting the deal, not about the back-out. False
            // therefore covers a refused back-out as well as an accepted one whose deal is kept.
            result = p.IsDelete(row) && MessageDlg(QStringLiteral("Delete current registration?"), mtConfirmation,
                                                   TMsgDlgButtons{mbYes, mbNo}) != mrNo;
        }
    } catch (...) {
        dmHost->CloseCommSession();
        throw;
    }
    dmHost->CloseCommSession();
    return result;
}

} // namespace

TBackoutDialogHook& BackoutDialogHook()
{
    // Created on the first call, so it can be bound at any point of program start. It is empty
    // until then, and processBack tests for that before calling it.
    static TBackoutDialogHook hook;
    return hook;
}

QString BackoutRecordType(bool complete, TBackoutInventory disposition)
{
    return !complete && disposition == biRetain ? QStringLiteral("BACR") : QStringLiteral("BACK");
}

bool TdmProcess::processBack(const QString& aControl)
{
    // Suspended for the whole operation; both ways out, normal and by exception, must resume it.
    SuspendCDV(true);
    bool result = false;
    try {
        db::Dataset& row = *tblRegT;
        if (!row.Active())
            row.Open();
        // The deal named is the one backed out, wherever the cursor stood.
        const bool found = !aControl.isEmpty() && (text(row, RegtControlFldName) == aControl ||
                                                   row.Locate(RegtControlFldName, aControl));
        // An empty control number is never found, so the deal under the cursor is not backed out
        // by accident. Locate is called only when the cursor is not already on the deal.
        if (found && IsBackout(row)) {
            if (IsCompleteOtherday(row)) {
                MessageDlg(QStringLiteral("Complete deals cannot be backed out"), mtInformation, TMsgDlgButtons{mbOK});
            } else {
                TBackoutChoice choice;
                // Tag code "L" skips the dialog. The choice then keeps biNone, so
                // BackoutRecordType gives "BACK".
                bool chosen = text(row, PlateTagCodeFldName) == u"L";
                if (!chosen) {
                    try {
                        chosen = BackoutDialogHook() && BackoutDialogHook()(choice);
                    } catch (const std::exception&) {
                        // A dialog that fails counts as one that was cancelled: nothing is sent.
                        chosen = false;
                    }
                }
                if (chosen)
                    result = backoutRegistration(*this, row, choice);
            }
        }
    } catch (...) {
        qryListRefresh(qryRegtList.get(), QString(), false);
        SuspendCDV(false);
        throw;
    }
    qryListRefresh(qryRegtList.get(), QString(), false);
    SuspendCDV(false);
    return result;
}
