#pragma once
// Closing every other window before exclusive work (a company change, backup, restore, rebuild, the daily
// pass). Every window on screen is asked to close, except the main window, the one named, the taboo windows and
// every modal window (a modal window is running the work that asked: closing it would pull that work's window
// away under it). A window that refuses (an entry screen whose clerk keeps the changes) stays open, and the
// result tells the caller to abandon its work.
#include <QList>
#include <QPointer>
#include <QWidget>

// Windows that are never closed (the daily pass's window registers itself for its duration).
class TTabooForms
{
public:
    void Add(QWidget* form);
    void Remove(QWidget* form);
    bool Contains(const QWidget* form) const;

private:
    QList<QPointer<QWidget>> m_forms;
};

// The windows KillAll would close now, in screen order: MDI children of the main window first, then other
// top-level windows.
QList<QPointer<QWidget>> FormsToKill(QWidget* mainWindow, QWidget* except, const TTabooForms& taboo);

// Asks each of those windows to close and lets pending events run after each; true only when every one of
// them is gone or no longer showing.
bool KillAllForms(QWidget* mainWindow, QWidget* except, const TTabooForms& taboo);
