// The registration screen's decisions: opening deals, new, delete, transmit, validation report, templates.
#include "screens/entry/ufrmRegtEntry.h"

#include "Lib/validation/CDVEngine.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/records/udmProcess.h"
#include "screens/rules/PlateSeriesRules.h"
#include "screens/rules/RegtEntryRules.h"
#include "screens/rules/RegtTemplate.h"

#include <QLabel>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <optional>

using kyx::db::Dataset;

namespace
{
QString Text(Dataset& d, const char* column)
{
    // A missing column reads as empty text, so the comparisons below simply fail to match.
    kyx::db::Field* f = d.FindField(QString::fromLatin1(column));
    return f != nullptr ? f->AsString() : QString();
}
} // namespace

// ---- opening deals -------------------------------------------------------------------------------------------

void TfrmRegtEntry::AddControls(const QStringList* list)
{
    // Without a list there is no deal to prepare, so the page and validation steps below are
    // skipped.
    if (list == nullptr) {
        TCustomEntryForm::AddControls(nullptr);
        return;
    }
    // Validation is off and the pages are hidden while the base loads the deals, so no rule runs
    // on a row that is still changing and the clerk does not see the pages rearrange.
    m_process->ddvRegT().SetActive(false);
    m_pages->hide();
    TCustomEntryForm::AddControls(list);
    Dataset& row = *m_process->tblRegT;
    switch (DupTitleOnOpen(Text(row, "VehColor"), Text(row, "TransactionStatus"))) {
    case TDupTitleOnOpen::ShowKept:
        UpdateDuplicateTitleUI(true, false, false);
        break;
    case TDupTitleOnOpen::ShowCompleted:
        UpdateDuplicateTitleUI(false, true, false);
        break;
    case TDupTitleOnOpen::None:
        break;
    }
    if (row.Active() && !row.IsEmpty()) {
        // The row goes into edit state before the engine is switched on, because the default below
        // and the recorded validations may write to it.
        row.Edit();
        if (Text(row, "Lease2DOB").isEmpty())
            row.FieldByName(QStringLiteral("Lease2DOB"))->SetAsString(QStringLiteral("0000"));
        m_process->ddvRegT().SetActive(true);
        m_process->ddvRegT().RecordValidations(true);
    }
    SettleRow();
    m_pages->show();
    // This comes after the validation pass, which can show or hide tabs, so the lessee tab ends up
    // hidden here whatever the pass decided.
    m_pages->setTabVisible(m_pages->indexOf(Page(QStringLiteral("tbsLessee"))), false);
    // The focus is set last, since a field on a hidden page could not take it.
    FocusFirstField();
}

void TfrmRegtEntry::AddControl(const QString& control)
{
    // As in AddControls, validation is off before the base touches the row.
    m_process->ddvRegT().SetActive(false);
    TCustomEntryForm::AddControl(control);
}

void TfrmRegtEntry::OpenControl(const QString& control)
{
    TCustomEntryForm::OpenControl(control);
    // Going to the first page also sets the page lock anew for the deal just opened.
    ShowFirstTabSheet(m_pages);
}

void TfrmRegtEntry::ShowFirstTabSheet(QTabWidget* pages)
{
    // While the flag is set, the page-change handler leaves the focus alone. The rollback restores
    // the former value on each way out, an exception included, so nested calls do not clear it too
    // early.
    const QScopedValueRollback<bool> byProgram(m_pageByProgram, true);
    TCustomEntryForm::ShowFirstTabSheet(pages);
    // The lock concerns the registration pages; another tab widget gets just the base's behaviour.
    if (pages != m_pages)
        return;
    // The pages are unlocked first because the deal shown before may have left them disabled. Then
    // an "L" in OwnChg1 locks them again for this one.
    LockDealPages(false);
    Dataset& row = *m_process->tblRegT;
    if (row.Active() && !row.IsEmpty() && Text(row, "OwnChg1") == u"L")
        LockDealPages(true);
}

void TfrmRegtEntry::UpdateDuplicateTitleUI(bool showKept, bool completed, bool clear)
{
    Dataset& row = *m_process->tblRegT;
    // Clearing is a mode of its own: the other two arguments are ignored, the labels stay as they
    // are, and just the kept columns of the row are emptied. Without a row that can be edited
    // nothing happens.
    if (clear) {
        if (!row.Active() || row.IsEmpty() || !EnsureEditing())
            return;
        for (const QString& column : DupTitleKeptColumns())
            row.FieldByName(column)->Clear();
        return;
    }
    const TDupTitleDisplay display = DupTitleDisplay(showKept, completed);
    // Bound and plain labels share the same grid rows, so exactly one set is shown at a time: the
    // bound ones follow the row's current address, the plain ones hold the kept one.
    for (QLabel* bound : m_dupCurrent->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^dup_dbt"))))
        bound->setVisible(!display.ShowKept);
    for (int i = 0; i < m_dupPlain.size(); ++i) {
        m_dupPlain.at(i)->setVisible(display.ShowKept);
        // A closed table or a missing column gives an empty label, so the address of an earlier
        // deal does not linger.
        kyx::db::Field* f = row.Active() ? row.FindField(display.Sources.at(i)) : nullptr;
        m_dupPlain.at(i)->setText(f != nullptr ? f->AsString() : QString());
    }
}

// ---- new -------------------------------------------------------------------------------------------------------

void TfrmRegtEntry::AddNewRecord(bool& ok)
{
    Dataset& row = *m_process->tblRegT;
    try {
        // Without the dialog nothing reserved the proposed number: reading it, posting the deal with it and
        // moving the counter past it are one write transaction, so no other workstation takes it in between.
        std::optional<kyx::db::Transaction> tx;
        if (NewTransactionDialog) {
            ok = NewTransactionDialog(*this);
        } else {
            // The transaction begins before the number is read; begun later, two workstations
            // could be offered the same one.
            tx.emplace(row.GetSession(), QStringLiteral("Control number"));
            const QString control = ProposedControl ? ProposedControl() : QString();
            m_process->InitRegRecord(row, control);
            ok = true;
        }
        // The dialog may have posted the row itself. Just a row still being inserted is posted
        // here and uses up its number.
        if (ok && row.State() == kyx::db::dsInsert) {
            // The number is read from the row, not from the proposal, since the dialog may have
            // put another one there. The counter then moves by the number really used.
            const QString control = Text(row, "Control");
            m_process->PostNewReg();
            if (ControlUsed)
                ControlUsed(control);
        }
        // The commit comes after both the post and the counter. If either throws, the transaction
        // is destroyed on leaving the try block, so it has ended before the error box waits for
        // the clerk.
        if (tx)
            tx->Commit();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Error captured: ") + QString::fromUtf8(e.what()), mtError, mbOK);
        ok = false;
    }
    // The base is told the outcome in each case, a refusal or an error included.
    TCustomEntryForm::AddNewRecord(ok);
}

void TfrmRegtEntry::MaintNewExecute()
{
    TCustomEntryForm::MaintNewExecute();
    // The window may have been closed while the base ran, and then there are no pages to turn.
    if (FormClosed)
        return;
    ShowFirstTabSheet(m_pages);
    // The clerk goes on typing into the new deal.
    FocusFirstField();
}

// ---- validation report and ready marks ----------------------------------------------------------------------------

bool TfrmRegtEntry::IsReadyToSend()
{
    Dataset& row = *m_process->tblRegT;
    return row.Active() && !row.IsEmpty() && m_process->IsReadyToTransmit(row);
}

bool TfrmRegtEntry::IsTransmittable()
{
    const bool result = TCustomEntryForm::IsTransmittable();
    QMdiArea* area = SubWindow() != nullptr ? SubWindow()->mdiArea() : nullptr;
    // The count of ready deals is written when this is the active window of its area, or when it
    // stands in no area at all. The returned result does not depend on it.
    if (area == nullptr || area->activeSubWindow() == SubWindow())
        pnlControlStatus->setText(ReadyText(EditList().CheckedCount()));
    return result;
}

void TfrmRegtEntry::DoValidation(TCDV* engine)
{
    // The base goes first: the state it leaves on MaintTransmit is an input to RegtButtons below.
    TCustomEntryForm::DoValidation(engine);
    Dataset& row = *m_process->tblRegT;
    // A deal being inserted counts as shown even while the table is still empty, so the clerk sees
    // its reasons although the actions below stay off.
    ShowPageReasons(row.Active() && (!row.IsEmpty() || row.State() == kyx::db::dsInsert));
    if (!row.Active() || row.IsEmpty()) {
        MaintCorrection->setEnabled(false);
        actSendToJOF->setEnabled(false);
        actSaveTemplate->setEnabled(false);
        actChangeControl->setEnabled(false);
        return;
    }
    // Transmit's enabled state is read here and overwritten just below, so the rules can narrow
    // the base's verdict. Calling this twice without the base's pass in between would feed it its
    // own result.
    const TRegtButtons b = RegtButtons(MaintTransmit->isEnabled(), Text(row, "TransactionStatus"),
                                       Text(row, "LienCheck"), Text(row, "PlateTagCode"));
    MaintCorrection->setEnabled(b.Correction);
    MaintTransmit->setEnabled(b.Transmit);
    actSendToJOF->setEnabled(b.SendToJOF);
    actSaveTemplate->setEnabled(b.Repeat);
    actChangeControl->setEnabled(b.Repeat);
}

// ---- delete and transmit ----------------------------------------------------------------------------------------

QString TfrmRegtEntry::DeleteQuestionText()
{
    return RegtDeleteQuestion(Text(*m_process->tblRegT, "TransactionStatus"), windowTitle());
}

void TfrmRegtEntry::DeleteRecord(bool& ok)
{
    // On return ok is true for a local delete, false for a refused one, and the host's result for
    // a back-out, so a failed back-out does not count as a delete.
    ok = true;
    switch (RegtDeleteAction(Text(*m_process->tblRegT, "TransactionStatus"))) {
    case TRegtDeleteAction::BackOut:
        ok = DoTransmit(nullptr, TRegTType::rtBackOut);
        PopulateErrors();
        break;
    case TRegtDeleteAction::Refuse:
        ok = false;
        MessageDlg(QStringLiteral("Complete deals cannot be backed out"), mtInformation, mbOK);
        break;
    case TRegtDeleteAction::LocalDelete:
        break;
    }
}

bool TfrmRegtEntry::DoTransmit(QStringList* list, TRegTType kind)
{
    try {
        switch (kind) {
        case TRegTType::rtRegistration:
            // A registration needs a list; null counts as a failure. The back-out ignores the list
            // and sends the number of the current row.
            return list != nullptr && processRegt(*m_process, *list, RunHooks());
        case TRegTType::rtBackOut:
            return m_process->processBack(Text(*m_process->tblRegT, "Control"));
        case TRegTType::rtOther:
            return false;
        }
    } catch (const std::exception& e) {
        // An exception is shown here and then falls through to false, so callers have one result
        // to test.
        MessageDlg(QStringLiteral("Error captured: ") + QString::fromUtf8(e.what()), mtError, mbOK);
    }
    return false;
}

TRegtRunHooks TfrmRegtEntry::RunHooks()
{
    TRegtRunHooks hooks;
    hooks.ConfirmUser = [this](Dataset& row, QStringList& preBuf) {
        // The screen's own dialogs when it was given some, else the ones the program handed the module.
        const bool own = InventoryDialogs.Confirm || InventoryDialogs.NameChange;
        // The two dialogs are taken as a set: if the screen was given just one of them, the
        // module's other one is not mixed in.
        return ConfirmUser(*m_process, row, preBuf, own ? InventoryDialogs : m_process->Windows.Inventory);
    };
    hooks.Reports = Reports != nullptr ? Reports : m_process->Reports.Get();
    hooks.UpdateDuplicateTitleUI = [this](Dataset& row, bool show) {
        // Deals other than "DT" are left alone. For a "DT" deal, show true displays the kept
        // address, and show false empties the kept columns.
        if (Text(row, "VehColor") == u"DT")
            show ? UpdateDuplicateTitleUI(true, false, false) : UpdateDuplicateTitleUI(false, false, true);
    };
    return hooks;
}

void TfrmRegtEntry::TransmitRecords(QStringList& list)
{
    // The result is kept for TellCorrectionAnswer, which runs after the base has finished and has
    // no other way to learn it.
    m_lastTransmit = DoTransmit(&list, TRegTType::rtRegistration);
}

// An accepted correction of a pending deal leaves no host message under the pages: the clerk is told in a box
// what the host answered, and so after a refusal or a lost connection.
void TfrmRegtEntry::TellCorrectionAnswer(const QString& control)
{
    Dataset& row = *m_process->tblRegT;
    // The transmission may have left the cursor on another deal, so the row is looked up again
    // when its number differs. A deal that is no longer found gets no box.
    if (!m_lastTransmit || control.isEmpty() || !row.Active() ||
        (Text(row, "Control") != control && !row.Locate(QStringLiteral("Control"), control)))
        return;
    QStringList messages;
    // Blank messages are skipped and the others keep their column order.
    for (const char* column : {"Msg1", "Msg2", "Msg3", "Msg4", "Msg5", "Msg6", "Msg7", "Msg8", "Msg9", "Msg10"})
        if (const QString m = Text(row, column).trimmed(); !m.isEmpty())
            messages << m;
    const TCorrectionAnswer answer =
        CorrectionAnswer(control, *m_lastTransmit, Text(row, "TransactionStatus"), Text(row, "XOQRef"), messages);
    if (!answer.Text.isEmpty())
        MessageDlg(answer.Text, answer.Taken ? mtInformation : mtWarning, mbOK);
}

// The answer changes what the deal's rules give (a pending deal whose lien is verified is ready to send on): the
// rules run again on the row as when the deal is opened from the list, so the screen shows their verdict.
void TfrmRegtEntry::ShowAnswered()
{
    Dataset& row = *m_process->tblRegT;
    if (!row.Active() || row.IsEmpty() || !m_process->ddvRegT().Active())
        return;
    // Edit comes before the validations, as in AddControls, because the rules may write to the
    // row.
    row.Edit();
    m_process->ddvRegT().RecordValidations(true);
}

QString TfrmRegtEntry::FirstDSeriesRefusal(const QStringList& controls)
{
    Dataset& row = *m_process->tblRegT;
    // The mandate is read once, so all deals of one run are judged by the same rule.
    const bool mandate = App() != nullptr && App()->GetJAN1MandateStatus();
    for (const QString& control : controls) {
        // This moves the table's cursor, which the caller has to put back. A marked number the
        // table does not hold is skipped.
        if (!row.Locate(QStringLiteral("Control"), control))
            continue;
        row.Edit();
        kyx::TDatasetFields fields(row);
        // The transfer plate the screen would show for this row.
        const TPlateSeriesResult r =
            CheckDEFYPlate(fields, {QString(), QString(), fields.text(QStringLiteral("RepPlate")), mandate, true});
        // Cancel drops whatever the check wrote to an accepted row, while Post stores the refused
        // row with its plate cleared. With A, B and C marked and B refused, A stays unchanged, B
        // is stored and returned, and C is not looked at.
        if (!r.Refused) {
            row.Cancel();
            continue;
        }
        row.Post();
        return control;
    }
    return {};
}

void TfrmRegtEntry::TransmitChecked()
{
    // Each check starts afresh: a refusal of an earlier transmission must not block this one.
    m_isDPlate.clear();
    // Open edits are posted first, because the plate check moves through the table and has to see
    // what the clerk typed.
    if (!PostPending())
        return;
    Dataset& row = *m_process->tblRegT;
    const QString current = GetCurrentControl();
    // The marks the clerk set: a pending deal is marked by hand for a correction, and the engine's passes while
    // the plates are checked below would put its mark back to "not ready".
    const QStringList marked = EditList().Checked();
    const QString refused = FirstDSeriesRefusal(marked);
    if (!refused.isEmpty()) {
        m_isDPlate = QStringLiteral("Y");
        // The refused deal is opened before the box appears, so the clerk reads the message with
        // that deal on screen.
        OpenControl(refused);
        MessageDlg(kDSeriesRefusal, mtError, mbOK);
        return;
    }
    // The plate check left the cursor on the last deal it looked at; the transmission has to start
    // from the one on screen.
    if (!current.isEmpty())
        row.Locate(QStringLiteral("Control"), current);
    // The marks taken before the check are set again, so the list sent is the one the clerk chose.
    for (const QString& control : marked)
        MarkInList(EditList().IndexOf(control), true);
    MaintTransmitExecute();
}

// ---- pages -------------------------------------------------------------------------------------------------------

void TfrmRegtEntry::WalkPages(int step)
{
    const QScopedValueRollback<bool> byProgram(m_pageByProgram, true);
    const int count = m_pages->count();
    for (int i = 1; i <= count; ++i) {
        // C++ gives a negative remainder for a negative number, so count is added before the
        // second remainder. With ten pages, one step back from page 0 gives -1, then 9; one step
        // on from page 9 gives 0.
        const int index = ((m_pages->currentIndex() + step * i) % count + count) % count;
        // Hidden tabs are passed over. The last round comes back to the starting page, so the
        // search ends even when no other tab is visible, and with no pages the loop does not run.
        if (m_pages->isTabVisible(index)) {
            m_pages->setCurrentIndex(index);
            return;
        }
    }
}

void TfrmRegtEntry::DoNext()
{
    WalkPages(1);
}

void TfrmRegtEntry::DoPrior()
{
    WalkPages(-1);
}

// ---- templates ----------------------------------------------------------------------------------------------------

void TfrmRegtEntry::SaveAsTemplate()
{
    Dataset& row = *m_process->tblRegT;
    if (!row.Active() || row.IsEmpty())
        return;
    // A deal with this plate tag code is turned away before anything is posted or asked.
    if (Text(row, "PlateTagCode") == u"MA") {
        MessageDlg(kTemplateActiveDeal, mtConfirmation, mbOK);
        return;
    }
    // The edits are posted first, so the template is made from the stored deal; if that fails, no
    // name is asked for.
    if (!PostPending())
        return;
    const QString name = AskTemplateName ? AskTemplateName() : QString();
    if (name.trimmed().isEmpty())
        return;
    kyx::db::Table templates(&row.GetSession(), row.DatabaseName(), kDefaultsTable);
    templates.Open();
    TTemplateSaveHooks hooks;
    hooks.ConfirmOverwrite = [] { return MessageDlg(kTemplateExists, mtConfirmation, mbYes | mbNo) == mrYes; };
    // The id is drawn and the new template posted in one transaction, begun only after the clerk's answers.
    std::optional<kyx::db::Transaction> draw;
    // The transaction opens when an id is first asked for. Overwriting a template that keeps its
    // id leaves draw empty, and then there is nothing to commit here.
    hooks.NextId = [this, &draw, &row] {
        draw.emplace(row.GetSession(), QStringLiteral("Template"));
        return m_process->NextDefault();
    };
    try {
        SaveRegtTemplate(row, templates, name, hooks);
        if (draw)
            draw->Commit();
    } catch (const std::exception& e) {
        draw.reset(); // rolled back before the box: no other workstation waits on the clerk
        MessageDlg(QStringLiteral("Error captured: ") + QString::fromUtf8(e.what()), mtError, mbOK);
    }
    // Reached after success and after failure alike, since the handler above does not return.
    templates.Close();
}

// ---- closing ---------------------------------------------------------------------------------------------------------

void TfrmRegtEntry::closeEvent(QCloseEvent* event)
{
    // MaintNewExecute tests this flag after the base's work, to leave the pages of a closed window
    // alone.
    FormClosed = true;
    TCustomEntryForm::closeEvent(event);
    // A refused close leaves the window in use, so the list and the lock hook stay as they are.
    if (!event->isAccepted())
        return;
    const QString control = GetCurrentControl();
    // The number is read while the window still has its deal and goes along with the refresh; a
    // list that is not open is left alone.
    if (m_process->qryRegtList && m_process->qryRegtList->Active())
        m_process->qryListRefresh(m_process->qryRegtList.get(), control, false);
    // A closed window may exist for a while before it is destroyed, and the module should not lock
    // its pages in the meantime.
    m_process->LockDeal = nullptr;
}
