#pragma once
// How the framework's helpers show a message box (a folder that cannot be made, a missing string resource,
// an error echoed to the screen) without depending on the widget layer. The application object installs the
// real message-box service at start; until then a message goes to the Qt warning log only.
#include "platform/ui/MsgDlgTypes.h"

#include <QString>
#include <functional>

using XoqShowMessageFn = std::function<void(TMsgDlgType type, const QString& text)>;

// Installs the handler (an empty function restores the default). Returns the previous handler.
XoqShowMessageFn SetXoqShowMessage(XoqShowMessageFn handler);

// Shows text with the installed handler (OK button). Never throws: a failing handler is logged and ignored.
void XoqShowMessage(TMsgDlgType type, const QString& text);
