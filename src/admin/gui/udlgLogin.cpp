/*
 * Collects company, user id and password and returns them as one choice, or nothing when the clerk
 * gives up. The constructor builds the widgets, lays them out, wires the signals and then
 * evaluates the starting state; from then on a change in any of the three fields runs Evaluate,
 * which sets the colours and the state of the logon button. AskLogon runs the dialog and turns its
 * result into an optional. Two separate input boxes ask for a new password and a verification
 * method, with an empty string for a cancelled one.
 */
#include "admin/gui/udlgLogin.h"

#include "framework/gui/FormRows.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace
{

// Invalid entries are light yellow until they are plausible.
void Colour(QWidget* w, bool valid)
{
    // An empty style sheet takes the colour off again and gives the widget back its normal look.
    w->setStyleSheet(valid ? QString() : QStringLiteral("background-color: #FFFFB7;"));
}

// An eight-character entry field.
QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(8);
    edit->setToolTip(hint);
    return edit;
}

// A label the clerk clicks like a link.
QLabel* NewLink(QWidget* parent, const char* name, const QString& text)
{
    // The link needs a target for linkActivated to fire, but "#" itself is not used. Escaping
    // makes characters such as "&" and "<" in the text show as typed.
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TdlgLogin::TdlgLogin(const QList<std::pair<QString, int>>& companies, const QString& currentCompany,
                     const QString& storedUserId, bool showSetup, QWidget* parent, TLoginLinks links)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgLogin"));
    setWindowTitle(QStringLiteral("Login"));
    // Done before the dialog is shown, because changing the flags of a visible window hides it.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    BuildFields(companies, currentCompany, storedUserId);
    BuildButtonsAndLinks(showSetup);
    LayOut();
    // Wiring comes after the building steps: Evaluate touches the fields and the logon button, so
    // a signal arriving earlier would meet null pointers.
    Wire(links);
    // Filling the fields happened before the signals were connected, so the first colours and
    // button state have to be set by hand.
    Evaluate();
    // The keys typed at once go to the field still to fill, not to the company the dialog already chose.
    FirstEmptyField()->setFocus();
}

void TdlgLogin::BuildFields(const QList<std::pair<QString, int>>& companies, const QString& currentCompany,
                            const QString& storedUserId)
{
    m_company = new QComboBox(this);
    m_company->setObjectName(QStringLiteral("cbxCompany"));
    m_company->setToolTip(QStringLiteral("Enter Company"));
    // The id rides along as item data and is what Choice returns; the name is for display and for
    // the password reset links.
    for (const auto& [name, id] : companies)
        m_company->addItem(name, id);
    const int current = m_company->findText(currentCompany);
    // An unknown current company falls back to the first in the list. An empty list gives -1,
    // which Evaluate treats as no company.
    m_company->setCurrentIndex(current >= 0 ? current : (m_company->count() > 0 ? 0 : -1));
    // Kept between 1 and 25: 3 companies show 3 rows, 40 show 25 and scroll, and none still gives
    // 1.
    m_company->setMaxVisibleItems(std::min(25, std::max(1, m_company->count())));
    m_user = NewEdit(this, "edtUserID", QStringLiteral("Enter user ID"));
    // The maximum length from NewEdit applies here too, so a stored id is cut after eight
    // characters.
    m_user->setText(storedUserId);
    m_password = NewEdit(this, "edtPassword", QStringLiteral("Enter password"));
    m_password->setEchoMode(QLineEdit::Password);
}

void TdlgLogin::BuildButtonsAndLinks(bool showSetup)
{
    m_logon = new QPushButton(QStringLiteral("&Logon"), this);
    m_logon->setObjectName(QStringLiteral("btnLogon"));
    m_logon->setDefault(true);
    m_logon->setToolTip(QStringLiteral("Accept logon"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setToolTip(QStringLiteral("Skip logon"));
    m_setup = NewLink(this, "lblVantrelSetup", QStringLiteral("Setup Communication"));
    // The link is hidden rather than left out, so LayOut and Wire can use it without a null check.
    m_setup->setVisible(showSetup);
    m_authCode = NewLink(this, "lblAuthCode", QStringLiteral("Reset Password by Auth Code"));
    m_resetPwd = NewLink(this, "lblResetPwd", QStringLiteral("Reset Password by XOQ Support"));
}

// The three fields under one another, the buttons below with the set-up link on their left, the password
// resets at the foot.
void TdlgLogin::LayOut()
{
    auto* grid = new QGridLayout(this);
    AddFormRows(grid, {{QStringLiteral("Company"), m_company, 0, 0, 0},
                       {QStringLiteral("User ID"), m_user, 0, 1, 0},
                       {QStringLiteral("Password"), m_password, 0, 2, 0}});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setup);
    buttons->addStretch();
    buttons->addWidget(m_logon);
    buttons->addWidget(m_cancel);
    // The fields take rows 0 to 2; a further field row would have to push this one and the resets
    // below it down.
    grid->addLayout(buttons, 3, 0, 1, 2);
    auto* resets = new QHBoxLayout;
    resets->addWidget(m_authCode);
    resets->addStretch();
    resets->addWidget(m_resetPwd);
    grid->addLayout(resets, 4, 0, 1, 2);
}

// The handlers hold copies of the link functions, so links need not live as long as the dialog.
void TdlgLogin::Wire(const TLoginLinks& links)
{
    // textEdited fires for typing but not for setText, so putting the text into capitals does not
    // call this handler again.
    connect(m_user, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            m_user->setText(t.toUpper());
    });
    // An empty function is allowed: the click then does nothing.
    connect(m_setup, &QLabel::linkActivated, this, [setup = links.setup] {
        if (setup)
            setup();
    });
    // Both reset links share one handler. The kind is fixed for each link when it is wired, while
    // company and user id are read at the click, so the reset gets what the dialog shows at that
    // moment.
    for (const auto& [label, kind] : {std::pair{m_authCode, QStringLiteral("A")}, std::pair{m_resetPwd, QStringLiteral("P")}})
        connect(label, &QLabel::linkActivated, this, [this, kind, reset = links.resetPassword] {
            if (reset)
                reset(kind, m_company->currentText(), m_user->text());
        });
    connect(m_company, &QComboBox::currentIndexChanged, this, &TdlgLogin::Evaluate);
    // textChanged, unlike textEdited, also fires for text set by code, so the capitalised user id
    // is evaluated as well.
    connect(m_user, &QLineEdit::textChanged, this, &TdlgLogin::Evaluate);
    connect(m_password, &QLineEdit::textChanged, this, &TdlgLogin::Evaluate);
    // Enter on a disabled "&Logon" does nothing: the dialog closes only with a plausible entry or Cancel.
    connect(m_logon, &QPushButton::clicked, this, [this] {
        if (m_logon->isEnabled())
            done(mrYes);
    });
    // Escape ends in QDialog's reject with 0 instead of mrNo; AskLogon takes both as cancelled,
    // since it looks for mrYes alone.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrNo); });
}

QWidget* TdlgLogin::FirstEmptyField() const
{
    if (m_company->currentIndex() < 0)
        return m_company;
    if (m_user->text().isEmpty())
        return m_user;
    return m_password;
}

// Each field is coloured on its own, so the clerk sees which one is holding up the logon; the
// button depends on all three together.
void TdlgLogin::Evaluate()
{
    const bool company = m_company->currentIndex() >= 0;
    Colour(m_company, company);
    Colour(m_user, LogonUserIdValid(m_user->text()));
    Colour(m_password, LogonPasswordValid(m_password->text()));
    m_logon->setEnabled(LogonEnabled(company, m_user->text(), m_password->text()));
}

// With no company selected the id comes out as 0, so the result means something only while the
// logon button is enabled.
TLogonChoice TdlgLogin::Choice() const
{
    return {m_company->currentData().toInt(), m_user->text(), m_password->text()};
}

std::optional<TLogonChoice> AskLogon(const QList<std::pair<QString, int>>& companies, const QString& currentCompany,
                                     const QString& storedUserId, bool showSetup, QWidget* parent,
                                     const TLoginLinks& links)
{
    TdlgLogin dialog(companies, currentCompany, storedUserId, showSetup, parent, links);
    // The button is checked as well as the result: mrYes with an entry that is not plausible
    // counts as cancelled.
    if (ExecModal(dialog) != mrYes || !dialog.btnLogon()->isEnabled())
        return std::nullopt;
    return dialog.Choice();
}

// Cancel and OK on an empty field both return an empty string, so the caller cannot tell them
// apart.
QString AskNewPassword(const QString& reason, QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgNewPassword"));
    dialog.setWindowTitle(QStringLiteral("Change Password"));
    dialog.setLabelText(reason + QStringLiteral("\nNew password:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (ExecModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

QString AskVerificationMethod(QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgVerificationMethod"));
    dialog.setWindowTitle(QStringLiteral("Verification Method"));
    dialog.setLabelText(QStringLiteral("How should the host verify you when you reset your password?"));
    dialog.setComboBoxItems({QStringLiteral("EMAIL"), QStringLiteral("PHONE"), QStringLiteral("QUESTIONS")});
    // Without free typing the answer can only be one of the three words above, which the caller
    // may compare exactly.
    dialog.setComboBoxEditable(false);
    if (ExecModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.textValue();
}
