#include "processing/records/CustomMsgDlg.h"

namespace
{

TCustomMsgDlgPresenter& presenter()
{
    static TCustomMsgDlgPresenter p;
    return p;
}

} // namespace

void SetCustomMsgDlgPresenter(TCustomMsgDlgPresenter p)
{
    presenter() = std::move(p);
}

const QList<TMsgDlgBtn>& CustomMsgDlgButtonOrder()
{
    static const QList<TMsgDlgBtn> order{mbYes,   mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                         mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};
    return order;
}

int CustomMsgDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons buttons, const QStringList& Caption,
                 const QString& dlgcaption)
{
    TMessageBoxRequest request;
    request.caption = dlgcaption;
    request.text = Msg;
    request.type = DlgType;
    request.buttons = buttons;
    if (presenter() && TDialogService::Instance().GetMode() == TDialogService::Mode::Interactive)
        return presenter()(request, Caption);
    return TDialogService::Instance().MessageBox(request);
}
