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

// Asks the back-out question with this form; true when the clerk pressed OK (choice filled in).
bool RunBackoutDialog(TBackoutChoice& choice);
