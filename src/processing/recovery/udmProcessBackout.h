#pragma once
// Withdrawing a registration the state host holds (pending, or completed today): the back-out record "BACK"
// or "BACR", chosen by what happens to the deal's plate and stickers.
#include "framework/cKyxTypes.h"

#include <QString>
#include <functional>

// What the clerk chose in the back-out dialog: biReturn "Set inventory to Available", biRetain "Return to
// PennDOT", biNone when nothing was chosen.

struct TBackoutChoice {
    QString ReasonCode = QStringLiteral("N/A");
    TBackoutInventory Disposition = biNone;
};

// The back-out dialog that fills the choice in is the transaction module's (Windows.Backout); without it no
// back-out that needs a choice is sent.

// The host record type of a back-out: "BACR" when the plate and stickers of a deal that is not complete go back
// to the state (biRetain); "BACK" otherwise: a complete deal, items available again (biReturn), no dialog.
QString BackoutRecordType(bool complete, TBackoutInventory disposition);
