/*
 * Gathers the windows to close as guarded pointers, then asks each in turn and reports whether one
 * is still showing. Taboo windows and the excepted one are sorted out while gathering, before the
 * first close. The pointers are guarded because closing one window may destroy another in the
 * list.
 */
#include "admin/gui/uKillAll.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

void TTabooForms::Add(QWidget* form)
{
    if (form != nullptr && !Contains(form))
        m_forms.append(form);
}

void TTabooForms::Remove(QWidget* form)
{
    // Entries whose window has been destroyed meanwhile are dropped here as well.
    m_forms.removeIf([form](const QPointer<QWidget>& f) { return f.isNull() || f == form; });
}

bool TTabooForms::Contains(const QWidget* form) const
{
    return form != nullptr &&
           std::any_of(m_forms.begin(), m_forms.end(), [form](const QPointer<QWidget>& f) { return f == form; });
}

namespace
{

bool Spared(const QWidget* window, const QWidget* content, QWidget* except, const TTabooForms& taboo)
{
    // An MDI child is spared when either its frame or the form inside it is named, so callers may
    // hold either pointer.
    return window == except || (content != nullptr && content == except) || taboo.Contains(window) ||
           taboo.Contains(content);
}

bool IsForm(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::SubWindow;
}

} // namespace

QList<QPointer<QWidget>> FormsToKill(QWidget* mainWindow, QWidget* except, const TTabooForms& taboo)
{
    QList<QPointer<QWidget>> forms;
    if (mainWindow != nullptr)
        for (QMdiArea* area : mainWindow->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (!Spared(sub, sub->widget(), except, taboo))
                    forms.append(sub);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == mainWindow || !w->isVisible() || !IsForm(w) || w->isModal() || Spared(w, nullptr, except, taboo))
            continue;
        forms.append(w);
    }
    return forms;
}

bool KillAllForms(QWidget* mainWindow, QWidget* except, const TTabooForms& taboo)
{
    bool all = true;
    for (const QPointer<QWidget>& form : FormsToKill(mainWindow, except, taboo)) {
        if (!form.isNull())
            form->close();
        // close() may merely hide a window, so an existing but invisible one counts as closed.
        if (!form.isNull() && form->isVisible())
            all = false;
    }
    return all;
}
