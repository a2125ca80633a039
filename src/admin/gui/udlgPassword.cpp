/*
 * Asks for a user id and an access code and answers 1 when the code is accepted, 2 otherwise.
 * OpenPasswordDialog picks the form by state, lets Prepare fill in the stored id and runs it
 * modally. While the clerk types, UpdateOk decides whether OK can be pressed and what Enter does.
 * Accept compares the code with one worked out from key, date and variant, and on a mismatch keeps
 * the dialog open for another try.
 */
#include "admin/gui/udlgPassword.h"

#include "framework/cServices.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The code field masks with "X", whatever the desktop style's password character.
class XMaskStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the mask character is replaced; the other hints still come from the desktop style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 'X';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

TPasswordDialogForm::TPasswordDialogForm(QWidget* parent) : TCustomDialogForm(parent)
{
    setObjectName(QStringLiteral("TPasswordDialogForm"));
    setWindowTitle(QStringLiteral("Password Entry"));
    BuildPasswordEdits();
    BuildPasswordButtons();
    LayPassword();
    SetEnterAsTab(true);
    // Connected last, when the widgets its handlers use all exist.
    ConnectPassword();
}

void TPasswordDialogForm::BuildPasswordEdits()
{
    m_userId = new QLineEdit(this);
    m_userId->setObjectName(QStringLiteral("UserID"));
    m_userId->setMaxLength(8);
    m_userId->setToolTip(QStringLiteral("Enter XOQ password"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setMaxLength(8);
    m_password->setEchoMode(QLineEdit::Password);
    auto* style = new XMaskStyle;
    // setStyle does not take ownership, so the field is made the parent and the style is deleted
    // along with it.
    style->setParent(m_password);
    m_password->setStyle(style);
}

void TPasswordDialogForm::BuildPasswordButtons()
{
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setToolTip(QStringLiteral("Process password"));
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    // Enter moves on from the user id; in the code it sends the code once OK can be pressed (UpdateOk); on a
    // button it presses that button.
    for (QPushButton* button : {m_ok, m_cancel})
        KeepEnterIn(button);
}

void TPasswordDialogForm::LayPassword()
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User ID"), m_userId);
    form->addRow(QStringLiteral("Password"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// The user ID in capitals as typed; OK only while both fields hold text.
void TPasswordDialogForm::ConnectPassword()
{
    connect(m_userId, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its place is kept and put back. Typing "x" after
        // "AB" in "ABCD" leaves the cursor at 3; without this it would jump to 5.
        const int cursor = m_userId->cursorPosition();
        m_userId->setText(text.toUpper());
        m_userId->setCursorPosition(cursor);
    });
    connect(m_userId, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(m_password, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
}

// Call before the form is shown. It drops any earlier code and puts the focus on the first field
// the clerk has to fill: the user id when none is stored, else the code.
void TPasswordDialogForm::Prepare(const QString& storedUserId)
{
    m_password->clear();
    // The capitals must be made here, as the handler for typed text does not run on setText.
    m_userId->setText(storedUserId.toUpper().left(8));
    (storedUserId.isEmpty() ? m_userId : m_password)->setFocus();
    // Called outright because setting a text equal to the old one raises no textChanged.
    UpdateOk();
}

TAccessVariant TPasswordDialogForm::Variant() const
{
    // Worked out from the id as it stands at each check, so editing the user id can change which
    // code matches.
    return AccessVariantFor(QString(), m_userId->text());
}

void TPasswordDialogForm::UpdateOk()
{
    const bool ready = !m_userId->text().isEmpty() && !m_password->text().isEmpty();
    m_ok->setEnabled(ready);
    // OK is the default button only while it can be pressed; otherwise Enter in the code field
    // moves on like Tab.
    m_ok->setDefault(ready);
    // The code field keeps Enter then, and the dialog hands it to its default button, OK.
    KeepEnterIn(m_password, ready);
}

void TPasswordDialogForm::Accept()
{
    // A key or date set on the form goes before the stored key and the current day. Both are
    // looked up on each press, so a dialog left open past midnight uses the new date.
    const QByteArray key = m_key.isEmpty() ? StoredSupportKey() : m_key;
    const QDate today = m_today.isValid() ? m_today : kyx::Today();
    if (AccessCodeMatches(key, m_password->text(), today, Variant())) {
        done(1);
        return;
    }
    MessageDlg(QStringLiteral("Invalid password, please contact XOQ Customer Support."), mtInformation, mbOK);
    // Clearing the field also runs UpdateOk, which disables OK until a new code is typed; the user
    // id stays.
    m_password->clear();
    m_password->setFocus();
}

int OpenPasswordDialog(const QString& stateCode, QWidget* parent)
{
    // Blanks and case do not matter: " ca " also selects the CA form.
    const bool ca = stateCode.trimmed().compare(u"CA", Qt::CaseInsensitive) == 0;
    TPasswordDialogForm* form =
        ca ? MakeKyxForm<TCAPasswordDialogForm>(parent) : MakeKyxForm<TPasswordDialogForm>(parent);
    // The clerk's stored id, from the application object of the window the box opens over.
    const TCustomKYXApplication* app = form->KyxCore().Application();
    // Without an application object the id is empty, and Prepare puts the focus on the user id.
    form->Prepare(app != nullptr ? app->GetUserId() : QString());
    const int result = ExecModal(*form);
    delete form;
    // Anything but 1 becomes 2, including the 0 that QDialog gives for Escape, so callers meet
    // just two values.
    return result == 1 ? 1 : 2;
}
