/*
 * Asks whose owner names to keep when the entered ones differ from the state's. The constructor
 * builds the controls with empty name labels, AddNames fills them, and the answer is the checked
 * radio button together with the dialog's result. RunNameChange performs these steps in order and
 * returns both parts.
 */
#include "processing/gui/udlgOwnNameChange.h"

#include "platform/ui/DialogService.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// A framed pair of name lines under a choice.
QFrame* bevel(QWidget* parent, const QString& name, QLabel*& first, QLabel*& second)
{
    // Both labels come back through the reference parameters and are owned by the frame. They are
    // empty until AddNames runs.
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(frame);
    first = new QLabel(frame);
    second = new QLabel(frame);
    layout->addWidget(first);
    layout->addWidget(second);
    return frame;
}

} // namespace

// BuildSelection and BuildButtons create the controls they lay out, so both must have run before
// the buttons are connected at the end.
TdlgNameChange::TdlgNameChange(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgNameChange"));
    setWindowTitle(QStringLiteral("Name Change Confirmation"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lblConfirmation = new QLabel(
        QStringLiteral("Name entered does not match PennDOT record. If the name entered is incorrect please cancel "
                       "and correct name on owner screen. Otherwise click OK to continue."),
        this);
    lblConfirmation->setObjectName(QStringLiteral("lblConfirmation"));
    lblConfirmation->setWordWrap(true);
    layout->addWidget(lblConfirmation);
    layout->addWidget(BuildSelection());
    layout->addLayout(BuildButtons());
    connect(btnContinue, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The two choices, each over its pair of names.
QGroupBox* TdlgNameChange::BuildSelection()
{
    auto* grbSelection = new QGroupBox(QStringLiteral(" Selection "), this);
    grbSelection->setObjectName(QStringLiteral("grbSelection"));
    auto* choices = new QVBoxLayout(grbSelection);
    rdbEntered = new QRadioButton(QStringLiteral("Entered  [ Owner 1/Owner 2 ]"), grbSelection);
    rdbEntered->setObjectName(QStringLiteral("rdbEntered"));
    // The entered names are the default: a clerk who just presses OK keeps them. Both radio
    // buttons have the same parent, which makes them exclusive without a button group.
    rdbEntered->setChecked(true);
    rdbPennDOT = new QRadioButton(QStringLiteral("PennDOT Plate Inquiry [ Owner 1/Owner 2 ]"), grbSelection);
    rdbPennDOT->setObjectName(QStringLiteral("rdbPennDOT"));
    choices->addWidget(rdbEntered);
    choices->addWidget(bevel(grbSelection, QStringLiteral("bvlEntered"), lblEntered1, lblEntered2));
    choices->addWidget(rdbPennDOT);
    choices->addWidget(bevel(grbSelection, QStringLiteral("bvlPennDOT"), lblPennDOT1, lblPennDOT2));
    // Only possible after the bevel calls, which are what set these four pointers.
    lblEntered1->setObjectName(QStringLiteral("lblEntered1"));
    lblEntered2->setObjectName(QStringLiteral("lblEntered2"));
    lblPennDOT1->setObjectName(QStringLiteral("lblPennDOT1"));
    lblPennDOT2->setObjectName(QStringLiteral("lblPennDOT2"));
    return grbSelection;
}

// The buttons belong to the dialog, but the returned layout has no parent yet; the caller must add
// it to another layout, which then takes ownership.
QLayout* TdlgNameChange::BuildButtons()
{
    btnContinue = new QPushButton(QStringLiteral("&OK"), this);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnContinue->setToolTip(QStringLiteral("Confirm inventory selection"));
    btnContinue->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnContinue);
    buttons->addWidget(btnCancel);
    return buttons;
}

// Can be called again with other names, as it replaces the texts and leaves the selected radio
// button alone.
void TdlgNameChange::AddNames(const TNameChoice& names)
{
    lblEntered1->setText(names.Entered1);
    lblEntered2->setText(names.Entered2);
    lblPennDOT1->setText(names.State1);
    lblPennDOT2->setText(names.State2);
}

int RunNameChange(const TNameChoice& names, bool& takeState)
{
    TdlgNameChange dialog;
    dialog.AddNames(names);
    const int result = ExecModal(dialog);
    // Written on Cancel as well, from whichever button was checked at that moment, so a caller
    // must look at the result before using takeState. Choosing the state's names and then pressing
    // Cancel gives true with mrCancel.
    takeState = dialog.rdbPennDOT->isChecked();
    return result;
}
