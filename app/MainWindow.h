#pragma once
// The main window as far as the start-up needs it: the MDI frame with the application title and the status
// bar, and the action dispatcher that the action hub binds after a log-on. Menus, the navigation pane, the
// tray icon and the daily timer come with the full main window.
#include <QMainWindow>
#include <QString>
#include <functional>

class QLabel;
class QMdiArea;

class TfrmParent : public QMainWindow
{
public:
    using MakeCall = std::function<void(const QString& actionName)>;

    explicit TfrmParent(const QString& title, QWidget* parent = nullptr);
    ~TfrmParent() override;

    QMdiArea* MdiArea() const { return m_mdi; }

    // The dispatcher of every menu item and button. Binding a different one (identity tells them apart)
    // opens the start view; binding the same one again does nothing; an empty handler clears it.
    void SetOnMakeCall(MakeCall handler, const void* identity);
    bool HasDispatcher() const { return static_cast<bool>(m_onMakeCall); }
    // Shows the start view once a dispatcher is bound.
    void DefaultCall();
    bool StartViewShown() const { return m_startViewShown; }

    // Status panels: 0 station, 1 hints, 2 user, 3 company.
    void SetStatusPanel(int index, const QString& text);
    QString StatusPanel(int index) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* m_mdi;
    QLabel* m_panels[4] = {};
    MakeCall m_onMakeCall;
    const void* m_identity = nullptr;
    bool m_startViewShown = false;
};

// The main window while it exists.
extern TfrmParent* frmParent;
