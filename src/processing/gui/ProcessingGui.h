#pragma once
// What the program shows for transaction processing: the inventory confirmation and name-change dialogs, the
// message box with caller-given button captions and the two progress windows (inquiry sends, validation of
// imported deals). Installed once at start, before the transaction data module is used.
#include <QStringList>

struct TMessageBoxRequest;

void InstallProcessingGui();

// The message box with the captions given to its buttons in their standard order; the modal result of the
// button chosen.
int ShowCustomMsgDlg(const TMessageBoxRequest& request, const QStringList& captions);
