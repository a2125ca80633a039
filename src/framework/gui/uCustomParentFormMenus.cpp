// The frame window's own menus (File, Tools, Window, Help) and the support actions on its menu bar, around which
// the product's designed menu is configured.
#include "framework/gui/uCustomParentForm.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/ParentMenuConfig.h"
#include "platform/vantrel/Vantrel.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

using namespace kyx::parentmenu;

namespace
{

// An action of the designed menus, found by its object name like every other action.
QAction* NewAction(QObject* owner, const char* name, const QString& caption, const QString& hint = {})
{
    // The action belongs to its owner, the frame window at each call here, and is deleted with it,
    // so no caller has to free it.
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(hint);
    // Without a hint the tool tip falls back to the caption while the status tip stays empty; with
    // one, both show the hint.
    action->setToolTip(hint.isEmpty() ? caption : hint);
    return action;
}

} // namespace

// The order of the calls is the order on the menu bar: File, Tools, Window, Help, then Live Chat
// and Brenvo. m_mdi must exist before this runs, because BuildWindowMenu connects its actions
// straight to it. Tools is only created here and gets no entries in this method.
void TCustomParentForm::BuildDesignedMenu()
{
    BuildFileMenu();
    // The menu bar's keys share the window with the child screens' tool-bar and page keys, which take most
    // letters: Tools and Live Chat have none, Help takes H.
    m_mnuTools = menuBar()->addMenu(QStringLiteral("Tools"));
    m_mnuTools->setObjectName(QStringLiteral("mniTools"));
    BuildWindowMenu();
    BuildHelpMenu();
    BuildSupportActions();
    // The shortcut is a child of the window, and the child screen is looked up when the keys are
    // pressed, not when the menu is built. With no active child the keys do nothing.
    auto* focusChild = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    QObject::connect(focusChild, &QShortcut::activated, this, [this] {
        if (QWidget* child = ActiveMDIChild())
            child->setFocus();
    });
}

// Close, Close All and Exit take the letters L, S and X, so none of them clashes inside the menu.
// A new entry needs a letter of its own.
void TCustomParentForm::BuildFileMenu()
{
    m_mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mniFile"));
    QAction* close = NewAction(this, "actClose", QStringLiteral("C&lose"), QStringLiteral("Closes active window"));
    QAction* closeAll =
        NewAction(this, "actCloseAll", QStringLiteral("Clo&se All"), QStringLiteral("Closes all windows"));
    QAction* exit = NewAction(this, "actExit", QStringLiteral("E&xit"), QStringLiteral("Closes the KYX application"));
    QObject::connect(close, &QAction::triggered, this, [this] {
        // The active window is read at the click and is null when no child is open. close() sends
        // a close event, so the child screen can still refuse, for instance over unsaved work.
        if (QMdiSubWindow* sub = m_mdi->activeSubWindow())
            sub->close();
    });
    QObject::connect(closeAll, &QAction::triggered, this, [this] { CloseAllChildren(); });
    // The qualified name calls Qt's own close even if this class or a base nearer to it declares
    // another one. It still goes through the window's close event, which may refuse.
    QObject::connect(exit, &QAction::triggered, this, [this] { QMainWindow::close(); });
    m_mnuFile->addActions({close, closeAll});
    m_mnuFile->addSeparator();
    m_mnuFile->addAction(exit);
}

void TCustomParentForm::BuildWindowMenu()
{
    m_mnuWindow = menuBar()->addMenu(QStringLiteral("&Window"));
    m_mnuWindow->setObjectName(QStringLiteral("mniWindow"));
    QAction* cascade = NewAction(this, "actCascade", QStringLiteral("&Cascade"));
    QAction* tile = NewAction(this, "actTile", QStringLiteral("&Tile"));
    QAction* arrange = NewAction(this, "actArrangeIcons", QStringLiteral("&Arrange Icons"));
    QAction* minimizeAll = NewAction(this, "actMinimizeAll", QStringLiteral("&Minimize All"));
    // Cascade and Tile need no code of this class: the area's own slots are the receivers, and the
    // connections end when the area is destroyed.
    QObject::connect(cascade, &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    QObject::connect(tile, &QAction::triggered, m_mdi, &QMdiArea::tileSubWindows);
    // Qt has no icon arrangement of its own: the minimized windows line up along the bottom when tiled.
    QObject::connect(arrange, &QAction::triggered, m_mdi, &QMdiArea::tileSubWindows);
    QObject::connect(minimizeAll, &QAction::triggered, this, [this] {
        // subWindowList returns a copy of the list, so the change of active window that minimizing
        // brings about does not disturb the loop.
        for (QMdiSubWindow* sub : m_mdi->subWindowList())
            sub->showMinimized();
    });
    // FillWindowMenu runs every time the menu is about to open, not once at build time, so it must
    // cope with what its previous run left in the menu. The four fixed actions are in place before
    // the first run.
    QObject::connect(m_mnuWindow, &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });
    m_mnuWindow->addActions({cascade, tile, arrange, minimizeAll});
}

void TCustomParentForm::BuildHelpMenu()
{
    m_mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    m_mnuHelp->setObjectName(QStringLiteral("mniHelp"));
    // Named after the product once the window has its application object (ApplyProductNames).
    QAction* contents = NewAction(this, "actContents", QStringLiteral("KYX Help"),
                                  QStringLiteral("Display main help contents"));
    QAction* support = NewAction(this, "actSupportOnWeb", QStringLiteral("&XOQ Support on the Web"),
                                 QStringLiteral("Display XOQ support web site for PA KYX"));
    QAction* remote = NewAction(this, "actRemoteSupport", QStringLiteral("XOQ &Remote Support"),
                                QStringLiteral("Display XOQ remote support web site for PA KYX"));
    QAction* notes = NewAction(this, "actReleaseNote", QStringLiteral("XOQ Release &Notes"),
                               QStringLiteral("Display XOQ release notes for PA KYX"));
    QAction* email = NewAction(this, "actEmail", QStringLiteral("Email X&OQ"),
                               QStringLiteral("Display XOQ Contact Us website for reporting issues"));
    QAction* about = NewAction(this, "actAbout", QStringLiteral("&About"));
    // Binds an action to the name of a setting, not to an address. The command is captured by
    // value because both it and this helper are gone when BuildHelpMenu returns, long before the
    // first click; a capture by reference would dangle.
    const auto open = [this](QAction* action, const char* what, const char* setting) {
        const TWebCommand command{QString::fromLatin1(what), QString::fromLatin1(setting)};
        QObject::connect(action, &QAction::triggered, this, [this, command] { OpenConfiguredUrl(command); });
    };
    open(contents, "the XOQ help", "HelpURL");
    open(support, "the XOQ support web site", "SupportURL");
    open(remote, "the XOQ remote support web site", "RemoteSupportURL");
    open(email, "the XOQ Contact Us web site", "ContactURL");
    // The release notes do not go through the helper above, since their address is put together
    // from a site, the state code and the version rather than read whole from one setting.
    QObject::connect(notes, &QAction::triggered, this, [this] { OpenReleaseNotes(); });
    m_mnuHelp->addActions({contents, support, remote, notes, email});
    m_mnuHelp->addSeparator();
    m_mnuHelp->addAction(about);
}

// Needs the actions of BuildDesignedMenu, which it finds by object name; one that is not found is
// passed over. It sets the whole text instead of adding to it, so it can run again when the
// application object changes: a product name of "Abc" gives "Abc Help", no application object
// gives "KYX Help".
void TCustomParentForm::ApplyProductNames()
{
    TCustomKYXApplication* app = KyxCore().Application();
    if (QAction* contents = FindAction(QStringLiteral("actContents")))
        contents->setText((app != nullptr ? app->GetProductLongName() : QStringLiteral("KYX")) +
                          QStringLiteral(" Help"));
    if (QAction* brenvo = FindAction(QStringLiteral("actBrenvo")))
        brenvo->setVisible(app != nullptr && app->GetShowBrenvo());
}

void TCustomParentForm::OpenReleaseNotes()
{
    TCustomKYXApplication* app = KyxCore().Application();
    const QString site = app != nullptr ? app->GetURL(QStringLiteral("HelpSiteURL")).trimmed() : QString();
    // Without an application object the site is empty, and the conditional then never evaluates
    // app->StateCode() or app->Version(); this is what keeps the null pointer from being used. The
    // empty address is still handed on, together with the name of the setting it should have come
    // from.
    OpenAddress(site.isEmpty() ? QString() : site + ReleaseNotesPath(app->StateCode(), app->Version()),
                {QStringLiteral("the XOQ release notes"), QStringLiteral("HelpSiteURL")});
}

void TCustomParentForm::OpenLiveChat()
{
    TCustomKYXApplication* app = KyxCore().Application();
    if (app == nullptr)
        return;
    // The company is asked for its code only after HasCompany; before a company is chosen the chat
    // address is built with an empty code. The user name comes from the host library, not from the
    // application object.
    OpenAddress(LiveChatUrl(app->GetURL(QStringLiteral("LiveChatURL")), app->StateCode(),
                            kyx::vantrel().VantrelGetUserName(),
                            app->HasCompany() ? app->GetCompany()->XOQCode() : QString()),
                {QStringLiteral("the XOQ live chat"), QStringLiteral("LiveChatURL")});
}

// Live Chat and Brenvo stand on the menu bar itself, after the menus.
void TCustomParentForm::BuildSupportActions()
{
    QMenuBar* bar = menuBar();
    QAction* chat = NewAction(this, "actLiveChat", QStringLiteral("Live Chat"),
                              QStringLiteral("Live Chat with the XOQ Support Team"));
    QAction* brenvo = NewAction(this, "actBrenvo", QStringLiteral("&Brenvo"),
                                QStringLiteral("Connect with the XOQ Support Team"));
    QObject::connect(chat, &QAction::triggered, this, [this] { OpenLiveChat(); });
    bar->addAction(chat);
    // Brenvo is added now although it starts hidden, so that it keeps its place right of Live Chat
    // when ApplyProductNames makes it visible.
    bar->addAction(brenvo);
    brenvo->setVisible(false); // until the window has its application object (ApplyProductNames)
}
