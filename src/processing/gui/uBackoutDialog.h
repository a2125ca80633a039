#pragma once
// The form "Registration Backout": how the deal's plate and stickers are handled, and why the deal is backed
// out. OK is usable once both are chosen.
#include "processing/recovery/udmProcessBackout.h"

#include <QDialog>

class QButtonGroup;
class QPushButton;

class TBackoutDialog : public QDialog
{
public:
    explicit TBackoutDialog(QWidget* parent = nullptr);

    // The chosen reason's text, or "N/A".
    QString GetRegReasonCode() const;
    // biReturn for "Set inventory to Available", biRetain for "Return to PennDOT", or biNone.
    TBackoutInventory GetInventoryDisposition() const;
    void ReasonCodeClick();

    QButtonGroup *rgInventory, *rgReason;
    QPushButton *btnOK, *btnCancel;
};

// Binds the engine's back-out question to this form.
void RegisterBackoutDialog();
