#pragma once
// "Confirmation": the plate and stickers the clerk is about to keep, confirmed with OK.
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class TdlgInvPrompt : public QDialog
{
public:
    // Each item as the prompt shows it ("N/A" for none); the sticker group is hidden when stickers are not used.
    TdlgInvPrompt(const QString& plate, const QString& sticker, const QString& wsticker, bool stickersUsed,
                  QWidget* parent = nullptr);

    QLabel *lblPrompt, *lblPlate, *lblSticker, *lblWSticker;
    QGroupBox *grpPlate, *grpSticker, *grpWSticker;
    QPushButton *btnOK, *btnCancel;
};
