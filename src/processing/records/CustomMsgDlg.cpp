/*
 * Packs text, type and buttons into one request, then lets either the caller's presenter or the
 * dialog service answer it.
 */
#include "processing/records/CustomMsgDlg.h"

const QList<TMsgDlgBtn>& CustomMsgDlgButtonOrder()
{
    static const QList<TMsgDlgBtn> order{mbYes,   mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                         mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};
    return order;
}

int CustomMsgDlg(const TCustomMsgDlgPresenter& presenter, const QString& Msg, TMsgDlgType DlgType,
                 TMsgDlgButtons buttons, const QStringList& Caption, const QString& dlgcaption)
{
    TMessageBoxRequest request;
    request.caption = dlgcaption;
    request.text = Msg;
    request.type = DlgType;
    request.buttons = buttons;
    // An empty presenter cannot be called, and outside Interactive mode the box must not wait for
    // a clerk; either way the captions are dropped.
    if (presenter && TDialogService::Instance().GetMode() == TDialogService::Mode::Interactive)
        return presenter(request, Caption);
    return TDialogService::Instance().MessageBox(request);
}
