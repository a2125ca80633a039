/*
 * Shows and edits the power-of-attorney data of one holder, can have the licence verified on the
 * way, and turns the fields into the record text kept with the deal. Populate spreads a stored
 * record over the fields, Record gathers them again, and Save checks the result and puts it into
 * the session. The session is shared by reference with the caller and the verification window: it
 * carries the exception code, the verification status, whom the record is for and the saved text.
 * The widgets must be built before they are laid out or connected. DisplayPOA stands apart and
 * only shows finished texts.
 */
#include "screens/entry/ufrmDLDVPOA.h"

#include "framework/cKyxTypes.h"
#include "framework/gui/DateMaskEdit.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessContext.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/DldvWidgets.h"
#include "screens/entry/ufrmDLDVInq.h"
#include "screens/rules/DldvInquiryRules.h"
#include "screens/rules/DldvLookups.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

using namespace dldv;

namespace
{

// Each text field made here goes through RefuseSeparators, because the separator characters would
// break up the stored record. Save checks the values once more, whichever way they got into the
// fields.
QLineEdit* edit(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    dldvui::RefuseSeparators(e);
    return e;
}

} // namespace

// Only a reference to the session is kept, so the caller's session must outlive the window.
TDLDVPOA::TDLDVPOA(TdmProcess* process, TDldvSession& session, QWidget* parent)
    : TValForm(parent), m_process(process), m_session(session)
{
    setObjectName(QStringLiteral("DLDVPOA"));
    setWindowTitle(QStringLiteral("DLDVPOA"));
    BuildControls();
    LayControls();
    // The type text follows the radio button shown.
    SetType(false);
}

void TDLDVPOA::BuildControls()
{
    BuildHolderFields();
    BuildAddressFields();
    BuildButtons();
    // Comes last because it connects widgets which the three steps before it create.
    ConnectControls();
}

void TDLDVPOA::BuildHolderFields()
{
    cmbPOAOwner = new QComboBox;
    cmbPOAOwner->setObjectName(QStringLiteral("cmbPOAOwner"));
    // These texts are also the stored values: Record writes the selected text and Populate looks
    // it up again, so a changed caption would no longer match records already saved.
    cmbPOAOwner->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Both")});
    FirstName = edit(QStringLiteral("FirstName"));
    MiddleName = edit(QStringLiteral("MiddleName"));
    LastName = edit(QStringLiteral("LastName"));
    Suffix = edit(QStringLiteral("Suffix"));
    DLNum = edit(QStringLiteral("DLNum"));
    // RUN DLDV hands these to the verification window and takes them back: each takes what that window takes,
    // so that no name or number is cut on the way.
    for (const auto& [e, length] : {std::pair{FirstName, dldv::kFirstNameLength},
                                    std::pair{MiddleName, dldv::kMiddleNameLength},
                                    std::pair{LastName, dldv::kLastNameLength}, std::pair{Suffix, dldv::kSuffixLength},
                                    std::pair{DLNum, dldv::kNumberLength}})
        e->setMaxLength(length);
    rbDriverLicense = new QRadioButton(QStringLiteral("Driver License"));
    rbDriverLicense->setObjectName(QStringLiteral("rbDriverLicense"));
    rbIdCard = new QRadioButton(QStringLiteral("Identification Card"));
    rbIdCard->setObjectName(QStringLiteral("rbIdCard"));
    rgIndicator = new QButtonGroup(this);
    // The ids carry meaning: ConnectControls takes id 1 as the identification card and 0 as the
    // licence.
    rgIndicator->addButton(rbDriverLicense, 0);
    rgIndicator->addButton(rbIdCard, 1);
    rbDriverLicense->setChecked(true);
    lblDLNum = new QLabel(QStringLiteral("DL No :"));
    lblDLNum->setObjectName(QStringLiteral("lblDLNum"));
    DLState = new QComboBox;
    DLState->setObjectName(QStringLiteral("DLState"));
    DLState->setMinimumWidth(220);
    // The window can be built without a process; the state list then gets neither a database
    // session nor an application to take the state from.
    dldvui::FillStates(DLState, m_process != nullptr ? &m_process->DbSession() : nullptr, true,
                       kyx::processing::stateCode(m_process != nullptr ? m_process->Application() : nullptr));
    edtDOB = new TDateMaskEdit;
    edtDOB->setObjectName(QStringLiteral("edtDOB"));
    DOB = new TDatePickerButton(edtDOB, QStringLiteral("DOB"));
    edtexp = new TDateMaskEdit;
    edtexp->setObjectName(QStringLiteral("edtexp"));
    ExpireDate = new TDatePickerButton(edtexp, QStringLiteral("ExpireDate"));
}

void TDLDVPOA::BuildAddressFields()
{
    edtAddress1 = edit(QStringLiteral("edtAddress1"));
    edtAddress2 = edit(QStringLiteral("edtAddress2"));
    edtZip = edit(QStringLiteral("edtZip"));
    // Five characters is also the length at which ConnectControls starts the city lookup.
    edtZip->setMaxLength(5);
    edtCityCmb = new QComboBox;
    edtCityCmb->setObjectName(QStringLiteral("edtCityCmb"));
    // Has to come before the next call: a combo box that is not editable has no line edit, and
    // lineEdit() would return null.
    edtCityCmb->setEditable(true);
    dldvui::RefuseSeparators(edtCityCmb->lineEdit());
    edtCmbState = edit(QStringLiteral("edtCmbState"));
    cmbDLDVException = new QComboBox;
    cmbDLDVException->setObjectName(QStringLiteral("cmbDLDVException"));
    // ExceptionCode receives these texts and Populate selects an entry by its text, so they must
    // stay exactly as they are, the two spaces before DL/ID included.
    cmbDLDVException->addItems({QStringLiteral("MILITARY ID"), QStringLiteral("OUT OF STATE  DL/ID")});
    // Adding items to an empty combo box selects the first one, so the selection is taken back to
    // mean no exception. This happens before ConnectControls, so it does not overwrite the
    // exception code already in the session.
    cmbDLDVException->setCurrentIndex(-1);
}

void TDLDVPOA::BuildButtons()
{
    chkRUNDLDV = new QCheckBox(QStringLiteral("RUN DLDV"));
    chkRUNDLDV->setObjectName(QStringLiteral("chkRUNDLDV"));
    btnSave = new QPushButton(QStringLiteral("Save"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps Enter in a text field from pressing Save or Cancel, as auto-default buttons of a
    // dialog would.
    for (QPushButton* b : {btnSave, btnCancel})
        b->setAutoDefault(false);
}

void TDLDVPOA::ConnectControls()
{
    // idClicked is sent for the user's clicks only. Code that checks a radio button itself must
    // also call SetType, as Populate does.
    connect(rgIndicator, &QButtonGroup::idClicked, this, [this](int id) { SetType(id == 1); });
    connect(edtZip, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The focus test limits the lookup to a ZIP being typed. When Populate sets the field
        // without focus, the stored city and state are not replaced by looked-up ones.
        if (edtZip->hasFocus() && text.size() == 5)
            LookUpZip();
    });
    // Follows changes made by program as well as the clerk's, so a selection made in Populate also
    // reaches the session.
    connect(cmbDLDVException, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_session.exception = ExceptionCode(text); });
    // clicked, not toggled: Populate sets this box from the stored status, and with toggled merely
    // loading a record would open the verification window. Unchecking the box changes nothing
    // else.
    connect(chkRUNDLDV, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            RunDLDV();
    });
    connect(btnSave, &QPushButton::clicked, this, &TDLDVPOA::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDLDVPOA::LayControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("POA for Owner :")));
    top->addWidget(cmbPOAOwner);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("<b>POA Information</b>")));
    layout->addLayout(LayFieldGrid());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}

QGridLayout* TDLDVPOA::LayFieldGrid()
{
    auto* grid = new QGridLayout;
    auto* indicator = new QWidget;
    indicator->setToolTip(QStringLiteral("Choose Either Driver License or Identification Card"));
    auto* ind = new QHBoxLayout(indicator);
    ind->setContentsMargins(0, 0, 0, 0);
    ind->addWidget(rbDriverLicense);
    ind->addWidget(rbIdCard);
    // Label, field and an optional button take columns c, c + 1 and c + 2, so the right half of
    // the form starts at column 3. For the expiry date that gives the label in 3, edtexp in 4 and
    // its picker in 5.
    const auto row = [grid](int r, int c, QWidget* label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(label, r, c);
        grid->addWidget(field, r, c + 1);
        if (extra != nullptr)
            grid->addWidget(extra, r, c + 2);
    };
    const auto lbl = [](const char* text) { return new QLabel(QString::fromLatin1(text)); };
    row(0, 0, lbl("First Name :"), FirstName);
    row(0, 3, lbl("Middle :"), MiddleName);
    row(1, 0, lbl("Last Name :"), LastName);
    row(1, 3, lbl("Suffix :"), Suffix);
    grid->addWidget(indicator, 2, 1, 1, 2);
    row(3, 0, lblDLNum, DLNum);
    row(3, 3, lbl("DL State :"), DLState);
    row(4, 0, lbl("DOB :"), edtDOB, DOB);
    row(4, 3, lbl("DL Expiration Date :"), edtexp, ExpireDate);
    row(5, 0, lbl("Address1 :"), edtAddress1);
    row(5, 3, lbl("Address 2 :"), edtAddress2);
    row(6, 0, lbl("Zip :"), edtZip);
    row(6, 3, lbl("City : "), edtCityCmb);
    row(7, 0, lbl("State :"), edtCmbState);
    row(7, 3, lbl("DLDV Exception : "), cmbDLDVException);
    grid->addWidget(chkRUNDLDV, 8, 1);
    return grid;
}

// Keeps the stored type and the visible caption in step. DL_type goes into the record as it
// stands, and Populate compares it with "DL No", so that text must not change on one side only.
void TDLDVPOA::SetType(bool idCard)
{
    DL_type = idCard ? QStringLiteral("ID No") : QStringLiteral("DL No");
    lblDLNum->setText(idCard ? QStringLiteral("ID No :") : QStringLiteral("DL No :"));
}

// Fills city and state from the ZIP. No match leaves both empty for typing, one match fills both,
// and several matches offer the cities as a list.
void TDLDVPOA::LookUpZip()
{
    QList<TZipCity> rows;
    if (m_process != nullptr) {
        try {
            rows = ZipCities(m_process->DbSession(), edtZip->text());
        } catch (const std::exception&) {
            rows.clear(); // no ZIP table: the clerk types the city
        }
    }
    edtCityCmb->clear();
    // Free typing is allowed for no match or one; with two or more the clerk has to pick from the
    // list.
    edtCityCmb->setEditable(rows.size() <= 1);
    // Making a combo box non-editable deletes its line edit, and making it editable again creates
    // a new one, so the separator rule has to be applied anew.
    if (rows.size() <= 1)
        dldvui::RefuseSeparators(edtCityCmb->lineEdit());
    if (rows.isEmpty()) {
        edtCityCmb->setEditText(QString());
        edtCmbState->clear();
    } else if (rows.size() == 1) {
        edtCityCmb->setEditText(rows.first().city);
        edtCmbState->setText(rows.first().state);
    } else {
        for (const TZipCity& r : rows)
            edtCityCmb->addItem(r.city);
        // No city is preselected, so the clerk has to choose. The state is taken from the first
        // match.
        edtCityCmb->setCurrentIndex(-1);
        edtCmbState->setText(rows.first().state);
    }
    // The values were set by program rather than typed, so the three fields are validated here
    // explicitly.
    for (QObject* o : {static_cast<QObject*>(edtCityCmb), static_cast<QObject*>(edtCmbState),
                       static_cast<QObject*>(edtZip)})
        ValidateMe(o);
}

// Opens the verification window with this form's person and licence, and afterwards takes its
// fields back. The result of ExecModal is not examined, so edits made there come back however the
// window was closed.
void TDLDVPOA::RunDLDV()
{
    // Clears the answer of an earlier run. Otherwise closing the window without a new inquiry
    // would leave an old "S" to be counted as a success below.
    m_session.status.clear();
    TDLDVInq inq(m_process, m_session, this);
    inq.DLState->setCurrentIndex(inq.DLState->findText(DLState->currentText()));
    inq.DLNum->setText(DLNum->text());
    inq.SetPerson(FirstName->text(), MiddleName->text(), LastName->text(), Suffix->text());
    inq.edtexp->setText(edtexp->text());
    inq.edtDOB->setText(edtDOB->text());
    (rbIdCard->isChecked() ? inq.rbIdCard : inq.rbDriverLicense)->setChecked(true);
    ExecModal(inq);
    // findText gives -1 for a state this list does not have; the present selection then stays.
    const int state = DLState->findText(inq.DLState->currentText());
    if (state >= 0)
        DLState->setCurrentIndex(state);
    DLNum->setText(inq.DLNum->text());
    FirstName->setText(inq.FirstName->text());
    MiddleName->setText(inq.MiddleName->text());
    LastName->setText(inq.LastName->text());
    Suffix->setText(inq.Suffix->text());
    edtexp->setText(inq.edtexp->text());
    edtDOB->setText(inq.edtDOB->text());
    // Only "S" becomes "1". Any other status, also the empty one of a window closed without an
    // inquiry, becomes "0".
    DLDV_Status = m_session.status == u"S" ? QStringLiteral("1") : QStringLiteral("0");
}

// Loads a stored record into the fields. Where a stored value has no entry in the owner or state
// list, the selection already there is kept.
void TDLDVPOA::Populate(const TPoaRecord& record)
{
    const QString exception = ExceptionText(record[piException]);
    if (!exception.isEmpty())
        cmbDLDVException->setCurrentText(exception);
    else if (record[piException] == u"Y")
        cmbDLDVException->setCurrentIndex(-1);
    // Any stored status, "0" included, means that a verification was run; only an empty one leaves
    // the box unchecked.
    chkRUNDLDV->setChecked(!record[piStatus].isEmpty());
    DLDV_Status = record[piStatus];
    const int owner = cmbPOAOwner->findText(record[piPoaOwner]);
    if (owner >= 0)
        cmbPOAOwner->setCurrentIndex(owner);
    FirstName->setText(record[piFirst]);
    MiddleName->setText(record[piMiddle]);
    LastName->setText(record[piLast]);
    Suffix->setText(record[piSuffix]);
    // A record without a type counts as a driver's licence: "" and "DL No" select the licence, "ID
    // No" the card.
    const bool idCard = !record[piDLType].isEmpty() && record[piDLType] != u"DL No";
    (idCard ? rbIdCard : rbDriverLicense)->setChecked(true);
    SetType(idCard);
    DLNum->setText(record[piDLNo]);
    // StateIndex works on a plain list of texts, so the entries of the combo box are collected
    // first.
    const QStringList items = [this] {
        QStringList l;
        for (int i = 0; i < DLState->count(); ++i)
            l << DLState->itemText(i);
        return l;
    }();
    const int state = StateIndex(items, record[piDLState]);
    if (state >= 0)
        DLState->setCurrentIndex(state);
    edtexp->setText(YMDToMDY(record[piExpires]));
    edtDOB->setText(YMDToMDY(record[piDOB]));
    edtAddress1->setText(record[piAddress1]);
    edtAddress2->setText(record[piAddress2]);
    edtZip->setText(record[piZip]);
    // Takes effect only while the combo box is editable, as BuildAddressFields sets it up.
    edtCityCmb->setEditText(record[piCity]);
    edtCmbState->setText(record[piState]);
}

// Reads the form into a record without changing anything; Save stores the result. With no
// exception selected and none in the session the code is "Y", which Populate reads back as no
// selection.
TPoaRecord TDLDVPOA::Record() const
{
    TPoaRecord r;
    // This value has no field on the form; it comes from the session, where the caller has to set
    // it.
    r[piFor] = m_session.poaFor;
    // The list's selection, when there is one, is what the clerk sees: a stored "M" or "N" filled in by
    // program is kept by a save that does not touch the list.
    r[piException] = cmbDLDVException->currentIndex() >= 0 ? ExceptionCode(cmbDLDVException->currentText())
                                                           : (m_session.exception.isEmpty() ? QStringLiteral("Y")
                                                                                            : m_session.exception);
    r[piStatus] = DLDV_Status;
    r[piPoaOwner] = cmbPOAOwner->currentText();
    r[piFirst] = FirstName->text();
    r[piMiddle] = MiddleName->text();
    r[piLast] = LastName->text();
    r[piSuffix] = Suffix->text();
    r[piDLType] = DL_type;
    r[piDLNo] = DLNum->text();
    // Only the first two characters of the entry are stored; Populate finds the entry again
    // through StateIndex.
    r[piDLState] = DLState->currentText().left(2);
    r[piExpires] = XOQString(edtexp->text());
    r[piDOB] = XOQString(edtDOB->text());
    r[piAddress1] = edtAddress1->text();
    r[piAddress2] = edtAddress2->text();
    r[piZip] = edtZip->text();
    r[piCity] = edtCityCmb->currentText();
    r[piState] = edtCmbState->text();
    return r;
}

void TDLDVPOA::Save()
{
    // One of these in a value would shift every later record of the deal's power-of-attorney data.
    const TPoaRecord record = Record();
    // Covers every value of the record, also those from lists and from the session. The first one
    // with a separator ends the save, and the session keeps its earlier record text.
    for (const QString& value : record.values)
        if (HasPoaSeparator(value)) {
            MessageDlg(QStringLiteral("The characters | ; ~ and \" cannot be part of the power of attorney "
                                      "information: \"%1\"").arg(value),
                       mtError, TMsgDlgButtons{mbOK});
            return;
        }
    // The record goes into the session only, and the window stays open; the caller has to take the
    // text from there.
    m_session.poaRecord = BuildPoaRecord(record);
    MessageDlg(QStringLiteral("POA Information Saved Successfully !"), mtInformation, TMsgDlgButtons{mbOK});
}

// Shows four texts side by side in a read-only dialog that lives only for this call.
void DisplayPOA(QWidget* parent, const QString& own1, const QString& own2, const QString& lessee1,
                const QString& lessee2)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frmPOAInfo"));
    dialog.setWindowTitle(QStringLiteral("Power of Attorney Information"));
    auto* grid = new QGridLayout(&dialog);
    const std::pair<const char*, QString> parts[] = {{"Owner Information :", own1},
                                                     {"Co-Owner Information :", own2},
                                                     {"Lessee Information :", lessee1},
                                                     {"Co-Lessee Information :", lessee2}};
    int i = 0;
    for (const auto& [caption, text] : parts) {
        auto* view = new QPlainTextEdit;
        view->setObjectName(QStringLiteral("memPOA%1").arg(i + 1));
        view->setReadOnly(true);
        // Carriage returns become line feeds so that "A\rB" shows as two lines. The replacement
        // works on a copy because the text in the table is const.
        view->setPlainText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());
        view->setMinimumSize(260, 260);
        // Puts the four parts in two columns, each caption right above its text: part 0 has its
        // caption in row 0 and its text in row 1 of column 0, part 3 has them in rows 2 and 3 of
        // column 1. Row 4 is left for the OK button.
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), (i / 2) * 2, i % 2);
        grid->addWidget(view, (i / 2) * 2 + 1, i % 2);
        ++i;
    }
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(ok, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    grid->addWidget(ok, 4, 0, 1, 2);
    ExecModal(dialog);
}
