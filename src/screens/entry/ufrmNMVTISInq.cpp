/*
 * Leads the user from the service agreement to a finished NMVTIS report. OpenNmvtisInquiry drives
 * the steps: it settles the agreement, asks for the VIN, checks that there is a folder for the
 * report, runs the request and shows the outcome. The two dialogs only collect input, and small
 * helpers turn the session, the workstation and the web gateway into the plain structures the
 * inquiry rules take. A refusal or cancellation at one step ends the run before the next.
 */
#include "screens/entry/ufrmNMVTISInq.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "framework/cWebServiceSettings.h"
#include "framework/gui/uCustomDialog.h"
#include "framework/gui/uCustomKyxForm.h"
#include "platform/text/Clock.h"
#include "platform/ui/DesktopHandOver.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

const QString NMVTIS_AGREEMENT_PLACEHOLDER = QStringLiteral(
    "[PLACEHOLDER - the services schedule for NMVTIS reports is not part of this build.] It states that fees are "
    "billed per report request whatever the database holds, that price changes are passed on, that the service "
    "runs for an initial term of 30 days and then month to month until ended by 30 days' written notice, that "
    "NMVTIS inquiries are billed in addition, and that you are an authorised officer of the dealership.");

namespace
{

// An edit that keeps its text in upper case.
QLineEdit* UpperEdit(const QString& name, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    // textEdited fires for the user's typing but not for setText, so the handler does not call
    // itself.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // setText moves the cursor to the end, so the position is saved and put back. Typing "b"
        // inside "AC" gives "AbC" with the cursor at 2; without the restore it would jump to 3
        // after the change to "ABC".
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Names the party to the agreement. Without an application every field stays at its default, and
// without a company only cmf and din do.
TAgreementParty PartyOfSession(TCustomKYXApplication* app)
{
    TAgreementParty party;
    if (app == nullptr)
        return party;
    party.jurisdiction = app->StateCode();
    party.userId = app->GetUserId();
    party.hardwareId = kyx::vantrel().VantrelPCID();
    if (TCompany* company = app->Company()) {
        party.cmf = company->XOQCode();
        party.din = company->DMVCode();
    }
    return party;
}

// The workstation's values are filled in even without an application; user, state and version need
// one. The cmf comes from Vantrel here, whereas PartyOfSession takes it from the company's
// XOQCode.
TNmvtisRequest RequestOfSession(TCustomKYXApplication* app, const QString& vin, bool force)
{
    TNmvtisRequest r;
    r.vin = vin;
    r.force = force;
    r.cmf = kyx::vantrel().VantrelGetCMF();
    r.hardwareId = kyx::vantrel().VantrelPCID();
    r.ipAddress = GetLocalIP();
    try {
        r.accessToken = GetNMVTISAccessToken();
    } catch (const std::exception&) {
        // no workstation settings: the service refuses the request and says so
    }
    if (app != nullptr) {
        r.userId = app->GetUserId();
        r.stateCode = app->StateCode();
        r.version = app->GetProdVer();
    }
    return r;
}

// Wraps the web gateway in the three functions the inquiry rules call. They hold it by reference,
// so the result must not outlive web.
TNmvtisGateway Gateway(TWebServiceGateway& web)
{
    TNmvtisGateway g;
    g.newParams = [&web](const TNmvtisRequest& r) {
        return web.NewNMVTISParams(r.cmf, r.version, r.stateCode, r.userId, r.hardwareId);
    };
    g.run = [&web](kyx::TNMVTISParams& p, const QString& folder) { web.RunInquiry(p, folder); };
    g.reprint = [&web](kyx::TNMVTISParams& p, const QString& folder) { web.ReprintInquiry(p, folder); };
    return g;
}

// Shows one thing at most, in the order report, consent page, message. An outcome with both a
// report path and a message shows just the report, and an empty outcome shows nothing.
void ShowOutcome(const TNmvtisOutcome& outcome)
{
    if (!outcome.reportPath.isEmpty()) {
        ShowFileOnDesktop(outcome.reportPath);
    } else if (!outcome.consentUrl.isEmpty()) {
        // Only a web page is opened from an answer: the address is outside input.
        if (IsWebAddress(outcome.consentUrl))
            ShowPageOnDesktop(QStringLiteral("the NMVTIS consent page"), outcome.consentUrl);
        else
            MessageDlg(QStringLiteral("The NMVTIS service returned an address that cannot be opened: %1")
                           .arg(outcome.consentUrl),
                       mtError, mbOK);
    } else if (!outcome.message.isEmpty()) {
        MessageDlg(outcome.message, mtError, mbOK);
    }
}

} // namespace

TfrmNMVTISAgreement::TfrmNMVTISAgreement(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNMVTISAgreement"));
    setWindowTitle(QStringLiteral("NMVTIS Agreement"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(NMVTIS_AGREEMENT_PLACEHOLDER, this);
    text->setObjectName(QStringLiteral("lblAgreement"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Enter User Name (First Last): "), this));
    m_name = UpperEdit(QStringLiteral("edtUserName"), 30, this);
    row->addWidget(m_name);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    m_accept = Button(QStringLiteral("I Agree"), QStringLiteral("btnAccept"), this);
    // Starts disabled because textChanged does not fire for a field that is empty from the
    // beginning.
    m_accept->setEnabled(false);
    auto* cancel = Button(QStringLiteral("Cancel"), QStringLiteral("btnCancel"), this);
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The trimmed text decides, so three spaces leave the button disabled while "A" enables it.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& typed) { m_accept->setEnabled(!typed.trimmed().isEmpty()); });
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Trimmed in the same way as the check on the button, so a name that enabled it does not come back
// blank.
QString TfrmNMVTISAgreement::UserName() const
{
    return m_name->text().trimmed();
}

// Only collects the VIN and the force choice. The caller reads both after acceptance, while the
// dialog still exists. The limit of 21 characters matches the VIN edit of the inquiry entry
// screen.
TfrmNMVTISInq::TfrmNMVTISInq(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNMVTISInq"));
    setWindowTitle(QStringLiteral("NMVTIS Inquiry"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("VIN:"), this));
    m_vin = UpperEdit(QStringLiteral("edtVIN"), 21, this);
    row->addWidget(m_vin);
    layout->addLayout(row);
    m_force = new QCheckBox(QStringLiteral("Force NMVTIS Report"), this);
    m_force->setObjectName(QStringLiteral("chkForce"));
    layout->addWidget(m_force);
    auto* buttons = new QHBoxLayout;
    auto* inquiry = Button(QStringLiteral("Inquiry"), QStringLiteral("btnNMVTISInq"), this);
    auto* cancel = Button(QStringLiteral("Cancel"), QStringLiteral("btnCancel"), this);
    buttons->addStretch();
    buttons->addWidget(inquiry);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(inquiry, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmNMVTISInq::VIN() const
{
    return m_vin->text().trimmed();
}

bool TfrmNMVTISInq::Force() const
{
    return m_force->isChecked();
}

// Runs the whole inquiry modally and reports problems itself, so the caller gets no result.
void OpenNmvtisInquiry(const TUserAgreementService& service, TWebServiceGateway& webServices, QWidget* parent)
{
    TCustomKYXApplication* const app = ApplicationOf(parent);
    QString refusal;
    // The function passed in shows the agreement dialog when the check calls it. It returns the
    // typed name, or nullopt when the user cancels.
    const bool agreed = AgreedToNmvtisAgreement(service, PartyOfSession(app), kyx::Today(), [parent] {
        TfrmNMVTISAgreement agreement(parent);
        return ExecModal(agreement) == QDialog::Accepted ? std::optional<QString>(agreement.UserName()) : std::nullopt;
    }, &refusal);
    if (!agreed) {
        // An empty refusal ends the inquiry without a message.
        if (!refusal.isEmpty())
            MessageDlg(refusal, mtWarning, mbOK);
        return;
    }
    TfrmNMVTISInq inquiry(parent);
    if (ExecModal(inquiry) != QDialog::Accepted)
        return;
    // The reports are kept under the data root, never in whatever folder the program was started from.
    const QString root = app != nullptr ? app->ExePath() : QString();
    // A relative root would resolve against the current folder, and without an application the
    // root is empty. Both stop here, before the service is called, so no report is requested that
    // has nowhere to go.
    if (root.isEmpty() || !QDir::isAbsolutePath(root)) {
        MessageDlg(QStringLiteral("The NMVTIS report cannot be kept: the program has no data folder."), mtError, mbOK);
        return;
    }
    // A root of /data/app gives /data/app/NMVTIS. The folder is only named here, not created.
    const QString folder = QDir(root).filePath(QStringLiteral("NMVTIS"));
    // The temporary gateway lasts until this whole statement ends, which covers the run that uses
    // it.
    ShowOutcome(RunNmvtisInquiry(RequestOfSession(app, inquiry.VIN(), inquiry.Force()), Gateway(webServices), folder,
                                 kyx::Now()));
}
