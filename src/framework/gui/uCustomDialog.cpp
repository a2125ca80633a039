/*
 * Opens web links on the desktop and runs modal dialogs: Execute fetches the form, built once and
 * reused, and brackets its modal run with the two subclass hooks.
 */
#include "framework/gui/uCustomDialog.h"

#include "framework/gui/WindowPlacement.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

bool IsWebAddress(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // A host name typed without a scheme is refused, as is "http:" alone, which has no host.
    return parsed.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !parsed.host().isEmpty();
}

bool ShellOpenURL(const QString& url)
{
    if (!IsWebAddress(url))
        return false;
    return QDesktopServices::openUrl(QUrl(url.trimmed(), QUrl::StrictMode));
}

TCustomDialogForm::TCustomDialogForm(QWidget* parent) : TKyxFormBase<QDialog>(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    hide();
}

void TCustomDialogForm::showEvent(QShowEvent* event)
{
    TKyxFormBase<QDialog>::showEvent(event);
    if (m_centred)
        return;
    // Set once, so a reused dialog stays where the user moved it.
    m_centred = true;
    // Main window centred at (800, 500), dialog 400 by 300: the top left corner lands near (600,
    // 350).
    if (QWidget* main = parentWidget() ? parentWidget()->window() : ShownMainWindow())
        move(main->frameGeometry().center() - rect().center());
}

TCustomDialog::TCustomDialog(QObject* parent) : QObject(parent) {}

TCustomDialog::~TCustomDialog()
{
    delete m_form;
}

TCustomDialogForm* TCustomDialog::DialogForm()
{
    if (!m_form) {
        m_form = CreateDialogForm();
        m_form->AfterConstruction();
    }
    return m_form;
}

int TCustomDialog::Execute()
{
    TCustomDialogForm* form = DialogForm();
    DoBeforeExecute();
    const int result = ExecModal(*form);
    DoAfterExecute();
    return result;
}
