/*
 * Puts a deal's inventory and fees before the clerk and takes back either a committed choice or an
 * abandon. The constructor copies the offer, builds the groups from it and ends in FormShow, which
 * shows and enables controls by the offer and InventoryRules. After that each change of a
 * drop-down's text runs DoAcceptance, which reads those enabled states. Accept ends the dialog at
 * once or goes through a sticker check and TdlgInvPrompt first. The plate and stickers reach the
 * caller's offer only through ReadChoice after mrOk, while the fee edits are bound to the offer's
 * row itself.
 */
#include "processing/gui/udlgInvConfirm.h"

#include "Lib/gui/CDVUpperCase.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DialogService.h"
#include "processing/gui/udlgInvPrompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The light green of the drop-downs the clerk picks from.
const QColor kPickColour(0xBD, 0xF4, 0xBC);

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// An editable list that starts with the given text, even when the list does not contain it.
// NoInsert keeps typed text out of the items, so count() and itemText() go on telling what was
// offered; btnAcceptClick and FormShow depend on that.
QComboBox* dropDown(QWidget* parent, const QString& name, const QStringList& items, const QString& text)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setValidator(new TCDVUpperCaseValidator(combo));
    combo->addItems(items);
    // Set after addItems, because adding items to an empty combo box selects the first one and
    // would put its text over the reserved number.
    combo->setEditText(text);
    return combo;
}

// Base is the palette role behind the text; the other roles stay as the style has them.
void colour(QComboBox* combo)
{
    QPalette palette = combo->palette();
    palette.setColor(QPalette::Base, kPickColour);
    combo->setPalette(palette);
}

} // namespace

// The outer layout must exist before the build methods run, since each adds its group through
// layout(). The order of the calls is also the order of the groups from top to bottom.
TdlgInvConfirm::TdlgInvConfirm(const TInventoryOffer& offer, QWidget* parent) : QDialog(parent), m_offer(offer)
{
    setObjectName(QStringLiteral("dlgInvConfirm"));
    setWindowTitle(QStringLiteral("Commit/Abandon"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    buildDeal(offer);
    buildFees(offer);
    buildInventory(offer);
    grpNMVTIS = new QGroupBox(QStringLiteral("NMVTIS Vehicle and Brand Information"), this);
    grpNMVTIS->setObjectName(QStringLiteral("grpNMVTIS"));
    memNMVTIS = new QPlainTextEdit(grpNMVTIS);
    memNMVTIS->setObjectName(QStringLiteral("memNMVTIS"));
    memNMVTIS->setReadOnly(true);
    (new QVBoxLayout(grpNMVTIS))->addWidget(memNMVTIS);
    layout->addWidget(grpNMVTIS, 1);

    btnAccept = new QPushButton(QStringLiteral("&Accept"), this);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnAccept->setToolTip(QStringLiteral("Accept inventory and fees"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button is pressed by Enter: the dialog swallows Enter (see eventFilter).
    for (QPushButton* b : {btnAccept, btnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAccept);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnAccept, &QPushButton::clicked, this, &TdlgInvConfirm::btnAcceptClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // editTextChanged comes for typed text and for a picked entry alike. It is connected only
    // here, after btnAccept exists, because DoAcceptance uses that button and the builders already
    // set texts.
    for (QComboBox* combo : {dcPlate, dcSticker, dcWSticker})
        connect(combo, &QComboBox::editTextChanged, this, &TdlgInvConfirm::DoAcceptance);
    // Last, since it touches controls from every group and the Accept button.
    FormShow();
}

// Defined here because the header only forward-declares DataSource, and unique_ptr needs the
// complete type to delete it.
TdlgInvConfirm::~TdlgInvConfirm() = default;

// Shows the deal as plain read-only text taken from the offer. Only the expiration date comes from
// the row, and it stays empty when there is no row, no such field or a null value.
void TdlgInvConfirm::buildDeal(const TInventoryOffer& offer)
{
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("grpDeal"));
    auto* form = new QFormLayout(group);
    dbeControl = readOnlyEdit(group, QStringLiteral("dbeControl"), offer.Control);
    QString expires;
    if (offer.Row != nullptr)
        if (const kyx::db::Field* field = offer.Row->FindField(QStringLiteral("PlateExpDate")); field && !field->IsNull())
            expires = field->AsDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
    dbeExpDate = readOnlyEdit(group, QStringLiteral("dbeExpDate"), expires);
    edtDealType = readOnlyEdit(group, QStringLiteral("edtDealType"), offer.DealType);
    edtOwnerName1 = readOnlyEdit(group, QStringLiteral("edtOwnerName1"), offer.OwnerName);
    edtOwnerName2 = readOnlyEdit(group, QStringLiteral("edtOwnerName2"), offer.CoOwnerName);
    edtOwner1Addr = readOnlyEdit(group, QStringLiteral("edtOwner1Addr"), offer.OwnerAddress);
    edtLienHolderName = readOnlyEdit(group, QStringLiteral("edtLienHolderName"), offer.LienHolder);
    form->addRow(QStringLiteral("Control:"), dbeControl);
    form->addRow(QStringLiteral("Expiration Date:"), dbeExpDate);
    form->addRow(QStringLiteral("Type of Registration:"), edtDealType);
    form->addRow(QStringLiteral("Owner 1/ Lessor/ Lessee 1:"), edtOwnerName1);
    form->addRow(QStringLiteral("Owner 2/ Lessee 2:"), edtOwnerName2);
    form->addRow(QStringLiteral("Address:"), edtOwner1Addr);
    // Hides the label together with the edit, which a call on the edit alone would not do. It has
    // to follow addRow, as the form must know the row first.
    form->setRowVisible(edtOwner1Addr, false);
    form->addRow(QStringLiteral("LienHolder:"), edtLienHolderName);
    layout()->addWidget(group);
}

// Builds two panels side by side: the first is read-only, the second holds the four editable fees
// and the grand total. The second is kept in pnlFee2 so that FormShow can hide it as a whole.
void TdlgInvConfirm::buildFees(const TInventoryOffer& offer)
{
    grpFees = new QGroupBox(QStringLiteral("Fees: "), this);
    grpFees->setObjectName(QStringLiteral("grpFees"));
    auto* panels = new QHBoxLayout(grpFees);
    auto* pnlFee1 = new QWidget(grpFees);
    pnlFee1->setObjectName(QStringLiteral("pnlFee1"));
    pnlFee2 = new QWidget(grpFees);
    pnlFee2->setObjectName(QStringLiteral("pnlFee2"));
    auto* first = new QFormLayout(pnlFee1);
    auto* second = new QFormLayout(pnlFee2);
    panels->addWidget(pnlFee1);
    panels->addWidget(pnlFee2);
    // Made before the edits below, which take its raw pointer. Without a row it stays null, and
    // the edits are given a null source.
    if (offer.Row != nullptr)
        m_source = std::make_unique<kyx::db::DataSource>(offer.Row);
    // The fees are the row's own, shown and edited through the rule engine.
    auto fee = [&](QFormLayout* form, const char* field, const QString& caption, bool editable) {
        // The form layout was made on its panel, so parentWidget() is pnlFee1 or pnlFee2 and the
        // edit becomes that panel's child. The field name serves as the object name too, for
        // example "Fee3".
        auto* edit = new TCDVDBEdit(form->parentWidget());
        edit->setObjectName(QString::fromLatin1(field));
        edit->SetCDV(offer.Engine);
        edit->SetDataSource(m_source.get());
        edit->SetDataField(QString::fromLatin1(field));
        edit->setReadOnly(!editable);
        if (editable)
            edit->setMaxLength(9);
        form->addRow(caption, edit);
    };
    fee(first, "LocalTax", QStringLiteral("Sales/Use Tax:"), false);
    fee(first, "Fee1", QStringLiteral("Motor Vehicle:"), false);
    fee(first, "Fee2", QStringLiteral("Other:"), false);
    fee(first, "EFTAmount", QStringLiteral("TOTAL:"), false);
    fee(first, "RegFee", QStringLiteral("Local Fee:"), false);
    fee(second, "Fee3", QStringLiteral("Online Fee:"), true);
    fee(second, "Fee4", QStringLiteral("Notary:"), true);
    fee(second, "Fee5", QStringLiteral("Plate:"), true);
    fee(second, "Fee6", QStringLiteral("Other: "), true);
    fee(second, "cGrandTotal", QStringLiteral("GRAND TOTAL: "), false);
    layout()->addWidget(grpFees);
}

// Fills the drop-downs with the offered numbers and the reserved ones as their text. Whether they
// are enabled is left to FormShow.
void TdlgInvConfirm::buildInventory(const TInventoryOffer& offer)
{
    grpInv = new QGroupBox(QStringLiteral("Inventory: "), this);
    grpInv->setObjectName(QStringLiteral("grpInv"));
    auto* form = new QFormLayout(grpInv);
    dcPlate = dropDown(grpInv, QStringLiteral("dcPlate"), offer.Plates, offer.Plate);
    dcSticker = dropDown(grpInv, QStringLiteral("dcSticker"), offer.Stickers, offer.Sticker);
    dcWSticker = dropDown(grpInv, QStringLiteral("dcWSticker"), offer.WStickers, offer.WSticker);
    lblPlate = new QLabel(QStringLiteral("Plate No:"), grpInv);
    lblSticker = new QLabel(QStringLiteral("Sticker No:"), grpInv);
    lblWSticker = new QLabel(QStringLiteral("Weight Sticker No:"), grpInv);
    lblWClass = new QLabel(QStringLiteral("WEIGHT CLASS: ") + offer.VehicleClass, grpInv);
    lblWClass->setObjectName(QStringLiteral("lblWClass"));
    // Without a class the label would show a bare "WEIGHT CLASS: ", so it is hidden.
    lblWClass->setVisible(!offer.VehicleClass.isEmpty());
    form->addRow(lblPlate, dcPlate);
    form->addRow(lblSticker, dcSticker);
    form->addRow(lblWSticker, dcWSticker);
    form->addRow(lblWClass);
    // The weight sticker goes with the deal as reserved; the clerk does not pick it here.
    lblWSticker->setVisible(false);
    // Hidden but still in use: it keeps the reserved number, which DoAcceptance looks at, the
    // prompt shows and ReadChoice returns.
    dcWSticker->setVisible(false);
    layout()->addWidget(grpInv);
}

// Runs once, from the constructor, not at each show. The enabled states set here decide which
// drop-downs must hold a text, so they have to be final before DoAcceptance is called at the end.
void TdlgInvConfirm::FormShow()
{
    // Without fee changes the second panel goes; the layout gives its room to the NMVTIS text.
    pnlFee2->setVisible(m_offer.FeesEditable);
    dcPlate->setEnabled(InventoryRules::PlateChoiceEnabled(m_offer.PlateTagCode, dcPlate->count() > 0));
    memNMVTIS->setPlainText(m_offer.Nmvtis.join(u'\n'));
    colour(dcPlate);
    colour(dcWSticker);
    lblSticker->setVisible(m_offer.StickersUsed);
    dcSticker->setVisible(m_offer.StickersUsed);
    // With an empty list there is nothing to pick, so a reserved sticker is shown but cannot be
    // changed. For example, stickers used and two offered gives an enabled list; stickers used and
    // none offered gives a disabled one.
    dcSticker->setEnabled(m_offer.StickersUsed && dcSticker->count() > 0);
    dcWSticker->setEnabled(dcWSticker->count() > 0);
    // The labels copy the state of their drop-downs, so these lines must come after the ones that
    // set it.
    lblPlate->setEnabled(dcPlate->isEnabled());
    lblSticker->setEnabled(dcSticker->isEnabled());
    lblWSticker->setEnabled(dcWSticker->isEnabled());
    DoAcceptance();
}

// Passes each drop-down to the rule as a pair of enabled state and current text. isEnabled() does
// not depend on visibility, so the hidden weight sticker counts as well.
void TdlgInvConfirm::DoAcceptance()
{
    using InventoryRules::TChoice;
    btnAccept->setEnabled(InventoryRules::AcceptEnabled(TChoice{dcPlate->isEnabled(), dcPlate->currentText()},
                                                        TChoice{dcSticker->isEnabled(), dcSticker->currentText()},
                                                        TChoice{dcWSticker->isEnabled(), dcWSticker->currentText()},
                                                        m_offer.StickersUsed));
}

// Has three outcomes: commit at once, stay open after a warning, or commit when the prompt is
// confirmed. Every path that does not call done leaves this dialog open with the clerk's texts as
// they were.
void TdlgInvConfirm::btnAcceptClick()
{
    // For these tag codes neither the sticker check nor the prompt takes place.
    if (InventoryRules::AcceptsAtOnce(m_offer.PlateTagCode)) {
        done(mrOk);
        return;
    }
    // The drop-down accepts typed text, so the sticker may be one that was never offered. The list
    // is read back from the items, which NoInsert has kept as they were filled.
    QStringList stickers;
    for (int i = 0; i < dcSticker->count(); ++i)
        stickers << dcSticker->itemText(i);
    if (InventoryRules::StickerNotOffered(m_offer.StickersUsed, stickers, dcSticker->currentText())) {
        MessageDlg(QStringLiteral("Registration sticker not available. Please reselect the sticker from the drop down "
                                  "list"),
                   mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    // Unused stickers are passed as an empty text, and the prompt hides their group.
    TdlgInvPrompt prompt(dcPlate->currentText(), m_offer.StickersUsed ? dcSticker->currentText() : QString(),
                         dcWSticker->currentText(), m_offer.StickersUsed, this);
    if (ExecModal(prompt) == mrOk)
        done(mrOk);
}

// Copies the texts as they stand, typed or picked. When stickers are not used, offer.Sticker keeps
// the value it came with instead of taking the hidden drop-down's text.
void TdlgInvConfirm::ReadChoice(TInventoryOffer& offer) const
{
    offer.Plate = dcPlate->currentText();
    if (m_offer.StickersUsed)
        offer.Sticker = dcSticker->currentText();
    offer.WSticker = dcWSticker->currentText();
}

void TdlgInvConfirm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag limits this to the first show; otherwise each further show would lift the dialog by
    // another 50 pixels. A dialog placed at y = 300 ends at y = 250.
    if (!m_moved) { // the dialog sits a little above the centre, clear of the entry screen's fields
        m_moved = true;
        move(x(), y() - 50);
        installEventFilter(this);
        // findChildren goes through all levels, so the line edits inside the drop-downs are caught
        // too. Widgets created after the first show, such as the prompt, do not get the filter.
        for (QWidget* child : findChildren<QWidget*>())
            child->installEventFilter(this);
    }
}

bool TdlgInvConfirm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Tab are swallowed wherever the focus stands, on the buttons too: the plate and stickers are
    // committed by a click on Accept (or Alt+A), never by the key a clerk presses to move on. An open drop-down
    // list keeps its Enter, which only picks the entry.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Shift+Tab arrives as its own key, Backtab, so both must be named to stop moves in either
        // direction.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && QApplication::activePopupWidget() == nullptr)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The notes come one after another before the dialog is built. On an abandon the offer's plate and
// stickers stay as the caller passed them.
int RunInventoryConfirm(TInventoryOffer& offer)
{
    for (const QString& note : offer.Notes)
        MessageDlg(note, mtInformation, TMsgDlgButtons{mbOK});
    TdlgInvConfirm dialog(offer);
    const int result = ExecModal(dialog);
    if (result == mrOk)
        dialog.ReadChoice(offer);
    // Everything but mrOk counts as abandoned, including the 0 (Rejected) with which QDialog ends
    // on Esc, so callers have two values to tell apart.
    return result == mrOk ? mrOk : mrCancel;
}
