#pragma once
// Withdrawing a registration the state host holds (pending, or completed today): the back-out record "BACK"
// or "BACR", chosen by what happens to the deal's plate and stickers.
#include "framework/cKyxTypes.h"

#include <QString>
#include <functional>

// What the clerk chose in the back-out dialog. The disposition is the ordinal of the dialog's item: 0 "Set
// inventory to Available", 1 "Return to PennDOT"; biNone when nothing was chosen.

struct TBackoutChoice {
    QString ReasonCode = QStringLiteral("N/A");
    TBackoutInventory Disposition = biNone;
};

// Runs the back-out dialog; true when the clerk pressed OK (the choice filled in). The GUI binds it at start;
// without it no back-out that needs a choice is sent.
using TBackoutDialogHook = std::function<bool(TBackoutChoice& choice)>;
TBackoutDialogHook& BackoutDialogHook();

// The host record type of a back-out: "BACK" for a complete deal or when the plate and stickers become available
// again (also when no dialog ran), "BACR" when they return to the state.
QString BackoutRecordType(bool complete, TBackoutInventory disposition);
