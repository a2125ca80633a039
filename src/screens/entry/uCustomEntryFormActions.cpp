// The fixed order of the entry screens' actions: new, save, cancel, delete, remove and transmit.
#include "screens/entry/uCustomEntryForm.h"

#include "Lib/validation/CDVEngine.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "screens/rules/RegtEntryRules.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QScopeGuard>
#include <utility>

using kyx::db::Dataset;

// ---- the actions --------------------------------------------------------------------------------------------

void TCustomEntryForm::AddNewRecord(bool& ok)
{
    if (ok)
        PopulateErrors();
}

void TCustomEntryForm::MaintNewExecute()
{
    Dataset* d = DataSet();
    if (d == nullptr)
        return;
    if (m_engine != nullptr)
        m_engine->SetActive(false);
    m_keepOpenOnCancel = false;
    pnlEntry->hide();
    LastControlIdx = m_list.Selected();
    if (!PostPending()) {
        pnlEntry->show();
        if (m_engine != nullptr)
            m_engine->SetActive(true);
        return;
    }
    m_list.AddControl(QString());
    RefreshList();
    d->Append();
    bool ok = false;
    AddNewRecord(ok);
    if (ok)
        KeepNewRecord(*d);
    else if (!DropNewRecord(*d))
        return;
    pnlEntry->show();
    UpdateActions();
}

// The new deal was made: it becomes the current one with the rules on.
void TCustomEntryForm::KeepNewRecord(Dataset& d)
{
    SetCurrentControl(d.FieldByName(ControlFldName)->AsString());
    PostPending();
    if (m_engine != nullptr) {
        m_engine->SetActive(true);
        m_engine->RecordValidations(true);
    }
    SettleRow();
}

// The new deal was given up: the one before it comes back, if any. False when none is left to show.
bool TCustomEntryForm::DropNewRecord(Dataset& d)
{
    m_list.RemoveSelected();
    if (d.State() == kyx::db::dsInsert || d.State() == kyx::db::dsEdit)
        d.Cancel();
    if (m_list.IsEmpty()) {
        RefreshList();
        // Nothing to show: the editing area stays hidden and the engine off until the next deal.
        if (!std::exchange(m_keepOpenOnCancel, false))
            CloseScreen();
        UpdateActions();
        return false;
    }
    m_list.Select(LastControlIdx);
    RefreshList();
    OpenCurrent();
    if (m_engine != nullptr)
        m_engine->SetActive(true);
    return true;
}

void TCustomEntryForm::MaintSaveExecute()
{
    Dataset* d = DataSet();
    if (d == nullptr)
        return;
    const bool inserting = d->State() == kyx::db::dsInsert;
    if (d->State() != kyx::db::dsEdit && !inserting)
        return;
    if (PostPending() && inserting)
        SetCurrentControl(d->FieldByName(ControlFldName)->AsString());
    UpdateActions();
}

void TCustomEntryForm::SettleRow()
{
    Dataset* d = DataSet();
    m_settledValues.clear();
    m_settledControl.clear();
    if (d == nullptr || !d->Active() || d->FindField(ControlFldName) == nullptr)
        return;
    m_settledControl = d->FieldByName(ControlFldName)->AsString();
    for (const kyx::db::Field* f : d->FieldList())
        m_settledValues << f->Value();
}

// What the clerk changed since the row was opened or made, the typed text of the focused control included.
bool TCustomEntryForm::HasUnsavedChanges()
{
    Dataset* d = DataSet();
    if (d == nullptr || (d->State() != kyx::db::dsEdit && d->State() != kyx::db::dsInsert))
        return false;
    emit m_source->updateData(); // the focused control writes back what is typed in it
    const bool settled = !m_settledControl.isEmpty() && d->FindField(ControlFldName) != nullptr &&
                         d->FieldByName(ControlFldName)->AsString() == m_settledControl &&
                         m_settledValues.size() == d->FieldCount();
    if (!settled)
        return d->Modified();
    for (int i = 0; i < d->FieldCount(); ++i) {
        if (d->Fields(i)->Value() != m_settledValues.at(i))
            return true;
    }
    return false;
}

QWidget* TCustomEntryForm::OpenList() const
{
    QWidget* popup = QApplication::activePopupWidget();
    const QWidget* owner = popup != nullptr ? popup->parentWidget() : nullptr;
    while (owner != nullptr && owner != this)
        owner = owner->parentWidget(); // a popup is a window of its own: isAncestorOf stops at it
    return owner != nullptr ? popup : nullptr;
}

bool TCustomEntryForm::ListTookEscape()
{
    const bool escapeForList = std::exchange(m_escapeForList, false);
    QWidget* popup = OpenList();
    if (popup == nullptr)
        return escapeForList; // the list closed itself before the key reached the screen
    if (auto* combo = qobject_cast<QComboBox*>(popup->parentWidget()))
        combo->hidePopup();
    else
        popup->close();
    return true;
}

void TCustomEntryForm::MaintCancelExecute()
{
    Dataset* d = DataSet();
    if (d == nullptr)
        return;
    // Esc is Cancel too: a key meant for something else must not throw typed work away without a word.
    if (HasUnsavedChanges() && MessageDlg(kDiscardChangesQuestion, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (d->State() == kyx::db::dsEdit) {
        d->Cancel();
    } else if (d->State() == kyx::db::dsInsert) {
        d->Cancel();
        if (m_list.RemoveSelected() == TEditList::Next::CloseScreen) {
            RefreshList();
            CloseScreen();
            return;
        }
        m_list.Select(LastControlIdx);
        RefreshList();
        OpenCurrent();
    }
    UpdateActions();
}

QString TCustomEntryForm::DeleteQuestionText()
{
    return DeleteQuestion(windowTitle());
}

void TCustomEntryForm::MaintDeleteExecute()
{
    // A row that cannot be posted must not be left behind while another one is deleted.
    if (!PostPending())
        return;
    // With an empty edit list the table's cursor stands on a deal the screen does not show.
    if (m_list.IsEmpty())
        return;
    if (MessageDlg(DeleteQuestionText(), mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    if (!HasCurrentRow() || DataSet()->IsEmpty())
        return;
    bool ok = false;
    DeleteRecord(ok);
    if (!ok)
        return;
    DataSet()->Delete();
    MaintRemoveExecute();
}

void TCustomEntryForm::MaintRemoveExecute()
{
    if (m_list.RemoveSelected() == TEditList::Next::CloseScreen) {
        RefreshList();
        CloseScreen();
        return;
    }
    RefreshList();
    OpenCurrent();
}

void TCustomEntryForm::MaintTransmitExecute()
{
    InTransmit = true;
    UpdateActions();
    // Exit stays disabled only while this runs, whichever way it ends.
    const auto reset = qScopeGuard([this] {
        InTransmit = false;
        UpdateActions();
    });
    if (SessionInProgress && SessionInProgress()) {
        MessageDlg(kSessionInProgress, mtConfirmation, mbOK);
        return;
    }
    ClearErrors();
    PostPending();
    QStringList list = m_list.Checked();
    TransmitRecords(list);
    switch (m_list.RemoveReturned(list)) {
    case TEditList::Next::ShowCurrentMessages:
        ShowAnswered();
        PopulateErrors();
        break;
    case TEditList::Next::CloseScreen:
        RefreshList();
        CloseScreen();
        return;
    case TEditList::Next::OpenSelected:
        RefreshList();
        OpenCurrent();
        break;
    }
}

bool TCustomEntryForm::IsTransmittable()
{
    const bool ready = IsReadyToSend();
    if (m_list.Selected() >= 0 && m_clbControls->isEnabled())
        MarkInList(m_list.Selected(), ready);
    return ready;
}

void TCustomEntryForm::DoValidation(TCDV* engine)
{
    if (engine != nullptr)
        MaintTransmit->setEnabled(HasCurrentRow() && IsTransmittable());
}

void TCustomEntryForm::UpdateActions()
{
    Dataset* d = DataSet();
    const bool editing = d != nullptr && (d->State() == kyx::db::dsEdit || d->State() == kyx::db::dsInsert);
    MaintSave->setEnabled(editing || AlwaysCanSave);
    MaintCancel->setEnabled(editing);
    MaintRemove->setEnabled(m_engine != nullptr && m_list.CanRemove() && HasCurrentRow());
    MaintExit->setEnabled(!InTransmit);
}

