#pragma once
// What the program shows for transaction processing: the inventory confirmation and name-change dialogs, the
// message box with caller-given button captions and the two progress windows (inquiry sends, validation of
// imported deals). Installed once at start, before the transaction data module is used; the validation's
// progress window goes to the deal import, which runs that pass.
#include "processing/lookups/udmProcessImported.h"

#include <QStringList>

struct TMessageBoxRequest;

void InstallProcessingGui();

// A progress window of the validation pass over imported deals, for the module that runs it.
TImportProgress ImportValidationProgress();

// The message box with the captions given to its buttons in their standard order; the modal result of the
// button chosen.
int ShowCustomMsgDlg(const TMessageBoxRequest& request, const QStringList& captions);
