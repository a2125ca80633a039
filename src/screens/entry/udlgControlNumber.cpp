/*
 * One form with a single edit serves three dialog objects, which differ in what their
 * DoBeforeExecute sets up just before it is shown. The edit is filled from ControlNumber, and two
 * of the dialogs then add a proposed number and a close check bound to their number store. When OK
 * is pressed the form's done() runs that check and stays open if it fails. DoAfterExecute copies
 * the edit's text back into ControlNumber for the caller.
 */
#include "screens/entry/udlgControlNumber.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmProcess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgControlNumber::TdlgControlNumber(QWidget* parent) : TCustomDialogForm(parent)
{
    setObjectName(QStringLiteral("dlgControlNumber"));
    setWindowTitle(QStringLiteral("Change Control Number"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    lblControlNumber = new QLabel(QStringLiteral("Enter new Control #:"), this);
    lblControlNumber->setObjectName(QStringLiteral("lblControlNumber"));
    edtControlNo = new QLineEdit(this);
    edtControlNo->setObjectName(QStringLiteral("edtControlNo"));
    edtControlNo->setMaxLength(8);
    edtControlNo->setToolTip(QStringLiteral("Enter deal control number (up to 8 characters)"));
    lblControlNumber->setBuddy(edtControlNo);
    btnDone = new QPushButton(QStringLiteral("&OK"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnDone->setDefault(true);
    // The edit starts empty, so OK starts disabled; the textChanged handler below enables it with
    // the first character.
    btnDone->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    LayControlNumber();

    // Upper case as typed; OK only while there is a number.
    connect(edtControlNo, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText emits textChanged again. The nested call finds the text already in upper case
        // and skips this branch, so the recursion ends after one step. setText also moves the
        // cursor to the end, hence the saved position: "b" typed between A and C gives "AbC" with
        // the cursor at 2, then "ABC" still at 2.
        if (text != text.toUpper()) {
            const int pos = edtControlNo->cursorPosition();
            edtControlNo->setText(text.toUpper());
            edtControlNo->setCursorPosition(pos);
        }
        btnDone->setEnabled(!edtControlNo->text().isEmpty());
    });
    // accept() and reject() both end in the virtual done(), which is where the number is checked.
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgControlNumber::LayControlNumber()
{
    auto* row = new QHBoxLayout;
    row->addWidget(lblControlNumber);
    row->addWidget(edtControlNo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnDone);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

// Returning without calling the inherited done() is what keeps the dialog open. Any result other
// than Accepted passes straight through, so Cancel works whatever the edit holds.
void TdlgControlNumber::done(int result)
{
    if (result == QDialog::Accepted) {
        if (edtControlNo->text().isEmpty())
            return;
        // Without a CloseCheck, as in the recover dialog, any text that is not empty is accepted.
        if (CloseCheck && !CloseCheck(edtControlNo->text())) {
            // The whole number is selected before the message appears, so that the next key typed
            // afterwards replaces the refused number.
            edtControlNo->setFocus();
            edtControlNo->selectAll();
            MessageDlg(kControlNumberExists, mtError, mbOK);
            return;
        }
    }
    TCustomDialogForm::done(result);
}

// ---- the dialog objects --------------------------------------------------------------------------------------------

void TControlNumberDialog::DoBeforeExecute()
{
    Form()->edtControlNo->setText(ControlNumber);
}

void TControlNumberDialog::DoAfterExecute()
{
    ControlNumber = Form()->edtControlNo->text();
}

// Must run after the inherited DoBeforeExecute, because a proposal replaces the ControlNumber that
// one put in the edit; an empty proposal leaves it there. The check captures its own copy of the
// store, so later changes to the dialog's Store do not reach it until the next execution.
void TControlNumberDialog::SetUpChecked(const QString& caption, const QString& label, const TControlNumberStore& store,
                                        const QString& proposal)
{
    TdlgControlNumber* form = Form();
    form->setWindowTitle(caption);
    form->lblControlNumber->setText(label);
    form->CloseCheck = [store](const QString& number) { return ConfirmControlNumber(store, number); };
    if (!proposal.isEmpty())
        form->edtControlNo->setText(proposal);
}

TChangeControlNumberDialog::TChangeControlNumberDialog(TdmProcess* process, TCompany* company, QObject* parent)
    : TControlNumberDialog(parent)
{
    if (process != nullptr)
        Store = RegistrationNumberStore(*process, company, process->tblRegT->GetSession());
    // Called on each execution, not at construction, so the proposal reflects the company at that
    // moment. The company pointer is captured as it is and must stay valid as long as the dialog
    // may be run.
    Proposal = [company] {
        return company != nullptr && company->UseAutoControl() ? company->GetNextCntrl() : QString();
    };
}

void TChangeControlNumberDialog::DoBeforeExecute()
{
    TControlNumberDialog::DoBeforeExecute();
    AutoControlNumber = Proposal ? Proposal() : QString();
    SetUpChecked(QStringLiteral("Change Control Number"), QStringLiteral("Enter new Control #:"), Store,
                 AutoControlNumber);
}

TInqControlNumberDialog::TInqControlNumberDialog(TdmProcess* process, TCompany* company, QObject* parent)
    : TControlNumberDialog(parent)
{
    // Same scheme as the registration dialog, with the inquiry table's session and the company's
    // separate inquiry numbering.
    if (process != nullptr)
        Store = InquiryNumberStore(*process, company, process->tblInq->GetSession());
    Proposal = [company] {
        return company != nullptr && company->UseInqAutoControl() ? company->InqControlNumber() : QString();
    };
}

void TInqControlNumberDialog::DoBeforeExecute()
{
    TControlNumberDialog::DoBeforeExecute();
    AutoControlNumber = Proposal ? Proposal() : QString();
    SetUpChecked(QStringLiteral("Control Number"), QStringLiteral("Enter Control #:"), Store, AutoControlNumber);
}

void TRecoverControlNumberDialog::DoBeforeExecute()
{
    TControlNumberDialog::DoBeforeExecute();
    TdlgControlNumber* form = Form();
    form->setWindowTitle(QStringLiteral("Recover Control/WID Number"));
    form->lblControlNumber->setText(QStringLiteral("Enter Control/WID #:"));
    // Raises the limit of 8 that the form's constructor set. No CloseCheck is installed here, so
    // done() only insists on some text.
    form->edtControlNo->setMaxLength(22);
}
