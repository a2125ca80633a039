/*
 * Runs the dialog that starts a registration: bound edits write into the row the caller appended,
 * and rule runs switch Done and Preload on or off. The constructor binds the controls and fills
 * the deal types; the first showing attaches the rule engine, restores the last choices and may
 * propose a number. Done and Preload both go through KeepDeal, which opens an existing
 * registration, or reserves the number and initialises the row, or asks for another try. Preload
 * then sends its inquiries and posts the row. m_busy holds off button refreshes meanwhile, and
 * m_proposal carries the counter's number from its proposal to the reservation.
 */
#include "screens/newtrans/ufrmNewTransaction.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/uCustomEntryForm.h"
#include "screens/rules/RegtFieldRules.h"
#include "ui_ufrmNewTransaction.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <exception>
#include <tuple>

using namespace newtrans;

namespace
{

// Callers test this before they write fields or post, because LocateExisting cancels the appended
// row and may leave a registration that is only being browsed.
bool editing(const kyx::db::Dataset& d)
{
    return d.State() == kyx::db::dsEdit || d.State() == kyx::db::dsInsert;
}

void ShowError(const QString& text)
{
    MessageDlg(text, mtError, mbOK);
}

} // namespace

// The closures keep the application pointer and read or write it when called, so the application
// must outlive the dialog. The list inputs, InsKeys and Company are read once, here.
TfrmNewTransaction::TEnvironment TfrmNewTransaction::ApplicationEnvironment(TCustomKYXApplication* app)
{
    TEnvironment env;
    // Without an application the function members stay empty and Company stays null; the dialog
    // tests for both before using them.
    if (app == nullptr)
        return env;
    env.ListInputs.ProcType = app->GetRegProcType();
    env.ListInputs.Station = app->GetStationType();
    env.ListInputs.AllowInTransit = app->GetAllowInTransit();
    env.ListInputs.SalvageProfile = app->GetSalvageProfileStatus();
    env.ListInputs.OLAProfile = app->GetOLAProfileStatus();
    // The host library is asked for its code only when one of these two profiles is on; otherwise
    // HostCode3 keeps its default.
    if (env.ListInputs.SalvageProfile || env.ListInputs.OLAProfile)
        env.ListInputs.HostCode3 = kyx::vantrel().VantrelGetCode3();
    env.LastRegtType = [app] { return app->GetLastRegtType(); };
    env.SetLastRegtType = [app](int value) { app->SetLastRegtType(value); };
    env.LastTemplate = [app] { return app->GetLastTemplate(); };
    env.SetLastTemplate = [app](const QString& value) { app->SetLastTemplate(value); };
    env.SetRegistrationPreload = [app](bool value) { app->RegistrationPreload = value; };
    env.InsKeys = app->InsKeys();
    env.Company = app->HasCompany() ? app->Company() : nullptr;
    env.LogError = [app](const QString& text, const QString& source) { app->LogError(text, source); };
    return env;
}

TfrmNewTransaction::TfrmNewTransaction(TdmProcess& process, const TEnvironment& environment, TCDVScheme* scheme,
                                       TCDVComboItemList* lists, QWidget* parent)
    : TKyxFormBase<QDialog>(parent), m_process(process), m_env(environment),
      m_source(new kyx::db::DataSource(process.tblRegT.get(), this))
{
    setObjectName(QStringLiteral("frmNewTransaction"));
    CDVNew.setObjectName(QStringLiteral("CDVNew"));
    TdmDDV* const ddv = process.SharedData();
    // A scheme passed in wins over that of the shared data module; with neither, the engine gets
    // nullptr. The combo list follows the same order and has to be set before FillDealTypes looks
    // up the deal types in it.
    CDVNew.SetCDVScheme(scheme != nullptr ? scheme : (ddv != nullptr ? &ddv->CDVScheme : nullptr));
    CDVNew.SetComboList(lists != nullptr ? lists : (ddv != nullptr ? &ddv->CDVComboItems : nullptr));
    // A disabled field keeps what it holds: the dialog only starts the deal.
    CDVNew.SetDisableAction(cdaKeepData);
    CDVNew.SetTable(process.tblRegT->CDVDataSet());
    Templates = [this] { return StoredTemplates(); };
    // Built anew at each call: the steps come from the data module, and the log, which HooksOf
    // leaves empty, from this dialog's environment.
    InquiryHooks = [this] {
        newtrans::TInquiryHooks hooks = HooksOf(m_process);
        hooks.LogError = m_env.LogError;
        return hooks;
    };
    BuildControls();
    FillDealTypes();
}

// The child controls live on until the base class destructor, so the engine is switched off and
// detached here, while the dialog and its controls are still whole.
TfrmNewTransaction::~TfrmNewTransaction()
{
    CDVNew.SetActive(false);
    CDVNew.SetRootContainer(nullptr);
}

kyx::db::Dataset& TfrmNewTransaction::Row() const
{
    return *m_process.tblRegT;
}

void TfrmNewTransaction::BuildControls()
{
    // Only a local: setupUi creates the widgets as children of the dialog, so the pointers copied
    // below stay valid once ui is gone.
    Ui::frmNewTransaction ui;
    ui.setupUi(this);
    edtControlNumber = ui.edtControlNumber;
    dbgDealType = ui.dbgDealType;
    cmbTemplate = ui.cmbTemplate;
    edtTitle = ui.edtTitle;
    edtName = ui.edtName;
    edtVIN = ui.edtVIN;
    edtPlate = ui.edtPlate;
    cbRenTransType = ui.cbRenTransType;
    btnDone = ui.btnDone;
    btnPreload = ui.btnPreload;
    btnCancel = ui.btnCancel;
    BindControls();
    edtName->installEventFilter(this);
    KyxCore().SetSpecialChars(edtName, m_env.InsKeys);
    // wide enough to show a whole VIN
    edtVIN->setMinimumWidth(edtVIN->fontMetrics().horizontalAdvance(QStringLiteral("1HGCM82633A004352")) + 16);

    connect(btnDone, &QPushButton::clicked, this, [this] { DoneClicked(); });
    connect(btnPreload, &QPushButton::clicked, this, [this] { PreloadClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex. Restoring the
    // last template therefore does not reach TemplatePicked, and Activate hands over the name
    // itself.
    connect(cmbTemplate, &QComboBox::activated, this, [this](int index) { TemplatePicked(index); });
    // After the group has written the choice into the row.
    if (auto* group = dbgDealType->findChild<QButtonGroup*>())
        connect(group, &QButtonGroup::idClicked, this, [this](int index) { DealTypeClicked(index); });
}

// The field's own width sets an edit's length on binding; the dialog then keeps its edits to what each number
// takes (0: the field's width).
void TfrmNewTransaction::BindControls()
{
    const auto bind = [this](auto* control, const char* field) {
        control->SetDataSource(m_source);
        control->SetDataField(QString::fromLatin1(field));
    };
    // Go by this table for where a value is stored, not by the field names: the check digits typed
    // in edtName go to MakeReq, and further down the deal type code goes to VehColor.
    const std::tuple<TCDVDBEdit*, const char*, int> edits[] = {
        {edtControlNumber, "Control", 8}, {edtTitle, "TitleNum", 8}, {edtName, "MakeReq", 2},
        {edtVIN, "VehVIN", 17}, {edtPlate, "RepPlate", 0}};
    for (const auto& [edit, field, maxLength] : edits) {
        bind(edit, field);
        if (maxLength > 0)
            edit->SetLengthLimit(maxLength);
    }
    bind(dbgDealType, "VehColor");
    bind(cbRenTransType, "PlateTagCode");
}

void TfrmNewTransaction::FillDealTypes()
{
    m_listChoice = ChooseDealTypeList(m_env.ListInputs);
    const TCDVComboItemList* lists = CDVNew.ComboList();
    // Either the list or the whole lookup store may be missing; the group then gets no items from
    // here, and the range check in ApplyDealType keeps an index from reaching past its values.
    const TCDVComboItem* list = lists != nullptr ? lists->LookupListByName(m_listChoice.ListName) : nullptr;
    if (list != nullptr)
        dbgDealType->SetItems(list->DescList(), list->CodeList(), 1);
    if (m_listChoice.Shrink) {
        adjustSize();
        dbgDealType->setMaximumHeight(ShrunkHeight(dbgDealType->sizeHint().height()));
    }
}

void TfrmNewTransaction::showEvent(QShowEvent* event)
{
    TKyxFormBase<QDialog>::showEvent(event);
    // Qt sends a show event each time the window is shown again. The flag is set before the setup
    // runs, so a show event arriving during it cannot start it a second time.
    if (!m_shown) {
        m_shown = true;
        FirstShow();
        Activate();
    }
}

void TfrmNewTransaction::FirstShow()
{
    // Container and profile are set before the engine goes active, so the validation that
    // ApplyDealType triggers below already runs with this dialog's rules.
    CDVNew.SetRootContainer(this);
    CDVNew.ApplyProfile(QStringLiteral("INIT frmNewTransaction"));
    CDVNew.SetActive(true);
    const int stored = m_env.LastRegtType ? m_env.LastRegtType() : 0;
    const int index = InitialDealTypeIndex(stored, int(dbgDealType->Items().size()));
    dbgDealType->SetItemIndex(index);
    // This also refills the template box, so the last template can be looked up only afterwards.
    // One that does not fit the deal type is not in the box: findText gives -1 and the box keeps
    // whatever the refill left selected.
    ApplyDealType(index);
    const QString last = m_env.LastTemplate ? m_env.LastTemplate() : QString();
    const int templateIndex = cmbTemplate->findText(last);
    if (templateIndex >= 0)
        cmbTemplate->setCurrentIndex(templateIndex);
    edtControlNumber->setFocus();
}

void TfrmNewTransaction::Activate()
{
    // Once: proposing again on every activation would overwrite what the clerk typed meanwhile.
    TCompany* company = m_env.Company;
    // A number is proposed only with automatic numbering and while the row accepts writes. It is
    // kept in m_proposal because KeepDeal later passes it to ReserveControlNumber beside the
    // number the clerk accepted.
    if (company != nullptr && company->UseAutoControl() && editing(Row())) {
        m_proposal = company->GetNextCntrl();
        Row().FieldByName(QStringLiteral("Control"))->SetAsString(m_proposal);
        CDVNew.FieldValidations(QStringLiteral("Control"), true);
    }
    // ApplyDealType cleared this name during FirstShow; the template restored in the box is put
    // back here.
    m_process.CurrentDefaultName = cmbTemplate->currentText();
}

void TfrmNewTransaction::DealTypeClicked(int index)
{
    // Must come before the index is reset: a QComboBox can select its first entry by itself when
    // items are added to an empty box.
    ApplyDealType(index);
    // The box shows what the deal starts from: no template until the clerk picks one for the new deal type.
    cmbTemplate->setCurrentIndex(-1);
}

void TfrmNewTransaction::TemplatePicked(int index)
{
    m_process.CurrentDefaultName = cmbTemplate->itemText(index);
}

void TfrmNewTransaction::ApplyDealType(int index)
{
    kyx::db::Dataset& row = Row();
    // An index outside the list, such as -1 for no choice, writes nothing to the row; the
    // templates are still refilled and the template name cleared.
    if (editing(row) && index >= 0 && index < dbgDealType->Values().size()) {
        // Cleared first, so that validating the new deal type does not meet the tag code chosen
        // for the previous one.
        row.FieldByName(QStringLiteral("PlateTagCode"))->Clear();
        row.FieldByName(QStringLiteral("VehColor"))->SetAsString(dbgDealType->Values().at(index));
        CDVNew.FieldValidations(QStringLiteral("VehColor"), true);
    }
    RefillTemplates();
    m_process.CurrentDefaultName.clear();
}

void TfrmNewTransaction::RefillTemplates()
{
    cmbTemplate->clear();
    const QList<QPair<QString, QString>> all = Templates ? Templates() : QList<QPair<QString, QString>>();
    // The code is read from the radio group, not from the row, so the group must already hold the
    // new choice when this runs.
    cmbTemplate->addItems(TemplatesFor(DealTypeCode(), all));
}

// When reading fails part-way, the templates gathered before the error are still returned.
QList<QPair<QString, QString>> TfrmNewTransaction::StoredTemplates() const
{
    QList<QPair<QString, QString>> templates;
    try {
        kyx::db::Query query(&Row().GetSession(), kyx::db::Session::dbCompany,
                             QStringLiteral("select DefaultName, PlateTagCode from Defaults order by Id"));
        query.Open();
        for (; !query.Eof(); query.Next())
            templates.append({query.Fields(0)->AsString(), query.Fields(1)->AsString()});
    } catch (const std::exception&) {
        // a company folder without its template table offers no templates
    }
    return templates;
}

QString TfrmNewTransaction::ControlText() const
{
    return edtControlNumber->text().trimmed();
}

QString TfrmNewTransaction::DealTypeCode() const
{
    return dbgDealType->Value();
}

void TfrmNewTransaction::DoValidation(TCDV* engine)
{
    // Runs of other engines do not concern these buttons. While a deal is being kept, refreshing
    // would enable buttons the click handlers have just disabled; the handlers refresh them
    // afterwards if the dialog stays open.
    if (engine != &CDVNew || m_busy)
        return;
    RefreshButtons();
}

void TfrmNewTransaction::RefreshButtons()
{
    // Both go off before the checks, so they stay off if one of the checks below throws.
    btnDone->setEnabled(false);
    btnPreload->setEnabled(false);
    TNewTransactionState state;
    state.ControlValid = CDVNew.AreFieldsValid(QStringLiteral("Control"), nullptr);
    state.DealTypeValid = CDVNew.AreFieldsValid(QStringLiteral("VehColor"), nullptr) && !DealTypeCode().isEmpty();
    const QString control = ControlText();
    // An empty number counts as taken, and the short circuit then spares the lookup.
    state.ControlTaken = control.isEmpty() || m_process.ControlExists(control);
    state.Plate = edtPlate->text().trimmed();
    state.Title = edtTitle->text().trimmed();
    state.VIN = edtVIN->text().trimmed();
    const TNewTransactionButtons buttons = EnabledButtons(state);
    btnDone->setEnabled(buttons.Done);
    btnPreload->setEnabled(buttons.Preload);
}

bool TfrmNewTransaction::eventFilter(QObject* watched, QEvent* event)
{
    // "#" has no place in check digits.
    if (watched == edtName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QStringLiteral("#"))
        return true;
    return TKyxFormBase<QDialog>::eventFilter(watched, event);
}

void TfrmNewTransaction::keyPressEvent(QKeyEvent* event)
{
    // Noted before the base class handles the key, because QDialog rejects on Esc and
    // ExecuteNewTransaction reads the flag after the dialog has closed. Leaving with the Cancel
    // button does not set it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        m_escaped = true;
    TKyxFormBase<QDialog>::keyPressEvent(event);
}

void TfrmNewTransaction::WriteEdits()
{
    // An edit can still hold text that has not reached the row, for instance when a button is
    // triggered without the focus leaving the edit. Edits without changes are skipped, so their
    // fields are not written again.
    for (TCDVDBEdit* edit : {edtControlNumber, edtTitle, edtVIN, edtName, edtPlate}) {
        if (edit->Link()->IsModified())
            edit->Link()->UpdateRecord();
    }
}

void TfrmNewTransaction::LocateExisting(const QString& control)
{
    // The appended row is dropped before moving, so that no half-filled registration is kept
    // beside the one found.
    Row().Cancel();
    Row().Locate(QStringLiteral("Control"), control);
}

bool TfrmNewTransaction::KeepDeal(const QString& control)
{
    // A number that is already registered needs no reservation, so this path leaves the company
    // counter alone.
    if (m_process.ControlExists(control)) {
        LocateExisting(control);
        return true;
    }
    // The lookup goes along as a callback to be repeated inside the write transaction: a
    // registration added since the check above comes back as Taken.
    const TReservation reservation =
        ReserveControlNumber(Row().GetSession(), m_env.Company, control, m_proposal,
                             [this](const QString& number) { return m_process.ControlExists(number); });
    switch (reservation.Result) {
    case TReserveResult::Taken:
        LocateExisting(control);
        return true;
    case TReserveResult::Retake:
        MessageDlg(QStringLiteral("Control number %1 has just been taken at another workstation. "
                                  "The next free number, %2, is proposed.")
                       .arg(control, reservation.Control),
                   mtInformation, mbOK);
        // Field and proposal change together. If 100 was lost and 101 comes back, both hold 101,
        // so the next press passes 101 as the proposal and, unless the clerk retypes it, as the
        // accepted number too.
        m_proposal = reservation.Control;
        Row().FieldByName(QStringLiteral("Control"))->SetAsString(m_proposal);
        CDVNew.FieldValidations(QStringLiteral("Control"), true);
        return false;
    case TReserveResult::Reserved:
        break;
    }
    // Reached only with Reserved, so the row is not initialised with a number that was refused.
    m_process.InitRegRecord(Row(), control);
    return true;
}

void TfrmNewTransaction::Remember()
{
    // The position in the list is stored, not the code. A later dialog may show another list,
    // which is why FirstShow passes the position through InitialDealTypeIndex together with the
    // item count.
    if (m_env.SetLastRegtType)
        m_env.SetLastRegtType(dbgDealType->ItemIndex());
    if (m_env.SetLastTemplate)
        m_env.SetLastTemplate(cmbTemplate->currentText());
}

void TfrmNewTransaction::DoneClicked()
{
    // Set before WriteEdits, since writing fields can set off rule runs that would otherwise
    // refresh the buttons.
    m_busy = true;
    btnDone->setEnabled(false);
    btnCancel->setEnabled(false);
    // Runs on each way out, the early returns included, so Cancel works again whenever the dialog
    // stays open.
    auto restore = qScopeGuard([this] {
        m_busy = false;
        btnCancel->setEnabled(true);
        RefreshButtons();
    });
    WriteEdits();
    try {
        // A newly proposed number or an error leaves the dialog open, and the choices are not
        // remembered.
        if (!KeepDeal(ControlText()))
            return;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    Remember();
    accept();
}

void TfrmNewTransaction::PreloadClicked()
{
    btnPreload->setEnabled(false);
    WriteEdits();
    // Asked before anything is reserved, so going back to correct the VIN leaves the counter and
    // the stored registrations unchanged.
    if (VinNeedsConfirmation(edtVIN->text()) &&
        MessageDlg(QStringLiteral("Entered VIN is not 17 characters, please check and confirm"), mtConfirmation,
                   mbOKCancel) != mrOk) {
        edtVIN->setFocus();
        RefreshButtons();
        return;
    }
    const QString control = ControlText();
    if (m_process.ControlExists(control)) {
        // The number is a deal already: nothing is sent that would overwrite it.
        LocateExisting(control);
        Remember();
        done(mrPreload);
        return;
    }
    if (KeepAndPreload(control))
        done(mrPreload);
    else
        RefreshButtons();
}

// Stores the new deal and sends its preloads with the rules held off meanwhile; true when the deal was kept.
bool TfrmNewTransaction::KeepAndPreload(const QString& control)
{
    bool kept = false;
    m_busy = true;
    m_process.SuspendCDV(true);
    // The rules resume while m_busy is still set, so runs they set off do not refresh the buttons.
    // Unlike Done, this path remembers the choices even when the deal was not kept.
    auto resume = qScopeGuard([this] {
        m_process.SuspendCDV(false);
        Remember();
        m_busy = false;
    });
    try {
        // If this throws, kept stays false: nothing is sent and the dialog stays open.
        kept = KeepDeal(control);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    if (kept)
        SendPreloads(control);
    return kept;
}

void TfrmNewTransaction::SendPreloads(const QString& control)
{
    // Written for other deal types too, as false, so the flag of an earlier RO deal does not
    // linger.
    if (m_env.SetRegistrationPreload)
        m_env.SetRegistrationPreload(DealTypeCode() == u"RO");
    const QList<TInquiryRequest> requests = PreloadInquiries(edtPlate->text().trimmed(), edtVIN->text().trimmed(),
                                                             edtTitle->text().trimmed(), edtName->text().trimmed());
    try {
        // Each inquiry gets a reference of its own, with the control number as requestor. The
        // first error ends the loop: if the second of three requests fails, the third is not sent.
        for (const TInquiryRequest& request : requests)
            SendPreloadInquiry(*m_process.tblInq, request, m_process.NextRandomInq(), control, InquiryHooks());
    } catch (const std::exception& e) {
        // The deal is kept and opened whatever the host said; the clerk learns that the preload failed.
        ShowError(QStringLiteral("The deal could not be preloaded: %1").arg(QString::fromUtf8(e.what())));
    }
    // A separate try, so that a failed inquiry does not keep the deal from being posted. If
    // posting itself fails, the plate rule is skipped.
    try {
        if (editing(Row()))
            m_process.PostNewReg();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    if (CheckDEFYPlateOnExit)
        CheckDEFYPlateOnExit(QString(), QString());
}

int ExecuteNewTransaction(TdmProcess& process, QWidget* parent,
                          std::function<void(const QString&, const QString&)> checkPlate)
{
    // The null scheme and lists make the constructor take those of the process's shared data
    // module.
    TfrmNewTransaction dialog(process, TfrmNewTransaction::ApplicationEnvironment(ApplicationOf(parent)), nullptr,
                              nullptr, parent);
    dialog.CheckDEFYPlateOnExit = std::move(checkPlate);
    const int result = ExecModal(dialog);
    // Esc leaves the dialog only: the entry screen stays open even when the new deal was its only one.
    if (auto* entry = dynamic_cast<TCustomEntryForm*>(parent);
        entry != nullptr && result == QDialog::Rejected && dialog.Escaped())
        entry->KeepOpenAfterCancel();
    return result;
}
