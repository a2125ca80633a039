#pragma once
// Opening child screens: one instance per screen class, kept in a pointer of the caller (the action hub);
// a screen that is open is brought forward instead of made again.
#include <QMdiArea>
#include <QPointer>
#include <QWidget>

// The MDI area child screens open in: the main window's (the program has one); nullptr without a main window.
QMdiArea* KyxMdiArea();

// True when the form is one of the open forms (a stale or empty pointer gives false).
bool FormExists(const QWidget* form);

namespace FormMan
{
// Shows the main window's busy panel ("pnlWorkArea") while a screen is being made.
class BusyPanel
{
public:
    BusyPanel();
    ~BusyPanel();
    BusyPanel(const BusyPanel&) = delete;
    BusyPanel& operator=(const BusyPanel&) = delete;

private:
    QPointer<QWidget> m_panel;
};
// Shows the screen's window (restored when minimized) and brings it to the front.
void ShowAndRaise(QWidget* form);
} // namespace FormMan

// Makes the screen when `form` holds none (the busy panel showing meanwhile), then shows it and brings it
// to the front. A failure while making it goes to the caller.
template <class F> F* OpenForm(QPointer<F>& form)
{
    if (!FormExists(form)) {
        FormMan::BusyPanel busy;
        F* made = new F;
        made->AfterConstruction();
        form = made;
    }
    FormMan::ShowAndRaise(form);
    return form;
}
