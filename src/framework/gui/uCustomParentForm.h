#pragma once
// The frame window: the MDI area in which every child screen opens, the main menu and the navigation pane
// built from the product INI, the fixed File, Window and Help commands and the status bar. Every built item
// names an action of the action hub, which runs it by name through the dispatcher the hub installs.
#include "framework/gui/ParentMenuConfig.h"
#include "framework/gui/uCustomKyxForm.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBox;
class QToolButton;
class QVBoxLayout;
class QMdiSubWindow;
class QPrinter;

namespace kyx
{
class IniFile;
}

class TCustomParentForm : public TKyxFormBase<QMainWindow>
{
public:
    using MakeCallHandler = std::function<void(const QString& actionName)>;
    // The property that names the screen a control belongs to while it sits in the navigation pane.
    static constexpr const char* kOwnerProperty = "kyxOwner";
    static constexpr int kNavWidth = 134;
    static constexpr int kNavButtonHeight = 27;

    explicit TCustomParentForm(QWidget* parent = nullptr);
    ~TCustomParentForm() override;

    // Builds (and on a second run updates) the menu and the pane from the product INI.
    void Configure(const kyx::IniFile& ini);
    // The product INI opened, Configure, closed.
    virtual void DoConfigure();

    bool AddCall(const QString& actionName, QObject* caller) { return m_calls.AddCall(actionName, caller); }
    const kyx::parentmenu::TCallList& Calls() const { return m_calls; }
    // Runs the first action name registered for sender through the dispatcher (nothing without one).
    void MakeCall(QObject* sender);
    // Runs the call; when it made another child screen active, the controls of that screen on the pane's
    // active page move onto the default page, which shows the screen's caption.
    void CallMenuClick(QObject* sender);
    // The page that holds sender is disabled while the call runs.
    void CallShortcutClick(QObject* sender);
    // Shows navigation page 0 and runs its action: the start view.
    virtual void DefaultCall();
    // Binding a different dispatcher (identity tells them apart) opens the start view; the same one again
    // does nothing; an empty handler clears it.
    void SetOnMakeCall(MakeCallHandler handler, const void* identity);
    bool HasDispatcher() const { return static_cast<bool>(m_onMakeCall); }
    bool MakingCall() const { return m_makingCall; }
    // The hub names the action of the child screen that became active: its page, or the default page.
    void Callback(const QString& actionName);
    void EnableNavButton(const QString& buttonCaption, bool enable);
    // Greys out (or enables again) every menu item, page and button that names the action.
    void EnableCalls(const QString& actionName, bool enable);
    void EnableMaintenanceMenu();

    // The pictures of the navigation buttons (by their "ImageIndex") and of the hover-help balloon; the main
    // window's come from the shared data module.
    virtual QList<QIcon> GetLargeImages() const { return {}; }
    virtual QList<QIcon> GetSmallImages() const { return {}; }

    QMdiArea* MdiArea() const { return m_mdi; }
    QToolBox* NavPane() const { return m_nav; }
    QWidget* DefaultPage() const { return m_defaultPage; }
    QAction* FindAction(const QString& objectName) const;
    QAction* MessageMenuItem() const { return m_messageItem; }
    // What hands a web address to the desktop's browser (the desktop services unless replaced); false when none
    // could be started.
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    QWidget* ActiveMDIChild() const;
    QList<QToolButton*> NavButtons() const;

    // Status panels: 0 station, 1 hints, 2 user, 3 company.
    void SetStatusPanel(int index, const QString& text);
    QString StatusPanel(int index) const;

protected:
    // The band above the work area: a descendant adds its title band and message bar here.
    QVBoxLayout* TopArea() const { return m_top; }
    QMenu* FileMenu() const { return m_mnuFile; }
    QMenu* ToolsMenu() const { return m_mnuTools; }
    virtual bool DldvOrSupport() const;
    void OpenConfiguredUrl(const kyx::parentmenu::TWebCommand& command);
    // An empty address names the setting to fill instead of handing it to the desktop; an address no browser
    // could be started for is shown to the clerk, so that the page can still be reached.
    void OpenAddress(const QString& address, const kyx::parentmenu::TWebCommand& command);
    void OpenLiveChat();
    void OpenReleaseNotes();
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool CloseAllChildren();
    // On the Print key: the window's picture on the default printer.
    virtual void PrintScreen();

public:
    // Prints the window's picture as one page; false when nothing was printed.
    bool PrintScreen(QPrinter& printer);
    // The frame's title: a maximized screen's caption ("<program> - [<screen>]" as the work area writes it) comes
    // first and the program's name once, last, where the desktop looks for it before it adds it to a title.
    static QString FrameTitle(const QString& title, const QString& programName);
    // Where a picture of that size goes on the page.
    static QRect PrintTarget(const QSize& image, const QRect& page, bool portrait);

protected:

private:
    QWidget* BuildWorkArea();
    void BuildNavigationPane();
    void BuildStatusPanels();
    void BuildDesignedMenu();
    void BuildFileMenu();
    void BuildWindowMenu();
    void BuildHelpMenu();
    void BuildSupportActions();
    // The help contents named after the product, Brenvo shown where the workstation offers it.
    void ApplyProductNames();
    void ApplyMenu(QMenu* parent, const std::vector<kyx::parentmenu::TMenuEntry>& entries);
    QAction* MenuAction(QMenu* parent, const kyx::parentmenu::TMenuEntry& entry, int position);
    void ApplyPages(const std::vector<kyx::parentmenu::TNavPageEntry>& pages);
    void ApplyButtons(QWidget* page, const kyx::parentmenu::TNavPageEntry& entry);
    void ApplyKeys(QAction* action, const kyx::parentmenu::TItemKeys& keys);
    void UpdateChildActions();
    void FillWindowMenu();
    void ShowPage(int index);
    void UpdateDefaultHeader();
    void MoveOwnedControls(QWidget* screen, QWidget* page);

    QMdiArea* m_mdi;
    QToolBox* m_nav;
    QWidget* m_defaultPage;
    QVBoxLayout* m_top;
    QLabel* m_panels[4] = {};
    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuTools = nullptr;
    QMenu* m_mnuWindow = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QAction* m_messageItem = nullptr;
    std::function<bool(const QUrl&)> m_openUrl;
    QList<QAction*> m_pageActions; // parallel to the pane's pages; nullptr for the default page
    kyx::parentmenu::TCallList m_calls;
    MakeCallHandler m_onMakeCall;
    const void* m_identity = nullptr;
    bool m_makingCall = false;
    bool m_showingPage = false;
};
