#pragma once
// Modal dialogs: the dialog form base (centred on the main window, only the unconditional taboo characters,
// Enter reaching the dialog as usual) and the dialog object that owns one dialog form and runs it.
#include "framework/gui/uCustomKyxForm.h"

#include <QDialog>
#include <QObject>

// Opens a web address in the desktop's browser. Only "http" and "https" addresses are opened: a file, a
// program or any other scheme is refused (false), as is an empty text.
bool ShellOpenURL(const QString& url);
// Whether ShellOpenURL would open the text.
bool IsWebAddress(const QString& url);

class TCustomDialogForm : public TKyxFormBase<QDialog>
{
public:
    explicit TCustomDialogForm(QWidget* parent = nullptr);
    bool ShellOpenURL(const QString& url) { return ::ShellOpenURL(url); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centred = false;
};

// Owns one dialog form, made on first use, and runs it: DoBeforeExecute fills it, it is shown modally,
// DoAfterExecute runs whatever the result (subclasses test the result themselves), and the modal result is
// returned. Modal runs go through the dialog service, so tests can answer them.
class TCustomDialog : public QObject
{
public:
    explicit TCustomDialog(QObject* parent = nullptr);
    ~TCustomDialog() override;

    TCustomDialogForm* DialogForm();
    int Execute();

protected:
    // Makes the form this dialog runs (the dialog's form class).
    virtual TCustomDialogForm* CreateDialogForm() = 0;
    virtual void DoBeforeExecute() {}
    virtual void DoAfterExecute() {}

private:
    TCustomDialogForm* m_form = nullptr;
};
