#pragma once
// The action hub: the one place that knows how every child screen and every administrative command is opened.
// The main window names an action (a menu item, a navigation button); the hub runs the action of that name.
// Screens are MDI children, one instance per action, brought forward when already open. Every form the hub
// opens is filed under the action that opened it, and forgotten when it closes, so a later form can never be
// mistaken for a closed one. While a child screen is current its filter panel (pnlNav) is shown in the main
// window's navigation pane; when another child becomes current the panel goes back into its screen.
//
// Screens and commands that are built elsewhere plug in by name (SetScreen, SetCommand); an action whose screen
// is not built yet tells the clerk so plainly instead of doing nothing.
#include "framework/cDataModule.h"
#include "framework/cServices.h"
#include "platform/ui/WindowMessage.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMdiArea;
class QWidget;
class TCustomKYXApplication;

// What the hub needs of the main window (which lives above the hub and is told apart by these calls only).
struct THubFrame {
    std::function<QMdiArea*()> mdiArea;
    // Binds (or, with an empty handler, clears) the main window's dispatcher; binding anew opens the start view.
    std::function<void(std::function<void(const QString&)>, const void* identity)> bindMakeCall;
    std::function<void()> defaultCall;
    // Shows the navigation page that belongs to an action (optional).
    std::function<void(const QString& actionName)> showActionPage;
    // The navigation pane's active page, into which an active child's filter panel moves (optional).
    std::function<QWidget*()> navPage;
    // The main window exists (the hub binds itself only then).
    std::function<bool()> exists;
    // Suspends (true) and resumes the main window's action shortcuts and update handlers (optional).
    std::function<void(bool suspended)> suspendActions;
    // Greys out (false) or enables the menu items and buttons that name an action (optional).
    std::function<void(const QString& actionName, bool enabled)> enableAction;
    // The main window's application object: the product's addresses, the station, the host-message flag
    // (optional; none: no help address, a single station, no flag to keep).
    std::function<TCustomKYXApplication*()> application;
};

class TdmdXOQHub : public TDataModule, public IActionHub
{
public:
    using ScreenFactory = std::function<QWidget*()>;
    using Command = std::function<void()>;

    struct CallEntry {
        QString action; // whose navigation page shows while the form is active: the action that opened it
        QPointer<QWidget> form;
        QPointer<QWidget> panel; // the form's filter panel, wherever it is shown now
        QString screen;          // the action whose screen the form is (one form per screen)
    };

    // session: the session module, which closes every other window and shows the logs (none: nothing to close,
    // no logs).
    explicit TdmdXOQHub(THubFrame frame, TServiceLink<ISessionAdmin> session = {}, QObject* parent = nullptr);
    ~TdmdXOQHub() override;

    // IActionHub
    void makeCall(const QString& actionName) override;
    void callback(QObject* formOrPanelOrNull) override;
    void onSessionChanged() override;
    void fixDataModules() override;
    virtual void CheckReminders() {}

    // Every action name the hub holds, in order.
    QStringList ActionNames() const;
    bool HasAction(const QString& name) const;
    QString Caption(const QString& name) const;
    // A disabled action does nothing when named, like a greyed menu item; the main window greys out what
    // names it. Every action starts enabled.
    void SetActionEnabled(const QString& name, bool enabled);
    bool ActionEnabled(const QString& name) const;
    // The action that the last makeCall found (empty when the name was not found).
    const QString& ActionComponent() const { return m_actionComponent; }

    // Plugs in the screen an action opens, or the command it runs (the action must exist).
    bool SetScreen(const QString& actionName, ScreenFactory factory);
    bool SetCommand(const QString& actionName, Command command);
    // Runs after the processing module's queries were re-pointed at a new company.
    void SetFixDataModules(Command fix) { m_fixDataModules = std::move(fix); }

    // Opens (or brings forward) the screen of an action; the form, or nullptr when the screen is not built.
    QWidget* OpenScreen(const QString& actionName);
    // The open form of an action's screen (nullptr when closed).
    QWidget* Form(const QString& actionName) const;
    // Open forms filed by the hub; closed ones are gone from it.
    QList<CallEntry> CallList() const;

    // The message shown for an action whose screen or command is not built yet.
    static QString NotThereYet(const QString& caption);

    // Opens the product's help address ("HelpURL") in the desktop's browser; nothing when none is set.
    void LaunchHelp();
    // How an address is opened (the desktop by default; a test records it instead).
    void SetUrlOpener(std::function<void(const QString&)> opener) { m_openUrl = std::move(opener); }
    // True while a screen is being opened: actions named meanwhile (a shortcut, a click that the screen's
    // construction let through) are dropped.
    bool Suspended() const { return m_suspended; }
    // Closes every other window first (through the session); true when all of them went.
    bool KillAll();

protected:
    // Runs after makeCall opened (or tried to open) the screen of an action.
    virtual void AfterOpen(const QString& actionName, QWidget* form);
    enum class Kind { Screen, Command, Nothing };
    struct Action {
        QString name;
        QString caption; // what the clerk reads when the screen is missing
        Kind kind = Kind::Screen;
        ScreenFactory factory;
        Command command;
        bool enabled = true;
    };
    void AddAction(const QString& name, const QString& caption, Kind kind, Command command = {});
    Action* Find(const QString& name);
    const Action* Find(const QString& name) const;
    // Runs a command action's handler or says plainly that it is missing.
    void RunCommand(const QString& name);
    const THubFrame& Frame() const { return m_frame; }
    // The main window's application object; nullptr when the frame gives none.
    TCustomKYXApplication* Application() const { return m_frame.application ? m_frame.application() : nullptr; }

private:
    void AddScreenAction(const char16_t* name, const char16_t* caption);
    void AddCommandAction(const char16_t* name, const char16_t* caption, Command command = {});
    void AddHostActions();
    void AddMaintenanceActions();
    void AddLogActions();
    void AddListActions();
    // Makes the action's screen in a window of the area, with every action held off meanwhile.
    QWidget* BuildScreen(const Action& action, QMdiArea* area);
    void ShowScreen(QWidget* form, QMdiArea* area);
    void FileForm(QWidget* form, const QString& action, const QString& screen);
    // Moves a filter panel into the navigation pane's active page, below the page's buttons.
    void ReparentFilter(QWidget* panel);
    // Takes a filter panel out of the navigation pane and back into its screen.
    void ReturnFilter(const CallEntry& entry);
    bool IsCurrentChild(const QWidget* form) const;

    THubFrame m_frame;
    TServiceLink<ISessionAdmin> m_session;
    QList<Action> m_actions;
    QList<CallEntry> m_callList;
    QString m_actionComponent;
    Command m_fixDataModules;
    std::function<void(const QString&)> m_openUrl;
    bool m_suspended = false;
    TMessageHook m_hook;
};

// Adds the registration and inquiry actions.
class TdmdHub : public TdmdXOQHub
{
public:
    explicit TdmdHub(THubFrame frame, TServiceLink<ISessionAdmin> session = {}, QObject* parent = nullptr);
    // Opens the entry screen (through its action) and hands it the control numbers to load ("ctrl=TRUE" lines;
    // an empty list starts a new deal). The loader is the screen's, plugged in with the screen.
    void OpenRegtEntry(const QStringList& ctrlList);
    void OpenInqEntry(const QStringList& ctrlList);
    using EntryLoader = std::function<void(QWidget* form, const QStringList& ctrlList)>;
    void SetEntryLoader(const QString& actionName, EntryLoader loader);
    // The station type that decides which inquiry window "Inquiries" opens (the workstation's by default).
    void SetStationType(std::function<TStationType()> station) { m_station = std::move(station); }

protected:
    // "Inquiries": after its screen, the DLDV inquiry on a DLDV station, the applicant summary on any other. An
    // entry screen: a new inquiry or registration.
    void AfterOpen(const QString& actionName, QWidget* form) override;

private:
    void OpenEntry(const QString& actionName, const QStringList& ctrlList);
    void LoadEntry(const QString& actionName, QWidget* form, const QStringList& ctrlList);
    QList<QPair<QString, EntryLoader>> m_loaders;
    std::function<TStationType()> m_station;
};
