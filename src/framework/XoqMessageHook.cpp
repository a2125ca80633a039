/*
 * Passes the text to the dialog service and turns an exception from it into a logged warning that
 * still carries the text.
 */
#include "framework/XoqMessageHook.h"

#include "platform/ui/DialogService.h"

#include <QDebug>
#include <exception>

void XoqShowMessage(TMsgDlgType type, const QString& text)
{
    try {
        MessageDlg(text, type, mbOK);
    } catch (const std::exception& e) {
        qWarning().noquote() << text << "(message box failed:" << e.what() << ")";
    } catch (...) {
        qWarning().noquote() << text << "(message box failed)";
    }
}
