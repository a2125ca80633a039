#pragma once
// What the program shows for transaction processing: the inventory confirmation and name-change dialogs, the
// message box with caller-given button captions, the back-out dialog and the two progress windows (inquiry
// sends, validation of imported deals). The transaction module is handed them when it is made; the
// validation's progress window goes to the deal import, which runs that pass.
#include "processing/lookups/udmProcessImported.h"

#include <QStringList>

struct TMessageBoxRequest;
struct TProcessWindows;

// Fills in the windows of the transaction module; what is not a window (the recovery's error log, the entry
// screen's part) stays as it was.
void FillProcessingWindows(TProcessWindows& windows);

// A progress window of the validation pass over imported deals, for the module that runs it.
TImportProgress ImportValidationProgress();

// The message box with the captions given to its buttons in their standard order; the modal result of the
// button chosen.
int ShowCustomMsgDlg(const TMessageBoxRequest& request, const QStringList& captions);
