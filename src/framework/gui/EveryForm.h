#pragma once
// Every open form, and window messages sent or posted to all of them.
#include <QList>
#include <QtGlobal>

class QWidget;

// Every open form: the top-level windows and dialogs (not menus, tool tips or splash screens) and the
// screens inside every MDI area, in a stable order (top-level first, then their MDI children).
QList<QWidget*> EveryForm();
void PostToEveryForm(unsigned msg, qintptr wParam = 0, qintptr lParam = 0);
void SendToEveryForm(unsigned msg, qintptr wParam = 0, qintptr lParam = 0);
