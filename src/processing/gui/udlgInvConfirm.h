#pragma once
// "Commit/Abandon": the deal, its fees, the plate and stickers the host reserved (with the others the
// workstation's inventory holds) and the NMVTIS answer; Accept keeps the chosen items after a confirmation.
#include "processing/records/udmProcessInventory.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TCDVDBEdit;
namespace kyx::db
{
class DataSource;
}

class TdlgInvConfirm : public QDialog
{
public:
    explicit TdlgInvConfirm(const TInventoryOffer& offer, QWidget* parent = nullptr);
    ~TdlgInvConfirm() override;

    // The clerk's choice, read back into the offer after OK.
    void ReadChoice(TInventoryOffer& offer) const;
    // Enables Accept when every enabled drop-down holds a text.
    void DoAcceptance();
    void btnAcceptClick();

    QLineEdit *dbeControl, *dbeExpDate, *edtDealType, *edtOwnerName1, *edtOwnerName2, *edtOwner1Addr,
        *edtLienHolderName;
    QGroupBox *grpFees, *grpInv, *grpNMVTIS;
    QWidget* pnlFee2;
    QComboBox *dcPlate, *dcSticker, *dcWSticker;
    QLabel *lblPlate, *lblSticker, *lblWSticker, *lblWClass;
    QPlainTextEdit* memNMVTIS;
    QPushButton *btnAccept, *btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDeal(const TInventoryOffer& offer);
    void buildFees(const TInventoryOffer& offer);
    void buildInventory(const TInventoryOffer& offer);
    void FormShow();

    TInventoryOffer m_offer;
    std::unique_ptr<kyx::db::DataSource> m_source;
    bool m_moved = false;
};

// Shows the notes on lists that could not be retrieved, then the dialog: 1 when committed (the offer holds
// the choice), 2 when abandoned.
int RunInventoryConfirm(TInventoryOffer& offer);
