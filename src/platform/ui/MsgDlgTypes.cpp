/*
 * Translates a button flag into the modal result it stands for; the two numberings are
 * independent, so mbNo is 2 as a flag but mrNo is 7.
 */
#include "platform/ui/MsgDlgTypes.h"

int ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrHelp;
    case mbClose:
        return mrClose;
    }
    // Reached only by a value that is no single button, such as a combination cast to the enum.
    return mrNone;
}
