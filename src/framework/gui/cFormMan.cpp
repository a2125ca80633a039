/*
 * Finds the main window among the application's top-level widgets and looks up the MDI area and
 * the busy panel below it at each use, so no pointer to a closed window is kept. ShowAndRaise
 * works on the MDI subwindow when the form sits in one, else on the form itself.
 */
#include "framework/gui/cFormMan.h"

#include "framework/gui/EveryForm.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>

namespace
{

QMainWindow* FirstMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w))
            return main;
    }
    return nullptr;
}

QMdiSubWindow* SubWindowOf(QWidget* form)
{
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

} // namespace

QMdiArea* KyxMdiArea()
{
    QMainWindow* main = FirstMainWindow();
    return main ? main->findChild<QMdiArea*>() : nullptr;
}

bool FormExists(const QWidget* form)
{
    // The pointer is only looked up here, not followed.
    return form && EveryForm().contains(const_cast<QWidget*>(form));
}

namespace FormMan
{

BusyPanel::BusyPanel()
{
    if (QMainWindow* main = FirstMainWindow())
        m_panel = main->findChild<QWidget*>(QStringLiteral("pnlWorkArea"));
    if (m_panel) {
        m_panel->show();
        // Painted at once, because making the screen keeps the event loop from doing it.
        m_panel->repaint();
    }
}

BusyPanel::~BusyPanel()
{
    if (m_panel)
        m_panel->hide();
}

// The form must not be null: its window is used without a test.
void ShowAndRaise(QWidget* form)
{
    QMdiSubWindow* sub = SubWindowOf(form);
    QWidget* window = sub ? static_cast<QWidget*>(sub) : form;
    if (window->isMinimized())
        sub ? window->showMaximized() : window->showNormal(); // child screens are full-size
    else
        window->show();
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    window->raise();
    window->activateWindow();
}

} // namespace FormMan
