#pragma once
// The dialogs that ask for one control number: a new number for the current registration, the number of a new
// inquiry and a control or WID number to recover. The first two refuse a number already in use and keep the
// company counter ahead of the numbers handed out (see ControlNumberCheck.h).
#include "framework/gui/uCustomDialog.h"
#include "screens/rules/ControlNumberCheck.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TdmProcess;

class TdlgControlNumber : public TCustomDialogForm
{
public:
    explicit TdlgControlNumber(QWidget* parent = nullptr);

    // Runs when the form closes with OK; false keeps it open (the focus back in the edit).
    std::function<bool(const QString& number)> CloseCheck;
    void done(int result) override;

    QLabel* lblControlNumber;
    QLineEdit* edtControlNo;
    QPushButton* btnDone;
    QPushButton* btnCancel;

private:
    void LayControlNumber();
};

class TControlNumberDialog : public TCustomDialog
{
public:
    using TCustomDialog::TCustomDialog;
    QString ControlNumber;
    TdlgControlNumber* Form() { return static_cast<TdlgControlNumber*>(DialogForm()); }

protected:
    TCustomDialogForm* CreateDialogForm() override { return new TdlgControlNumber; }
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    // Caption, label, close check and proposal of the dialogs that check the number they take.
    void SetUpChecked(const QString& caption, const QString& label, const TControlNumberStore& store,
                      const QString& proposal);
};

// A new control number for the current registration (Regt's current row).
class TChangeControlNumberDialog : public TControlNumberDialog
{
public:
    // The numbers in use are those of process's registrations and the counter of the company, the current one
    // (without a process the caller sets Store); without a company there is no counter and no proposal.
    explicit TChangeControlNumberDialog(TdmProcess* process = nullptr, TCompany* company = nullptr,
                                        QObject* parent = nullptr);
    QString AutoControlNumber;
    TControlNumberStore Store;
    std::function<QString()> Proposal; // the company's next number when it numbers automatically, else empty

protected:
    void DoBeforeExecute() override;
};

// The number of a new inquiry (the inquiry table's current row).
class TInqControlNumberDialog : public TControlNumberDialog
{
public:
    // The numbers in use are those of process's inquiries and the counter of the company, the current one
    // (without a process the caller sets Store); without a company there is no counter and no proposal.
    explicit TInqControlNumberDialog(TdmProcess* process = nullptr, TCompany* company = nullptr,
                                     QObject* parent = nullptr);
    QString AutoControlNumber;
    TControlNumberStore Store;
    std::function<QString()> Proposal;

protected:
    void DoBeforeExecute() override;
};

// A control or WID number to recover from the host (up to 22 characters, not checked).
class TRecoverControlNumberDialog : public TControlNumberDialog
{
public:
    using TControlNumberDialog::TControlNumberDialog;

protected:
    void DoBeforeExecute() override;
};
