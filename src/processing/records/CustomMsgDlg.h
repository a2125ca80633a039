#pragma once
// A message box whose buttons carry captions the caller gives ("Print"/"Cancel" in place of OK/Cancel). The
// engine asks through here with the box the program handed it; without one, and in a scripted run, the box goes
// to the dialog service as a standard box, which answers with the same modal results.
#include "platform/ui/DialogService.h"

#include <QString>
#include <QStringList>
#include <functional>

// Shows the box for the request with the captions given to its buttons in their standard order, and answers
// the modal result of the button chosen.
using TCustomMsgDlgPresenter = std::function<int(const TMessageBoxRequest& request, const QStringList& captions)>;

// The standard buttons in the order a box lays them out (the order the captions are handed out in).
const QList<TMsgDlgBtn>& CustomMsgDlgButtonOrder();

int CustomMsgDlg(const TCustomMsgDlgPresenter& presenter, const QString& Msg, TMsgDlgType DlgType,
                 TMsgDlgButtons buttons, const QStringList& Caption, const QString& dlgcaption);
