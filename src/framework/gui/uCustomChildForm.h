#pragma once
// The full-size child screens inside the main window's MDI area: maximized, freed when closed, with the
// navigation panel pnlNav (130 pixels on the left, which the action hub moves into the main window's
// navigation pane while the screen is active) and the action list of the screen's actions. Child screens
// swallow the conditional taboo characters too, and Enter moves to the next field.
#include "framework/gui/uCustomKyxForm.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <functional>

class QFrame;
class QHBoxLayout;

class TCustomChildForm : public TCustomKyxForm
{
public:
    // Set by the action hub: called with the screen when it becomes active, with pnlNav when it stops being
    // active, and with nullptr when it closes.
    using Callback = std::function<void(QObject* sender)>;

    explicit TCustomChildForm(QWidget* parent = nullptr);
    // A screen deleted directly takes its MDI window along.
    ~TCustomChildForm() override;

    QFrame* pnlNav() const { return m_pnlNav; }
    // The screen's actions are children of this object.
    QObject* MaintenanceActions() const { return m_actions; }
    QStringList KeyList() const { return m_keyList; }
    void SetKeyList(const QStringList& lines) { m_keyList = lines; }
    Callback OnCallback;

    // Puts a widget right of the navigation panel, taking the rest of the width.
    void SetClientWidget(QWidget* widget);
    // Puts pnlNav back on the left edge of the screen (after the hub gave it back).
    void DockNavPanel();
    // The MDI window that holds the screen; nullptr before it was placed.
    // The sub-window that shows the screen (nullptr once it is gone or while it is being torn down).
    QMdiSubWindow* SubWindow() const;
    // Binds the screen to an MDI window someone else made for it (the action hub), so that the window's
    // activation reaches Activate and Deactivate; nothing when the screen is bound already or not in one.
    void AdoptSubWindow();
    bool ShellOpenURL(const QString& url);
    // A company change; nothing in the base.
    virtual void DoCompanyChange() {}

    // The customizing profile and hover help, then the screen goes into the main window's MDI area,
    // maximized (when there is an MDI area).
    void AfterConstruction() override;

protected:
    virtual void Activate();
    virtual void Deactivate();
    void closeEvent(QCloseEvent* event) override;

private:
    void PlaceInMdiArea();
    void BindSubWindow(QMdiSubWindow* sub);
    void YieldWindowKeysToScreen(QMdiSubWindow* sub);

    QHBoxLayout* m_layout;
    QPointer<QFrame> m_pnlNav; // gone when a navigation pane it was lent to went first
    QObject* m_actions;
    QStringList m_keyList;
    // The window showing the screen, held as a plain object: it is read while it is being destroyed too.
    QPointer<QObject> m_subObject;
    bool m_active = false;
};
