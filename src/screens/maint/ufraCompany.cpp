/*
 * Builds the entry panel of a company record, with each input bound by name to a field of the row.
 * The Build methods create the controls and set their fields, LayFields then places them, and
 * SetDataSource connects them all to one source afterwards. Several fields hold something other
 * than their names suggest, so the binding in the Build methods is the place to look up where a
 * value is stored. The first show inside a host form also arranges the keys of the money edits,
 * and the link either calls the owner's handler or opens a dialog of its own.
 */
#include "screens/maint/ufraCompany.h"

#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVTypes.h"
#include "framework/cKyxTypes.h"
#include "framework/gui/FormRows.h"
#include "framework/gui/uCustomKyxForm.h"
#include "platform/ui/DialogService.h"
#include "processing/gui/ufrmJOFCustRegt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace
{

// The company types in the order of their stored letters.
const char* const kCompanyTypes[] = {"Dealer",        "Rental",          "Fleet",            "Title Service",
                                     "Salvage",       "Recreational Vehicle", "Motorcycle", "Multi Dealer",
                                     "Out of State",  "Consignment Dealer",   "Tag Agent",  "DLDV",
                                     "DLDV Out of State", "Support"};
// These codes serve both as the stored value and as the text offered for it.
const char* const kStates[] = {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA", "ID",
                               "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC",
                               "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD",
                               "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY"};

// Creates a control that its parent owns and binds it to a field name only; it has no data source
// until SetDataSource runs. T needs a constructor taking the parent, and a SetDataField.
template <class T> T* Named(QWidget* parent, const char* name, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    control->SetDataField(QLatin1String(field));
    return control;
}

// A maxLength of 0 leaves the control's length limit untouched, and a null hint sets no tooltip.
TCDVDBEdit* Edit(QWidget* parent, const char* name, const char* field, int maxLength = 0, const char* hint = nullptr)
{
    auto* edit = Named<TCDVDBEdit>(parent, name, field);
    if (maxLength > 0)
        edit->SetLengthLimit(maxLength);
    if (hint != nullptr)
        edit->setToolTip(QLatin1String(hint));
    return edit;
}

} // namespace

TfraCustomData::TfraCustomData(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// LayFields comes last because it places the controls that all the Build methods have created.
TfraCompany::TfraCompany(QWidget* parent) : TfraCustomData(parent)
{
    setObjectName(QStringLiteral("fraCompany"));
    BuildAddressFields();
    BuildContactFields();
    BuildAutoControlFields();
    BuildFeeFields();
    BuildJofLink();
    LayFields();
}

void TfraCompany::BuildAddressFields()
{
    edtName = Edit(this, "edtName", "Name1", 0, "Enter company name");
    edtXOQCode = Edit(this, "edtXOQCode", "XOQCode", 0, "Enter XOQ company number");
    cbxCompType = Named<TCDVDBComboBox>(this, "cbxCompType", "CompType");
    cbxCompType->setToolTip(QStringLiteral("Enter XOQ company type"));
    QStringList types;
    for (const char* type : kCompanyTypes)
        types << QLatin1String(type);
    // Letters and names are paired by position: the first letter of CompanyTypeChar goes with
    // Dealer, the fourteenth with Support. A new type needs its entry at the same place in both
    // lists; a name inserted in only one of them would shift the meaning of every stored letter
    // after it.
    QStringList codes;
    for (QChar c : CompanyTypeChar)
        codes << QString(c);
    cbxCompType->CDVAssignLookup(codes, types, cbtNormal);
    edtAddress1 = Edit(this, "edtAddress1", "Address1");
    edtAddress2 = Edit(this, "edtAddress2", "Address2");
    cbxCity = Named<TCDVDBComboBox>(this, "cbxCity", "City");
    // No cities are supplied here; the combo box is set up as editable with empty lists.
    cbxCity->CDVAssignLookup({}, {}, cbtEditable);
    cbxState = Named<TCDVDBComboBox>(this, "cbxState", "State");
    QStringList states;
    for (const char* state : kStates)
        states << QLatin1String(state);
    cbxState->CDVAssignLookup(states, states, cbtShowCode);
    edtZip = Edit(this, "edtZip", "ZIP", 9);
}

void TfraCompany::BuildContactFields()
{
    edtPhone = Edit(this, "edtPhone", "Phone", 13);
    edtPhoneFax = Edit(this, "edtPhoneFax", "PhoneFax", 13);
    edtContact = Edit(this, "edtContact", "Contact");
    edtDmvLicense = Edit(this, "edtDmvLicense", "DMVCode", 10);
    edtMaxPrice = Edit(this, "edtMaxPrice", "MaxPrice", 0, "Enter the maximum price allowed");
}

// The two control numbers are stored in CompM1 and CompM2, each beside a check box with a field of
// its own.
void TfraCompany::BuildAutoControlFields()
{
    chkUseAutoControl = Named<TCDVDBCheckBox>(this, "chkUseAutoControl", "UseAutoControl");
    chkUseAutoControl->setText(QStringLiteral("Registration Control No:"));
    edtAutoControl = Edit(this, "edtAutoControl", "CompM1", 8);
    chkUseInqAutoControl = Named<TCDVDBCheckBox>(this, "chkUseInqAutoControl", "UseInqAutoControl");
    chkUseInqAutoControl->setText(QStringLiteral("Inquiry Control No:"));
    edtInqAutoControl = Edit(this, "edtInqAutoControl", "CompM2", 8);
    for (TCDVDBEdit* number : {edtAutoControl, edtInqAutoControl})
        number->setMinimumWidth(90);
    // Both boxes stand for the words True and False in their fields, so other code that reads or
    // writes these fields has to use the same words.
    for (TCDVDBCheckBox* check : {chkUseAutoControl, chkUseInqAutoControl}) {
        check->SetValueChecked(QStringLiteral("True"));
        check->SetValueUnchecked(QStringLiteral("False"));
    }
}

// The fees sit in fields named for other things: the plate fee in County, the online fee in Name2,
// the other fee in CompM3 and the notary fee in CompL1. Code that treats County or Name2 as
// address text would pick up or overwrite an amount.
void TfraCompany::BuildFeeFields()
{
    // The fees are money text: their length is that of the amount shown, not of the stored cents.
    cedtPlate = Edit(this, "cedtPlate", "County");
    cedtService = Edit(this, "cedtService", "Name2");
    cedtOther = Edit(this, "cedtOther", "CompM3");
    cedtNotary = Edit(this, "cedtNotary", "CompL1");
}

void TfraCompany::BuildJofLink()
{
    // The target jof is only a marker that makes the label clickable. A QLabel does not open links
    // by itself unless told to, so activating it just emits linkActivated.
    JOF = new QLabel(QStringLiteral("<a href=\"jof\">Link JOF</a>"), this);
    JOF->setObjectName(QStringLiteral("JOF"));
    JOF->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(JOF, &QLabel::linkActivated, this, [this] { JOFClick(); });
}

void TfraCompany::LayFields()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    AddFormRows(grid, {{QStringLiteral("Name:"), edtName, 0, 0, 0},
                       {QStringLiteral("XOQ #:"), edtXOQCode, 0, 1, 0},
                       {QStringLiteral("Type:"), cbxCompType, 0, 2, 0},
                       {QStringLiteral("Address 1:"), edtAddress1, 0, 3, 0},
                       {QStringLiteral("Address 2:"), edtAddress2, 0, 4, 0},
                       {QStringLiteral("City:"), cbxCity, 0, 5, 0},
                       {QStringLiteral("State:"), cbxState, 0, 6, 0},
                       {QStringLiteral("ZIP:"), edtZip, 0, 7, 0},
                       {QStringLiteral("Phone:"), edtPhone, 0, 0, 2},
                       {QStringLiteral("Fax:"), edtPhoneFax, 0, 1, 2},
                       {QStringLiteral("Contact:"), edtContact, 0, 2, 2},
                       {QStringLiteral("License #:"), edtDmvLicense, 0, 3, 2},
                       {QStringLiteral("Max Price:"), edtMaxPrice, 0, 4, 2}});
    // The contact rows end at row 4, so this group takes rows 5 to 7 beneath them, across columns
    // 2 and 3, and ends level with the ZIP row.
    grid->addWidget(LayAutoControls(), 5, 2, 3, 2);
    grid->addWidget(LayFees(), 0, 4, 5, 2);
    grid->addWidget(JOF, 5, 4);
    // Row 8 holds nothing and takes the spare height, which keeps the rows above together at the
    // top.
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
}

QGroupBox* TfraCompany::LayAutoControls()
{
    auto* group = new QGroupBox(QStringLiteral("Auto-Generate"), this);
    group->setObjectName(QStringLiteral("grpAutoGenerate"));
    auto* grid = new QGridLayout(group);
    // The controls were created as children of the panel; adding them to the group's layout makes
    // the group their parent.
    grid->addWidget(chkUseAutoControl, 0, 0);
    grid->addWidget(edtAutoControl, 0, 1);
    grid->addWidget(chkUseInqAutoControl, 1, 0);
    grid->addWidget(edtInqAutoControl, 1, 1);
    return group;
}

QGroupBox* TfraCompany::LayFees()
{
    auto* group = new QGroupBox(QStringLiteral("Additional Fees"), this);
    group->setObjectName(QStringLiteral("grpAdditionalFees"));
    AddFormRows(new QGridLayout(group), {{QStringLiteral("Plate Fee:"), cedtPlate, 0, 0, 0},
                                         {QStringLiteral("Online Fee:"), cedtService, 0, 1, 0},
                                         {QStringLiteral("Other Fee:"), cedtOther, 0, 2, 0},
                                         {QStringLiteral("Notary Fee:"), cedtNotary, 0, 3, 0}});
    return group;
}

// Lists the same 21 controls that SetDataSource connects: 16 edits, 3 combo boxes and 2 check
// boxes. The two lists are written out separately, so a new bound control has to be added to both.
QList<QWidget*> TfraCompany::BoundControls() const
{
    return {edtName,        edtXOQCode,   cbxCompType,       edtAddress1,          edtAddress2,    cbxCity,
            cbxState,       edtZip,       edtPhone,          edtPhoneFax,          edtContact,     edtDmvLicense,
            edtMaxPrice,    chkUseAutoControl, edtAutoControl, chkUseInqAutoControl, edtInqAutoControl, cedtPlate,
            cedtService,    cedtOther,    cedtNotary};
}

void TfraCompany::SetDataSource(kyx::db::DataSource* source)
{
    // The loops go by control type because the plain widgets that BoundControls returns have no
    // SetDataSource.
    for (TCDVDBEdit* e : {edtName, edtXOQCode, edtAddress1, edtAddress2, edtZip, edtPhone, edtPhoneFax, edtContact,
                          edtDmvLicense, edtMaxPrice, edtAutoControl, edtInqAutoControl, cedtPlate, cedtService,
                          cedtOther, cedtNotary})
        e->SetDataSource(source);
    for (TCDVDBComboBox* c : {cbxCompType, cbxCity, cbxState})
        c->SetDataSource(source);
    for (TCDVDBCheckBox* c : {chkUseAutoControl, chkUseInqAutoControl})
        c->SetDataSource(source);
}

// The money edits take "." and "$" although the window swallows them elsewhere.
void TfraCompany::showEvent(QShowEvent* event)
{
    TfraCustomData::showEvent(event);
    if (m_keysAllowed)
        return;
    // The host form is looked up on show, since the panel need not sit in one yet while it is
    // being constructed. If none is found, the flag stays false and the next show tries again;
    // once it is found, later shows skip the step. A new money edit belongs in the list below.
    if (IKyxForm* form = KyxFormOf(this)) {
        m_keysAllowed = true;
        for (QWidget* money : {edtMaxPrice, cedtPlate, cedtService, cedtOther, cedtNotary})
            form->KyxCore().SetSpecialChars(money, QStringLiteral(".,$"));
    }
}

void TfraCompany::JOFClick()
{
    // A handler set by the owner replaces the built-in dialog entirely, and then WebServices is
    // not needed.
    if (OnLinkJof) {
        OnLinkJof(this);
        return;
    }
    // The dialog takes the services by reference, so without them the click does nothing.
    if (WebServices == nullptr)
        return;
    IKyxForm* host = KyxFormOf(this);
    // A panel outside a host form passes a null application. The dialog is a local object and is
    // destroyed when the click has been handled.
    TfrmJOFCustRegt form(window(), host != nullptr ? host->KyxCore().Application() : nullptr, *WebServices);
    ExecModal(form);
}
