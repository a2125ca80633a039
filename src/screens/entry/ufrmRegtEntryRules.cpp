// The registration screen's field rules: what happens when the clerk enters, leaves or changes particular
// controls. The rules themselves are plain functions over the row (screens/rules); here they are bound.
#include "screens/entry/ufrmRegtEntry.h"

#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/LoanerOwnerFit.h"
#include "screens/entry/RegtEntryLayout.h"
#include "screens/rules/PlateSeriesRules.h"
#include "screens/rules/RegtFieldRules.h"
#include "screens/rules/TitlePreload.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTabWidget>

using kyx::db::Dataset;

namespace
{
// Controls whose leaving runs the plate-series rule.
const char* const kPlateExits[] = {"edtTransferPlate", "edtRenIssuePlate", "edtReIssePlate"};
// Controls whose entering and leaving the screen watches.
const char* const kWatched[] = {"edtTransferPlate", "edtRenIssuePlate", "edtReIssePlate", "cbReissueROType",
                                "cbVehBody",        "edtVehVIN",        "edtsalCost",     "edtrenCost",
                                "edtTitle",         "edtLienTitle",     "edtLienVIN"};
} // namespace

// Every rule that writes to the row passes through here first and gives up on false. An inactive
// dataset, or an empty one that is not being inserted into, has no row to edit. A row already in
// dsEdit or dsInsert is left in that state, so calling this several times in one handler is
// harmless.
bool TfrmRegtEntry::EnsureEditing()
{
    Dataset& row = *m_process->tblRegT;
    if (!row.Active() || (row.IsEmpty() && row.State() != kyx::db::dsInsert))
        return false;
    if (row.State() != kyx::db::dsEdit && row.State() != kyx::db::dsInsert)
        row.Edit();
    return true;
}

void TfrmRegtEntry::Validate(const QStringList& columns)
{
    for (const QString& column : columns) {
        if (m_process->ddvRegT().Active())
            m_process->ddvRegT().FieldValidations(column, true);
    }
    // repaint() paints at once instead of queuing a paint event, so the error list is current
    // before the handler goes on, for instance to a message box.
    lbErrors()->repaint();
}

// Leaving a plate field passes two empty strings; a choice from a transaction-type list passes the
// chosen code. The columns the rule returns are validated afterwards, when its changes are in the
// row.
void TfrmRegtEntry::CheckDEFYPlateOnExit(const QString& plateTagCode, const QString& repPlate)
{
    if (!EnsureEditing())
        return;
    QString transfer;
    // The transfer plate comes from the control and not from the row. The event filter sees the
    // focus loss before the control handles it, so the row may not hold the typed text yet.
    if (auto* edit = qobject_cast<QLineEdit*>(Control(QStringLiteral("edtTransferPlate"))))
        transfer = edit->text();
    kyx::TDatasetFields row(*m_process->tblRegT);
    // Without an application object the mandate counts as off.
    const bool mandate = App() != nullptr && App()->GetJAN1MandateStatus();
    const TPlateSeriesResult r = CheckDEFYPlate(row, {plateTagCode, repPlate, transfer, mandate, false});
    Validate(r.Validate);
}

void TfrmRegtEntry::WireRules()
{
    WireInputRules();
    WireListRules();
    WireOwnerRules();
}

// What the clerk may type, and the fields whose entering and leaving the screen watches.
void TfrmRegtEntry::WireInputRules()
{
    for (const char* name : kWatched) {
        // The filter leads to eventFilter below, which hands focus changes to ControlEntered and
        // ControlLeft. A name with no control on the form is skipped.
        if (QWidget* w = Control(QString::fromLatin1(name)))
            w->installEventFilter(this);
    }
    // Duplicate registration cards and the title number take digits only.
    for (const char* name : {"edtDupRegistration", "edtRenDupRegi"}) {
        // The star lets the field be emptied again. The control is the validator's parent and
        // deletes it.
        if (auto* e = qobject_cast<QLineEdit*>(Control(QString::fromLatin1(name))))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    }
    // Hyphens belong in policy numbers and last names.
    for (const char* name : {"edtVehInsPolicy", "edtRenInsPolicy", "cbOwner1LName", "cbOwner2LName",
                             "edtLessee1LName", "edtLessee2LName"}) {
        if (QWidget* w = Control(QString::fromLatin1(name))) {
            KyxCore().SetSpecialChars(w, QStringLiteral("-"));
            // In an editable combo the clerk types into the inner line edit, a widget of its own,
            // so the setting is needed there too. A combo that is not editable has none.
            if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit() != nullptr)
                KyxCore().SetSpecialChars(combo->lineEdit(), QStringLiteral("-"));
        }
    }
}

// A choice from the transaction-type and body lists runs its rule at once.
void TfrmRegtEntry::WireListRules()
{
    for (const char* name : {"cbTransType", "cbRenTransType"}) {
        auto* combo = dynamic_cast<TCDVDBComboBox*>(Control(QString::fromLatin1(name)));
        if (combo == nullptr)
            continue;
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address.
        const bool renewal = QByteArray(name) == "cbRenTransType";
        // activated comes only from a choice by the user, not from setting the index in code, so
        // showing another row does not run these rules.
        connect(combo, &QComboBox::activated, this, [this, combo, renewal] {
            const QString chosen = combo->ChosenCode();
            // The row takes the chosen type at once: the plate-series rule below runs a validation pass, which
            // must not judge the transaction type by the one the row held before the choice.
            if (!chosen.isEmpty() && EnsureEditing())
                kyx::TDatasetFields(*m_process->tblRegT).setText(QStringLiteral("PlateTagCode"), chosen);
            if (renewal && EnsureEditing()) {
                kyx::TDatasetFields row(*m_process->tblRegT);
                // The application's preload flag falls only when ClearPreloadedPlate reports true;
                // otherwise it stays as it was.
                if (ClearPreloadedPlate(row) && App() != nullptr)
                    App()->RegistrationPreload = false;
            }
            CheckDEFYPlateOnExit(chosen, QString());
            // Needed besides the pass inside CheckDEFYPlateOnExit, which validates just the
            // columns its rule returns and nothing at all when the row cannot be edited.
            Validate({QStringLiteral("PlateTagCode")});
        });
    }
    if (auto* body = dynamic_cast<TCDVDBComboBox*>(Control(QStringLiteral("cbVehBody")))) {
        connect(body, &QComboBox::activated, this, [this, body] {
            const QString now = body->ChosenCode();
            if (EnsureEditing()) {
                kyx::TDatasetFields row(*m_process->tblRegT);
                // The rule gets the body before and after the choice. Going from A to B and then
                // to C without leaving the list gives the pairs A, B and B, C.
                Validate(BodyChanged(row, m_lastBody, now));
            }
            // Moved on even when the row could not be edited, so the next choice is compared with
            // this one. ControlEntered sets the starting value.
            m_lastBody = now;
        });
    }
}

void TfrmRegtEntry::WireOwnerRules()
{
    if (auto* box = qobject_cast<QAbstractButton*>(Control(QStringLiteral("dcbOutOfCountry")))) {
        connect(box, &QAbstractButton::clicked, this, [this] {
            // Until a control lying directly in grpOwners has had the focus, eventFilter has not
            // set m_ownEntered and the click changes nothing.
            if (!m_ownEntered || !EnsureEditing())
                return;
            kyx::TDatasetFields row(*m_process->tblRegT);
            Validate(OutOfCountryCleared(row));
        });
    }
    if (QWidget* owners = Page(QStringLiteral("tbsOwner")); owners != nullptr) {
        if (auto* group = owners->findChild<QGroupBox*>(QStringLiteral("grpOwners")))
            for (QWidget* w : group->findChildren<QWidget*>())
                w->installEventFilter(this);
    }
    if (auto* box = qobject_cast<QAbstractButton*>(Control(QStringLiteral("dcbIsLoaner")))) {
        // clicked comes only from the clerk (mouse or space), never from showing a row.
        connect(box, &QAbstractButton::clicked, this, [this, box](bool checked) {
            // LoanerOwner is a callable that may be unset; without it there is no company to fill
            // in and the rule is off.
            if (!EnsureEditing() || !LoanerOwner)
                return;
            const TLoanerOwner company = LoanerOwner();
            // The fit is tested only when the box is being ticked, and before LoanerChanged, so a
            // refusal leaves the row's owner fields untouched.
            if (checked && !LoanerFits(*box, *m_process->tblRegT, company))
                return;
            kyx::TDatasetFields row(*m_process->tblRegT);
            const QStringList changed = LoanerChanged(row, checked, company);
            if (changed.contains(QStringLiteral("Own1LastName")))
                m_process->ddvRegT().ValidateUIField(QStringLiteral("Own1LastName"), row.editText(QStringLiteral("Own1LastName")), true);
        });
    }
    if (m_btnPreload != nullptr)
        connect(m_btnPreload, &QPushButton::clicked, this, [this] { TitlePreload(false); });
}

// Watches focus changes without consuming them: the result is the base class's. A filter runs
// before the watched control handles the event, so both handlers see the control as it was just
// before the change.
bool TfrmRegtEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->parentWidget() != nullptr && w->parentWidget()->objectName() == u"grpOwners")
            m_ownEntered = true;
        ControlEntered(w);
    } else if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        const auto* f = static_cast<QFocusEvent*>(event);
        // A pop-up of the control itself (a combo's list) is not leaving it.
        if (f->reason() != Qt::PopupFocusReason)
            ControlLeft(static_cast<QWidget*>(watched));
    }
    return TCustomEntryForm::eventFilter(watched, event);
}

// Takes the snapshots that the leaving and choosing rules compare with later. They are shared
// members, not kept per control: m_enteredValue belongs to whichever line edit was entered last.
void TfrmRegtEntry::ControlEntered(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        m_enteredValue = edit->text();
    if (control->objectName() == u"cbVehBody")
        m_lastBody = kyx::TDatasetFields(*m_process->tblRegT).text(QStringLiteral("VehBody"));
    // Arms the DIN check in ControlLeft for one exit; either cost field arms it.
    if (control->objectName() == u"edtsalCost" || control->objectName() == u"edtrenCost")
        m_dinEntered = true;
}

// Runs the rule of the control just left. A rule that rejects the entry sets FocusMe, and
// SendFocusBack at the end acts on it.
void TfrmRegtEntry::ControlLeft(QWidget* control)
{
    const QString name = control->objectName();
    Dataset& regt = *m_process->tblRegT;
    // The same test as in EnsureEditing, but without starting an edit: merely passing through a
    // field must not put the row into edit state.
    if (!regt.Active() || (regt.IsEmpty() && regt.State() != kyx::db::dsInsert))
        return;
    for (const char* exit : kPlateExits) {
        if (name == QLatin1String(exit)) {
            CheckDEFYPlateOnExit(QString(), QString());
            // Plate fields end here and do not reach SendFocusBack.
            return;
        }
    }
    kyx::TDatasetFields row(regt);
    if (name == u"cbReissueROType") {
        if (EnsureEditing())
            Validate(ReissueMaterialExit(row));
    } else if (name == u"edtVehVIN") {
        const auto* edit = static_cast<QLineEdit*>(control);
        // The dialog appears only for a VIN that needs confirming. OK accepts it as typed; every
        // other answer brings the clerk back to the field.
        if (VinNeedsConfirmation(edit->text()) &&
            MessageDlg(kVinLengthQuestion, mtConfirmation, mbOK | mbCancel) != mrOk)
            FocusMe = control;
    } else if ((name == u"edtsalCost" || name == u"edtrenCost") && m_dinEntered) {
        // Cleared before the message box opens, so a further loss of focus cannot repeat the check
        // until a cost field is entered again.
        m_dinEntered = false;
        if (!m_process->IsSellerDINDiffThanProcessDealDIN(regt)) {
            MessageDlg(QStringLiteral("Seller DIN cannot be the same as processing Dealer DIN for Control %1")
                           .arg(row.text(QStringLiteral("Control"))),
                       mtError, mbOK);
            FocusMe = control;
        }
    } else if (name == u"edtTitle") {
        const QString title = static_cast<QLineEdit*>(control)->text().trimmed();
        // Looks the title up only if it really changed and VehColor holds "DT". Entering with
        // "123" and leaving with "123 " gives equal trimmed texts, so no preload runs.
        if (title != m_enteredValue.trimmed() && !title.isEmpty() && row.text(QStringLiteral("VehColor")) == u"DT")
            TitlePreload(true);
    } else if (name == u"edtLienTitle" || name == u"edtLienVIN") {
        Validate({name == u"edtLienTitle" ? QStringLiteral("OutOfStateTitle") : QStringLiteral("VehVIN")});
    }
    SendFocusBack();
}

void TfrmRegtEntry::SendFocusBack()
{
    if (FocusMe == nullptr)
        return;
    // The clerk goes back to the control once the focus change that left it is over.
    QPointer<QWidget> back = FocusMe;
    // Cleared before the call is queued, so one rejection moves the focus once. The QPointer copy
    // turns null if the control is destroyed before the queued call runs.
    FocusMe = nullptr;
    QMetaObject::invokeMethod(this, [back] {
        if (back)
            back->setFocus();
    }, Qt::QueuedConnection);
}

// Serves two roads. A changed title number (true) asks with check digits and a plate request while
// validation stays on; the preload button (false) asks with the VIN while the engine is suspended.
void TfrmRegtEntry::TitlePreload(bool duplicateTitle)
{
    if (!EnsureEditing())
        return;
    Dataset& regt = *m_process->tblRegT;
    // The control writes its text into the row before the row is read.
    if (regt.State() == kyx::db::dsEdit || regt.State() == kyx::db::dsInsert)
        emit EditSource()->updateData();
    kyx::TDatasetFields row(regt);
    TTitlePreloadRequest request;
    request.Control = row.text(QStringLiteral("Control"));
    request.TitleNumber = row.text(QStringLiteral("OutOfStateTitle"));
    if (duplicateTitle) {
        request.CheckDigits = row.text(QStringLiteral("VehDoors"));
        request.PlateRequest = true;
    } else {
        request.VIN = row.text(QStringLiteral("VehVIN"));
        // Paired with the resume in the guard below; both depend on duplicateTitle being false and
        // must stay in step.
        m_process->SuspendCDV(true);
    }
    // The lien-maintenance road posts the deal and resumes the engine also after an error.
    const auto resume = qScopeGuard([this, duplicateTitle] {
        if (duplicateTitle)
            return;
        // Posting comes first, so it still happens with the engine suspended. The guard runs when
        // the method ends, hence after the error message has been closed.
        PostPending();
        m_process->SuspendCDV(false);
    });
    // Called from a button signal and from an event filter, and Qt does not support exceptions
    // passing through its event handling, so the error is shown here.
    try {
        RunTitlePreload(*m_process, request);
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Error captured: ") + QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

void TfrmRegtEntry::RegisterContainers()
{
    // Pages are registered with their own valid and invalid images, the groups below with 0 for
    // both. Names not found on the form are skipped.
    TCDV& engine = m_process->ddvRegT();
    for (const TRegtPage& p : RegtPages()) {
        if (QWidget* page = Page(QString::fromLatin1(p.Name)))
            engine.AddContainer(page, p.ValidImage, p.InvalidImage);
    }
    // Groups the deal-type profiles show or hide on their own.
    for (const QString& name : {QStringLiteral("gbRenewal"), QStringLiteral("gbOutOfCountry"),
                               QStringLiteral("gbLienMaintenance"), QStringLiteral("pnlDestState")}) {
        if (auto* group = findChild<QGroupBox*>(name))
            engine.AddContainer(group, 0, 0);
    }
}

void TfrmRegtEntry::showEvent(QShowEvent* event)
{
    const bool first = !m_containersRegistered;
    TCustomEntryForm::showEvent(event);
    // The decoder falls back from the web service to the local one: the credit is read again on every show.
    ShowVinDecoderCredit();
    if (first) {
        // Set before registering, so a show event arriving meanwhile cannot add the containers a
        // second time. Later shows skip this block.
        m_containersRegistered = true;
        RegisterContainers();
    }
}
