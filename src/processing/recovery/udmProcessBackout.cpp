// The back-out of a registration at the state host. The record type and the status "X" of a back-out travel as
// the request of the exchange: the stored deal changes only when the host accepts, so that after a refusal or a
// lost exchange it can be sent, deleted or backed out again as it was.
#include "processing/recovery/udmProcessBackout.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DialogService.h"
#include "processing/host/PeerMessages.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/records/DealLock.h"
#include "processing/records/udmProcess.h"

#include <QDate>

using namespace kyx;

namespace
{
using kyx::processing::hostCode;

QString textBackout(db::Dataset& row, const QString& name)
{
    const db::Field* field = row.FindField(name);
    return field != nullptr ? field->AsString() : QString();
}

void setBackout(db::Dataset& row, const QString& name, const QString& value)
{
    if (db::Field* field = row.FindField(name))
        field->SetAsString(value);
}

void clearIssuedItems(db::Dataset& row)
{
    row.Edit();
    for (const char* name : {"PlateExpDate", "LocalTax", "Fee1", "Fee2", "EFTAmount", "Plate", "Sticker", "UnSticker"})
        if (db::Field* field = row.FindField(QString::fromLatin1(name)))
            field->Clear();
    setBackout(row, QStringLiteral("LienCheck"), QStringLiteral("N"));
    row.Post();
}

bool backoutRegistration(TdmProcess& p, db::Dataset& row, const TBackoutChoice& choice)
{
    if (!p.OpenHostSession())
        return false;
    bool result = false;
    try {
        const TFieldValues request{{RegtTransFldName, BackoutRecordType(p.IsComplete(row), choice.Disposition)},
                                   {RegtStatusFldName, IS_BACKOUT.LetterString()},
                                   {RegtStatusDescFldName, IS_BACKOUT.TextString()}};
        QStringList messages;
        const TTransmitResult sent = p.ExecRequest(row, request, messages);
        // Refused or lost: the host's own messages are in the row, which is otherwise as it was. A refusal is
        // told in the host's words, so the clerk knows the deal still stands and why.
        if (sent == TTransmitResult::Refused)
            MessageDlg(
                PeerMessagesText(
                    QStringLiteral("Control %1 was not backed out:").arg(textBackout(row, RegtControlFldName)),
                    messages.isEmpty() ? QStringList{QStringLiteral("The state host gave no reason.")} : messages),
                mtWarning, TMsgDlgButtons{mbOK});
        if (sent == TTransmitResult::Accepted) {
            if (!p.IsComplete(row))
                clearIssuedItems(row);
            result = p.IsDelete(row) && MessageDlg(QStringLiteral("Delete current registration?"), mtConfirmation,
                                                   TMsgDlgButtons{mbYes, mbNo}) != mrNo;
        }
    } catch (...) {
        p.CloseHostSession();
        throw;
    }
    p.CloseHostSession();
    return result;
}

} // namespace

QString BackoutRecordType(bool complete, TBackoutInventory disposition)
{
    return !complete && disposition == biRetain ? QStringLiteral("BACR") : QStringLiteral("BACK");
}

namespace
{

// Backs the deal out as the clerk chooses (a leased plate's deal without asking); false when the clerk cancels.
bool backoutAsChosen(TdmProcess& process, db::Dataset& row)
{
    TBackoutChoice choice;
    bool chosen = textBackout(row, PlateTagCodeFldName) == u"L";
    if (!chosen) {
        try {
            const TBackoutDialogHook& ask = process.Windows.Backout;
            chosen = ask && ask(choice);
        } catch (const std::exception&) {
            chosen = false;
        }
    }
    return chosen && backoutRegistration(process, row, choice);
}

} // namespace

bool TdmProcess::processBack(const QString& aControl)
{
    SuspendCDV(true);
    bool result = false;
    try {
        db::Dataset& row = *tblRegT;
        if (!row.Active())
            row.Open();
        // The deal named is the one backed out, wherever the cursor stood.
        const bool found = !aControl.isEmpty() && (textBackout(row, RegtControlFldName) == aControl ||
                                                   row.Locate(RegtControlFldName, aControl));
        TDealLock deal(row.GetSession(), row.DatabaseName(), aControl);
        const bool held = found && deal.TryAcquire();
        if (found && !held)
            MessageDlg(deal.Refusal(), mtWarning, TMsgDlgButtons{mbOK});
        // Another workstation may have changed the deal before this one took it: its state is read again.
        const auto reread = [&] {
            if (!deal.OthersWrite())
                return true;
            row.Refresh();
            return textBackout(row, RegtControlFldName) == aControl || row.Locate(RegtControlFldName, aControl);
        };
        const bool current = held && reread();
        if (current && IsBackout(row)) {
            if (IsCompleteOtherday(row))
                MessageDlg(QStringLiteral("Complete deals cannot be backed out"), mtInformation, TMsgDlgButtons{mbOK});
            else
                result = backoutAsChosen(*this, row);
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
