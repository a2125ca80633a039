/*
 * Shows the plate and stickers about to be kept and asks for a last confirmation. The constructor
 * builds everything from its arguments, and the two buttons end the dialog with mrOk or mrCancel;
 * the caller keeps its own copy of the items, as nothing is handed back.
 */
#include "processing/gui/udlgInvPrompt.h"

#include "platform/ui/MsgDlgTypes.h"
#include "processing/records/udmProcessInventory.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Builds one captioned box and hands its label out through the reference parameter, so the
// caller's member is set as a side effect.
QGroupBox* itemGroup(QWidget* parent, const QString& caption, const QString& name, const QString& item, QLabel*& label)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    label = new QLabel(InventoryRules::PromptText(item), group);
    // The label takes the group's name with its first three letters exchanged: "grpPlate" gives
    // "Plate" and then "lblPlate". Names passed in therefore need a three-letter prefix.
    label->setObjectName(QStringLiteral("lbl") + name.mid(3));
    layout->addWidget(label);
    return group;
}

} // namespace

TdlgInvPrompt::TdlgInvPrompt(const QString& plate, const QString& sticker, const QString& wsticker, bool stickersUsed,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgInvPrompt"));
    setWindowTitle(QStringLiteral("Confirmation"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(QStringLiteral("You have chosen to proceed with the following Inventory. Please confirm the "
                                          "selection and press OK to continue."),
                           this);
    lblPrompt->setWordWrap(true);
    layout->addWidget(lblPrompt);
    auto* groups = new QHBoxLayout;
    grpPlate = itemGroup(this, QStringLiteral("Plate No:"), QStringLiteral("grpPlate"), plate, lblPlate);
    grpSticker = itemGroup(this, QStringLiteral("Sticker No:"), QStringLiteral("grpSticker"), sticker, lblSticker);
    grpWSticker =
        itemGroup(this, QStringLiteral("Weight Sticker No:"), QStringLiteral("grpWSticker"), wsticker, lblWSticker);
    groups->addWidget(grpPlate);
    groups->addWidget(grpSticker);
    groups->addWidget(grpWSticker);
    // The group is built in either case, so lblSticker and grpSticker are valid pointers even when
    // stickers are not used.
    grpSticker->setVisible(stickersUsed);
    layout->addLayout(groups);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter confirms here, unlike in the inventory dialog, whose key filter was installed before
    // this prompt existed and does not reach it.
    btnOK->setDefault(true);
    btnOK->setToolTip(QStringLiteral("Confirm inventory selection"));
    btnCancel = new QPushButton(QStringLiteral("Cance&l"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}
