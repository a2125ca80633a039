/*
 * Gathers the details of a driver licence or identification card and sends them as a DLDV inquiry,
 * or as a cache check, through the process object. The fields are typed, set by SetPerson and
 * SetLicence, or filled from a barcode in TakeScan; Request then turns them into one record.
 * DoDLDVInquiry checks the lengths and hands the record to SendDLDV, with a callback that looks
 * for missing fields and asks the user to confirm. The resulting status goes into m_session, and
 * status "S" closes the dialog. When the window is shown, showEvent picks one of three pages from
 * the company type and Tag.
 */
#include "screens/entry/ufrmDLDVInq.h"

#include "framework/cCompany.h"
#include "framework/cKyxTypes.h"
#include "framework/gui/DateMaskEdit.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessContext.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/DldvWidgets.h"
#include "screens/entry/udlgBarcode.h"
#include "screens/rules/DldvInquiryRules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

// Upper-cases what the user types. textEdited is not emitted for setText, so the handler cannot
// trigger itself, and values set by code keep their case. setText moves the cursor to the end, so
// its position is put back to allow typing in the middle.
QLineEdit* upperEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(pos);
    });
    return edit;
}

TDateMaskEdit* dateEdit(const QString& name)
{
    auto* edit = new TDateMaskEdit;
    edit->setObjectName(name);
    return edit;
}

QPushButton* button(const QString& caption, const QString& name, const QString& hint = {})
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(hint);
    // In a QDialog push buttons are auto-default, so Enter in a field would press one of them and
    // could start an inquiry.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// A caller that does not pass a session gets the dialog's own one, so the rest of the code can use
// m_session without a test.
TDLDVInq::TDLDVInq(TdmProcess* process, QWidget* parent) : TDLDVInq(process, m_ownSession, parent) {}

TDLDVInq::TDLDVInq(TdmProcess* process, TDldvSession& session, QWidget* parent)
    : QDialog(parent), m_process(process), m_session(session)
{
    setObjectName(QStringLiteral("DLDVInq"));
    setWindowTitle(QStringLiteral("DLDV Inquiry"));
    pcDLDVSupport = new QStackedWidget;
    pcDLDVSupport->setObjectName(QStringLiteral("pcDLDVSupport"));
    tsDLDV = BuildDLDVPage();
    tsAppSum = BuildAppSumPage();
    tsAmend = BuildAmendPage();
    for (QWidget* page : {tsDLDV, tsAppSum, tsAmend})
        pcDLDVSupport->addWidget(page);
    // showEvent replaces this for a company that is not a support company, and for Tag 1 or 2. A
    // support company with another Tag stays on the page that is current, at first this one.
    pcDLDVSupport->setCurrentWidget(tsAmend);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcDLDVSupport);
    // Comes last because it connects controls that the page builders create.
    ConnectDLDV();
}

QWidget* TDLDVInq::BuildDLDVPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDLDV"));
    auto* grid = new QGridLayout(page);
    DLState = new QComboBox;
    DLState->setObjectName(QStringLiteral("DLState"));
    DLState->setToolTip(QStringLiteral("Select the Onwer State from the list"));
    DLState->setMinimumWidth(220);
    // The process may be null, so neither its database session nor its application is read without
    // a test.
    dldvui::FillStates(DLState, m_process != nullptr ? &m_process->DbSession() : nullptr, false,
                       kyx::processing::stateCode(m_process != nullptr ? m_process->Application() : nullptr));
    QWidget* indicator = BuildIndicator();
    // Creates the edits, date buttons and number label that LayDLDVFields places, so it has to
    // come before that call.
    BuildDriverFields();
    LayDLDVFields(grid, indicator);
    // Row 11 follows rows 0 to 10 of LayDLDVFields, and row 12 takes the spare height. A field row
    // added there means moving both numbers here.
    grid->addLayout(BuildDLDVButtons(), 11, 0, 1, 3);
    grid->setRowStretch(12, 1); // a taller face of the window leaves its room below the buttons
    // The casts bring the date edits to QLineEdit, since a braced list in a range loop needs one
    // element type.
    for (QLineEdit* e : {DLNum, FirstName, MiddleName, LastName, Suffix, static_cast<QLineEdit*>(edtexp),
                         static_cast<QLineEdit*>(edtDOB)})
        dldvui::MarkWhileEmpty(e);
    dldvui::MarkWhileEmpty(DLState);
    return page;
}

// Driver licence or identification card, one of the two.
QWidget* TDLDVInq::BuildIndicator()
{
    rbDriverLicense = new QRadioButton(QStringLiteral("Driver License"));
    rbDriverLicense->setObjectName(QStringLiteral("rbDriverLicense"));
    rbIdCard = new QRadioButton(QStringLiteral("Identification Card"));
    rbIdCard->setObjectName(QStringLiteral("rbIdCard"));
    rgIndicator = new QButtonGroup(this);
    rgIndicator->setObjectName(QStringLiteral("rgIndicator"));
    // The ids matter: the idClicked handler in ConnectDLDV takes 1 as the identification card and
    // changes the number's caption.
    rgIndicator->addButton(rbDriverLicense, 0);
    rgIndicator->addButton(rbIdCard, 1);
    rbDriverLicense->setChecked(true);
    auto* indicator = new QWidget;
    indicator->setToolTip(QStringLiteral("Choose Either Driver License or Identification Card"));
    auto* ind = new QHBoxLayout(indicator);
    ind->setContentsMargins(0, 0, 0, 0);
    ind->addWidget(rbDriverLicense);
    ind->addWidget(rbIdCard);
    return indicator;
}

void TDLDVInq::BuildDriverFields()
{
    DLNum = upperEdit(QStringLiteral("DLNum"));
    edtexp = dateEdit(QStringLiteral("edtexp"));
    // The picker button is tied to its edit, so the edit has to exist first.
    ExpireDate = new TDatePickerButton(edtexp, QStringLiteral("ExpireDate"));
    FirstName = upperEdit(QStringLiteral("FirstName"));
    MiddleName = upperEdit(QStringLiteral("MiddleName"));
    LastName = upperEdit(QStringLiteral("LastName"));
    Suffix = upperEdit(QStringLiteral("Suffix"));
    // The limit holds for setText as well, which cuts longer text without notice. That is why
    // TakeScan tests the lengths before it fills these fields.
    DLNum->setMaxLength(dldv::kNumberLength);
    FirstName->setMaxLength(dldv::kFirstNameLength);
    MiddleName->setMaxLength(dldv::kMiddleNameLength);
    LastName->setMaxLength(dldv::kLastNameLength);
    Suffix->setMaxLength(dldv::kSuffixLength);
    edtDOB = dateEdit(QStringLiteral("edtDOB"));
    DOB = new TDatePickerButton(edtDOB, QStringLiteral("DOB"));
    chkForceDLDV = new QCheckBox(QStringLiteral("Re-run Inquiry"));
    chkForceDLDV->setObjectName(QStringLiteral("chkForceDLDV"));
    chkForceDLDV->setToolTip(QStringLiteral("Force DLDV Inquiry"));
    // Kept as a member, not made by the row helper, because its caption changes between "DL No :"
    // and "ID No :".
    lblDLNum = new QLabel(QStringLiteral("DL No :"));
    lblDLNum->setObjectName(QStringLiteral("lblDLNum"));
    lblDLNum->setBuddy(DLNum);
}

void TDLDVInq::LayDLDVFields(QGridLayout* grid, QWidget* indicator)
{
    // Adds one caption and its field, with an optional third column for the date buttons. The
    // widgets are created without a parent and get one when the grid belonging to the page takes
    // them.
    const auto row = [grid](int r, const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        if (extra != nullptr)
            grid->addWidget(extra, r, 2);
    };
    row(0, QStringLiteral("DL State :"), DLState);
    grid->addWidget(indicator, 1, 1, 1, 2);
    grid->addWidget(lblDLNum, 2, 0);
    grid->addWidget(DLNum, 2, 1);
    row(3, QStringLiteral("DL Expiration Date :"), edtexp, ExpireDate);
    row(4, QStringLiteral("First Name :"), FirstName);
    row(5, QStringLiteral("Middle :"), MiddleName);
    row(6, QStringLiteral("Last Name :"), LastName);
    row(7, QStringLiteral("Suffix :"), Suffix);
    row(8, QStringLiteral("DOB :"), edtDOB, DOB);
    grid->addWidget(new QLabel(QStringLiteral("(Fee Will Be Incurred)")), 9, 1);
    grid->addWidget(chkForceDLDV, 10, 1);
}

QHBoxLayout* TDLDVInq::BuildDLDVButtons()
{
    btnDLScan = button(QStringLiteral("DL Scan"), QStringLiteral("btnDLScan"));
    BtnInq = button(QStringLiteral("Inquiry"), QStringLiteral("BtnInq"), QStringLiteral("Perform DLDV Inquiry"));
    BtnCache = button(QStringLiteral("Check Cache"), QStringLiteral("BtnCache"),
                      QStringLiteral("Check the Cache whether the inquiry is already performed"));
    btnCancel = button(QStringLiteral("Cancel"), QStringLiteral("btnCancel"));
    // Has no parent yet; the caller's addLayout hands it and its buttons over to the page.
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnDLScan, BtnInq, BtnCache, btnCancel})
        buttons->addWidget(b);
    return buttons;
}

void TDLDVInq::ConnectDLDV()
{
    // idClicked reports user clicks only, so checking a radio button in code would leave the
    // caption as it was.
    connect(rgIndicator, &QButtonGroup::idClicked, this, [this](int id) {
        lblDLNum->setText(id == 1 ? QStringLiteral("ID No :") : QStringLiteral("DL No :"));
    });
    // These four are the fields FieldLeft has a branch for. A new check on leaving a field needs
    // both its branch there and its entry here.
    for (QWidget* w : {static_cast<QWidget*>(DLState), static_cast<QWidget*>(edtexp), static_cast<QWidget*>(edtDOB),
                       static_cast<QWidget*>(MiddleName)})
        w->installEventFilter(this);
    connect(btnDLScan, &QPushButton::clicked, this, &TDLDVInq::TakeScan);
    connect(BtnInq, &QPushButton::clicked, this, [this] { DoDLDVInquiry(false); });
    connect(BtnCache, &QPushButton::clicked, this, [this] { DoDLDVInquiry(true); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TDLDVInq::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        FieldLeft(watched);
    // The event is only observed, not consumed: the field still has to handle its own loss of
    // focus.
    return QDialog::eventFilter(watched, event);
}

// Checks a field once the focus has left it. FocusOut also arrives when the whole window loses the
// focus, so a check can run again on an unchanged value.
void TDLDVInq::FieldLeft(QObject* field)
{
    if (field == DLState) {
        // The only check here that takes the entry back: the state is deselected, whereas the two
        // date checks below warn and leave the date in place.
        if (dldv::NonParticipating(dldvui::SelectedStateCode(DLState))) {
            MessageDlg(dldv::kNonParticipatingMsg, mtError, TMsgDlgButtons{mbOK});
            DLState->setCurrentIndex(-1);
        }
    } else if (field == edtexp) {
        const QDate date = edtexp->AsDateTime();
        // Today still counts as valid; only an earlier date brings the warning. An incomplete date
        // is not valid and passes silently.
        if (date.isValid() && date < kyx::Today())
            MessageDlg(QStringLiteral("Expiration Date should not be in the Past!!"), mtWarning, TMsgDlgButtons{mbOK});
    } else if (field == edtDOB) {
        // Characters 7 to 10 are the year of a month/day/year text, and four-digit years compare
        // correctly as strings: "05/12/1899" gives "1899", which is below "1900" and warns, while
        // "01/01/1900" does not.
        if (edtDOB->AsDateTime().isValid() && edtDOB->text().mid(6, 4) < QLatin1String("1900"))
            MessageDlg(QStringLiteral("Given Date of Birth is older than 1900,Please Check!"), mtWarning,
                       TMsgDlgButtons{mbOK});
    } else if (field == MiddleName && MiddleName->text() == u"NONE") {
        // "NONE" stands for no middle name and must not go out as a name. Typed in small letters
        // it matches too, because upperEdit has already raised it.
        MiddleName->clear();
    }
}

// A copy of the fields as they are at this moment, without trimming. The cache flag is not a field
// of the page; DoDLDVInquiry sets it.
TDldvRequest TDLDVInq::Request() const
{
    TDldvRequest r;
    r.state = dldvui::SelectedStateCode(DLState);
    r.idCard = rbIdCard->isChecked();
    r.number = DLNum->text();
    r.expires = edtexp->text();
    r.firstName = FirstName->text();
    r.middleName = MiddleName->text();
    r.lastName = LastName->text();
    r.suffix = Suffix->text();
    r.dob = edtDOB->text();
    r.force = chkForceDLDV->isChecked();
    return r;
}

void TDLDVInq::SetPerson(const QString& first, const QString& middle, const QString& last, const QString& suffix)
{
    FirstName->setText(first);
    MiddleName->setText(middle);
    LastName->setText(last);
    Suffix->setText(suffix);
}

// Unlike SetPerson, which overwrites its four fields even with empty text, this leaves a field
// alone when its value is blank. A caller that knows only the number therefore keeps the date and
// state already entered.
void TDLDVInq::SetLicence(const QString& number, const QString& dobMDY, const QString& state)
{
    if (!number.trimmed().isEmpty())
        DLNum->setText(number.trimmed());
    if (!dobMDY.trimmed().isEmpty())
        edtDOB->setText(dobMDY.trimmed());
    if (!state.trimmed().isEmpty())
        SetDLState(state.trimmed());
}

void TDLDVInq::SetDLState(const QString& jurisdiction)
{
    dldvui::FillStates(DLState, m_process != nullptr ? &m_process->DbSession() : nullptr, false, jurisdiction);
}

void TDLDVInq::TakeScan()
{
    // Its own window, centred on the screen: the scanner's "@" and the other characters the entry screens
    // refuse at the keyboard are the barcode's text.
    TfrmBarcode scan;
    // Cancelling the scan leaves all the fields untouched.
    if (ExecModal(scan) != QDialog::Accepted)
        return;
    if (!scan.IsScanned() || !scan.Acceptable()) {
        MessageDlg(QStringLiteral("The barcode could not be read. Please scan the licence again."), mtError,
                   TMsgDlgButtons{mbOK});
        return;
    }
    const TLicenceCard& card = scan.Card();
    // A scratch request holding just the five values that have a length limit. Nothing is written
    // to the page until they have passed the test.
    TDldvRequest scanned;
    scanned.number = card.ID;
    scanned.firstName = card.FName;
    scanned.middleName = card.MName;
    scanned.lastName = card.LName;
    scanned.suffix = card.NSuffix;
    const QString overlong = dldv::OverlongFields(scanned);
    if (!overlong.isEmpty()) {
        // The licence's values are taken whole or not at all: a cut name would verify another person.
        MessageDlg(QStringLiteral("The scanned licence was not taken:") + overlong, mtError, TMsgDlgButtons{mbOK});
        return;
    }
    DLNum->setText(card.ID);
    edtexp->setText(licence::CardDateToMDY(card, card.ExpDate));
    // The card's "NONE" means that there is no such name, so it is not copied as one.
    if (card.FName != u"NONE")
        FirstName->setText(card.FName);
    if (card.MName != u"NONE")
        MiddleName->setText(card.MName);
    LastName->setText(card.LName);
    Suffix->setText(card.NSuffix);
    edtDOB->setText(licence::CardDateToMDY(card, card.BirthDate));
    SetDLState(card.State);
}

// Shows the data to be sent and returns true only if the user confirms it.
bool TDLDVInq::DLDVDataEntered(const TDldvRequest& request)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), dldv::ConfirmationText(request),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("dlgDLDVConfirm"));
    QPushButton* confirm = box.addButton(QStringLiteral("Confirm"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(confirm);
    const int result = ExecModal(box);
    // With buttons added by addButton the result of a QMessageBox is not a standard code, so the
    // clicked button is compared. A box that ends with mrOk without a click also counts as
    // confirmed.
    return box.clickedButton() == confirm || result == mrOk;
}

// Serves both buttons: true for "Check Cache", false for "Inquiry". Without a process there is
// nothing to send through, so it does nothing.
void TDLDVInq::DoDLDVInquiry(bool cache)
{
    if (m_process == nullptr)
        return;
    TDldvRequest request = Request();
    request.cache = cache;
    // Lengths are tested before SendDLDV is called, but missing fields only inside the callback,
    // when SendDLDV asks for confirmation.
    if (const QString overlong = dldv::OverlongFields(request); !overlong.isEmpty()) {
        MessageDlg(overlong, mtError, TMsgDlgButtons{mbOK});
        return;
    }
    try {
        // The callback ignores the text it is given and shows the dialog's own confirmation. It
        // returns false both for missing fields and for a declined confirmation, and it uses the
        // local request by reference, which lives until this method ends.
        SendDLDV(*m_process, request, ctrlNumber, [this, &request](const QString&) {
            const QString missing = dldv::MissingFields(request);
            if (!missing.isEmpty()) {
                MessageDlg(missing, mtError, TMsgDlgButtons{mbOK});
                return false;
            }
            return DLDVDataEntered(request);
        });
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, TMsgDlgButtons{mbOK});
    }
    // Also reached after an exception or a refusal, so m_session gets whatever status the process
    // holds then.
    m_session.status = m_process->DLDVStatus();
    // Cancel ends with Rejected too, so the dialog's result does not tell the two apart; the
    // status does. With any other status the window stays open for another try.
    if (m_session.status == u"S")
        done(QDialog::Rejected);
}

// No process, application or company counts as not being a support company, which leads to the
// inquiry page.
bool TDLDVInq::IsSupport() const
{
    const TCompany* c = kyx::processing::company(m_process != nullptr ? m_process->Application() : nullptr);
    return c != nullptr && c->CompanyType() == ctSupport;
}

// Tag has to be set before the dialog is shown, since it is read here.
void TDLDVInq::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!IsSupport()) {
        setWindowTitle(QStringLiteral("DLDV Inquiry"));
        pcDLDVSupport->setCurrentWidget(tsDLDV);
        return;
    }
    setWindowTitle(QStringLiteral("Support"));
    if (Tag == 1) {
        // The page is brought to the front first, so that the edit is visible when it is given the
        // focus.
        pcDLDVSupport->setCurrentWidget(tsAppSum);
        edtCMF->setFocus();
    } else if (Tag == 2) {
        pcDLDVSupport->setCurrentWidget(tsAmend);
        edtWIDAmend->setFocus();
    }
}
