/*
 * Asks how to handle the inventory and why a registration is backed out, and passes both answers
 * on only when the dialog is accepted. The OK button stays disabled until each of the two radio
 * groups has a choice. Button ids follow the order of the captions given to radioGroup(), and
 * GetInventoryDisposition() switches on them, so captions and cases must be changed together.
 */
#include "processing/gui/uBackoutDialog.h"

#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// Ids count from 0 in the order of items. No button is checked at first, so checkedId() gives -1
// until the user picks one. The parent owns both the box and the button group, which is why
// neither is deleted here.
QButtonGroup* radioGroup(QWidget* parent, QVBoxLayout* layout, const QString& title, const QStringList& items)
{
    auto* box = new QGroupBox(title, parent);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        group->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    layout->addWidget(box);
    return group;
}

} // namespace

TBackoutDialog::TBackoutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BackoutDialog"));
    setWindowTitle(QStringLiteral("Registration Backout"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("A reason code is required for backout registrations that are pending. "
                                           "Press OK to backout this registration."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    rgInventory = radioGroup(this, layout, QStringLiteral(" Inventory Disposition "),
                             {QStringLiteral("Set inventory to Available"), QStringLiteral("Return to PennDOT")});
    // A button group is not a widget and cannot carry a tooltip, so the surrounding box is reached
    // as the parent of the first radio button. This needs at least one item and relies on
    // radioGroup() making the box their parent.
    rgInventory->buttons().first()->parentWidget()->setToolTip(QStringLiteral("Indicate how inventory should be handled"));
    // These captions are more than labels: GetRegReasonCode() returns the chosen one as the
    // reason, so rewording one changes what the caller receives.
    rgReason = radioGroup(this, layout, QStringLiteral(" Reason Code "),
                          {QStringLiteral("Buyer unable to obtain financing"), QStringLiteral("Buyer returned vehicle"),
                           QStringLiteral("Registration requires manual processing")});
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // Matches the starting state, in which neither group has a choice.
    btnOK->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // idClicked comes from user clicks, not from setChecked(), so a choice preset in code would
    // need its own call to ReasonCodeClick(). Both groups must exist before this loop.
    for (QButtonGroup* g : {rgInventory, rgReason})
        connect(g, &QButtonGroup::idClicked, this, [this] { ReasonCodeClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBackoutDialog::ReasonCodeClick()
{
    btnOK->setEnabled(rgInventory->checkedId() >= 0 && rgReason->checkedId() >= 0);
}

// "N/A" is returned while no reason is chosen.
QString TBackoutDialog::GetRegReasonCode() const
{
    const QAbstractButton* chosen = rgReason->checkedButton();
    return chosen != nullptr ? chosen->text() : QStringLiteral("N/A");
}

TBackoutInventory TBackoutDialog::GetInventoryDisposition() const
{
    switch (rgInventory->checkedId()) {
    case 0:
        return biReturn; // "Set inventory to Available"
    case 1:
        return biRetain; // "Return to PennDOT"
    // Reached with -1, when nothing is checked.
    default:
        return biNone;
    }
}

// On any result other than mrOk the caller's choice is left untouched. The answers are read while
// the dialog still exists, since its radio buttons hold them.
bool RunBackoutDialog(TBackoutChoice& choice)
{
    TBackoutDialog dialog;
    if (ExecModal(dialog) != mrOk)
        return false;
    choice.ReasonCode = dialog.GetRegReasonCode();
    choice.Disposition = dialog.GetInventoryDisposition();
    return true;
}
