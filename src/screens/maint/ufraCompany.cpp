#include "screens/maint/ufraCompany.h"

#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVTypes.h"
#include "framework/cKyxTypes.h"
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
const char* const kStates[] = {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA", "ID",
                               "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC",
                               "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD",
                               "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY"};

template <class T> T* Named(QWidget* parent, const char* name, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    control->SetDataField(QLatin1String(field));
    return control;
}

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

TfraCompany::TfraCompany(QWidget* parent) : TfraCustomData(parent)
{
    setObjectName(QStringLiteral("fraCompany"));
    edtName = Edit(this, "edtName", "Name1", 0, "Enter company name");
    edtXOQCode = Edit(this, "edtXOQCode", "XOQCode", 0, "Enter XOQ company number");
    cbxCompType = Named<TCDVDBComboBox>(this, "cbxCompType", "CompType");
    cbxCompType->setToolTip(QStringLiteral("Enter XOQ company type"));
    QStringList types;
    for (const char* type : kCompanyTypes)
        types << QLatin1String(type);
    QStringList codes;
    for (QChar c : CompanyTypeChar)
        codes << QString(c);
    cbxCompType->CDVAssignLookup(codes, types, cbtNormal);
    edtAddress1 = Edit(this, "edtAddress1", "Address1");
    edtAddress2 = Edit(this, "edtAddress2", "Address2");
    cbxCity = Named<TCDVDBComboBox>(this, "cbxCity", "City");
    cbxCity->CDVAssignLookup({}, {}, cbtEditable);
    cbxState = Named<TCDVDBComboBox>(this, "cbxState", "State");
    QStringList states;
    for (const char* state : kStates)
        states << QLatin1String(state);
    cbxState->CDVAssignLookup(states, states, cbtShowCode);
    edtZip = Edit(this, "edtZip", "ZIP", 9);
    edtPhone = Edit(this, "edtPhone", "Phone", 13);
    edtPhoneFax = Edit(this, "edtPhoneFax", "PhoneFax", 13);
    edtContact = Edit(this, "edtContact", "Contact");
    edtDmvLicense = Edit(this, "edtDmvLicense", "DMVCode", 10);
    edtMaxPrice = Edit(this, "edtMaxPrice", "MaxPrice", 0, "Enter the maximum price allowed");
    chkUseAutoControl = Named<TCDVDBCheckBox>(this, "chkUseAutoControl", "UseAutoControl");
    chkUseAutoControl->setText(QStringLiteral("Registration Control No:"));
    edtAutoControl = Edit(this, "edtAutoControl", "CompM1", 8);
    chkUseInqAutoControl = Named<TCDVDBCheckBox>(this, "chkUseInqAutoControl", "UseInqAutoControl");
    chkUseInqAutoControl->setText(QStringLiteral("Inquiry Control No:"));
    edtInqAutoControl = Edit(this, "edtInqAutoControl", "CompM2", 8);
    for (TCDVDBEdit* number : {edtAutoControl, edtInqAutoControl})
        number->setMinimumWidth(90);
    for (TCDVDBCheckBox* check : {chkUseAutoControl, chkUseInqAutoControl}) {
        check->SetValueChecked(QStringLiteral("True"));
        check->SetValueUnchecked(QStringLiteral("False"));
    }
    // The fees are money text: their length is that of the amount shown, not of the stored cents.
    cedtPlate = Edit(this, "cedtPlate", "County");
    cedtService = Edit(this, "cedtService", "Name2");
    cedtOther = Edit(this, "cedtOther", "CompM3");
    cedtNotary = Edit(this, "cedtNotary", "CompL1");
    JOF = new QLabel(QStringLiteral("<a href=\"jof\">Link JOF</a>"), this);
    JOF->setObjectName(QStringLiteral("JOF"));
    JOF->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(JOF, &QLabel::linkActivated, this, [this] { JOFClick(); });

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto row = [&](int r, int c, const char* caption, QWidget* control) {
        auto* label = new QLabel(QLatin1String(caption), this);
        label->setBuddy(control);
        grid->addWidget(label, r, c);
        grid->addWidget(control, r, c + 1);
    };
    row(0, 0, "Name:", edtName);
    row(1, 0, "XOQ #:", edtXOQCode);
    row(2, 0, "Type:", cbxCompType);
    row(3, 0, "Address 1:", edtAddress1);
    row(4, 0, "Address 2:", edtAddress2);
    row(5, 0, "City:", cbxCity);
    row(6, 0, "State:", cbxState);
    row(7, 0, "ZIP:", edtZip);
    row(0, 2, "Phone:", edtPhone);
    row(1, 2, "Fax:", edtPhoneFax);
    row(2, 2, "Contact:", edtContact);
    row(3, 2, "License #:", edtDmvLicense);
    row(4, 2, "Max Price:", edtMaxPrice);
    auto* autoGroup = new QGroupBox(QStringLiteral("Auto-Generate"), this);
    autoGroup->setObjectName(QStringLiteral("grpAutoGenerate"));
    auto* autoGrid = new QGridLayout(autoGroup);
    autoGrid->addWidget(chkUseAutoControl, 0, 0);
    autoGrid->addWidget(edtAutoControl, 0, 1);
    autoGrid->addWidget(chkUseInqAutoControl, 1, 0);
    autoGrid->addWidget(edtInqAutoControl, 1, 1);
    grid->addWidget(autoGroup, 5, 2, 3, 2);
    auto* fees = new QGroupBox(QStringLiteral("Additional Fees"), this);
    fees->setObjectName(QStringLiteral("grpAdditionalFees"));
    auto* feeGrid = new QGridLayout(fees);
    const std::pair<const char*, TCDVDBEdit*> feeRows[] = {
        {"Plate Fee:", cedtPlate}, {"Online Fee:", cedtService}, {"Other Fee:", cedtOther}, {"Notary Fee:", cedtNotary}};
    int r = 0;
    for (const auto& [caption, edit] : feeRows) {
        auto* label = new QLabel(QLatin1String(caption), fees);
        label->setBuddy(edit);
        feeGrid->addWidget(label, r, 0);
        feeGrid->addWidget(edit, r++, 1);
    }
    grid->addWidget(fees, 0, 4, 5, 2);
    grid->addWidget(JOF, 5, 4);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
}

QList<QWidget*> TfraCompany::BoundControls() const
{
    return {edtName,        edtXOQCode,   cbxCompType,       edtAddress1,          edtAddress2,    cbxCity,
            cbxState,       edtZip,       edtPhone,          edtPhoneFax,          edtContact,     edtDmvLicense,
            edtMaxPrice,    chkUseAutoControl, edtAutoControl, chkUseInqAutoControl, edtInqAutoControl, cedtPlate,
            cedtService,    cedtOther,    cedtNotary};
}

void TfraCompany::SetDataSource(kyx::db::DataSource* source)
{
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
    if (IKyxForm* form = KyxFormOf(this)) {
        m_keysAllowed = true;
        for (QWidget* money : {edtMaxPrice, cedtPlate, cedtService, cedtOther, cedtNotary})
            form->KyxCore().SetSpecialChars(money, QStringLiteral(".,$"));
    }
}

void TfraCompany::JOFClick()
{
    if (OnLinkJof) {
        OnLinkJof(this);
        return;
    }
    TfrmJOFCustRegt form(window());
    ExecModal(form);
}
