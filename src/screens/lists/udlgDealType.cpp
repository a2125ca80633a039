/*
 * Asks for one of four transaction types with radio buttons and closes with accept or reject. The
 * two constructor flags decide which choices can be clicked. The caller presets the choice with
 * SetDealType and reads it with DealType; the dialog itself changes no deal, so the result matters
 * only after it was accepted.
 */
#include "screens/lists/udlgDealType.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgDealType::TdlgDealType(bool fnIStation, bool allowInTransit, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgDealType"));
    setWindowTitle(QStringLiteral("Choose Transaction Type"));
    auto* group = new QGroupBox(QStringLiteral("Deal Type"), this);
    auto* choices = new QVBoxLayout(group);
    // The buttons share the group box as parent, which makes them exclusive: checking one unchecks
    // the others. They appear in the order of the calls below.
    const auto radio = [group, choices](const char* name, const char* caption) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), group);
        button->setObjectName(QString::fromLatin1(name));
        choices->addWidget(button);
        return button;
    };
    rbTitleRegOne = radio("rbTitleRegOne", "1 Step Title and Registration");
    rbTitleOnly = radio("rbTitleOnly", "Title Only");
    rbTitleRegTwo = radio("rbTitleRegTwo", "2 Step Title and Registration");
    rbInTransit = radio("rbInTransit", "Temporary In-transit");
    rbTitleRegOne->setChecked(true);
    // Disabling blocks only the clerk's clicks. SetDealType can still check a disabled button, so
    // an in-transit deal is shown as such even when allowInTransit is false.
    for (QRadioButton* title : {rbTitleRegOne, rbTitleOnly, rbTitleRegTwo})
        title->setEnabled(!fnIStation);
    rbInTransit->setEnabled(allowInTransit);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setToolTip(QStringLiteral("Change transaction type to selection"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setToolTip(QStringLiteral("Retain old transaction type"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

// At most one button is checked, so the order of the tests doesn't matter; the one-step type is
// what remains when the other three are unchecked.
TDealType TdlgDealType::DealType() const
{
    if (rbTitleRegTwo->isChecked())
        return ttTitleRegTwoStep;
    if (rbTitleOnly->isChecked())
        return ttTitleOnly;
    if (rbInTransit->isChecked())
        return ttInTransit;
    return ttTitleRegOneStep;
}

void TdlgDealType::SetDealType(TDealType value)
{
    // Each choice the dialog offers checks its own button: an in-transit deal shown with another choice
    // would become that deal type when the clerk only confirms.
    switch (value) {
    case ttTitleRegTwoStep:
        rbTitleRegTwo->setChecked(true);
        break;
    case ttTitleOnly:
        rbTitleOnly->setChecked(true);
        break;
    case ttInTransit:
        rbInTransit->setChecked(true);
        break;
    // Takes ttTitleRegOneStep and any value without a button of its own; such a value reads back
    // from DealType as ttTitleRegOneStep.
    default:
        rbTitleRegOne->setChecked(true);
        break;
    }
}
