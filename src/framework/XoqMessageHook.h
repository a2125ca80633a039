#pragma once
// How the engine's helpers tell the clerk something (a folder that cannot be made, a missing string resource,
// an error echoed to the screen): a box with an OK button through the dialog service, like every other
// question the engine asks. The helpers go on whatever happens to the box.
#include "platform/ui/MsgDlgTypes.h"

#include <QString>

// Shows text in a box of the type (OK button). Never throws: a box that cannot be shown (a test that did not
// expect it) is logged and the caller goes on.
void XoqShowMessage(TMsgDlgType type, const QString& text);
