/*
 * Gathers the open forms and passes a window message to each. EveryForm builds a new list on every
 * call, and both message functions start from it. Sending differs from posting in that it holds
 * guarded pointers, because a form can be destroyed while the loop is still running.
 */
#include "framework/gui/EveryForm.h"

#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace
{

bool IsForm(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<QWidget*> EveryForm()
{
    QList<QWidget*> forms;
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (IsForm(w))
            forms.append(w);
    // A second pass keeps all top-level forms ahead of the MDI screens.
    for (QWidget* w : tops) {
        if (!IsForm(w))
            continue;
        // findChildren searches all levels, so an area nested inside other widgets is found too.
        for (QMdiArea* area : w->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->widget() != nullptr)
                    forms.append(sub->widget());
    }
    return forms;
}

void PostToEveryForm(unsigned msg, qintptr wParam, qintptr lParam)
{
    for (QWidget* w : EveryForm())
        PostWindowMessage(w, msg, wParam, lParam);
}

void SendToEveryForm(unsigned msg, qintptr wParam, qintptr lParam)
{
    // A receiver may close other forms while it handles the message: skip those already gone.
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : EveryForm())
        forms.append(w);
    for (const QPointer<QWidget>& w : forms)
        if (w)
            SendWindowMessage(w, msg, wParam, lParam);
}
