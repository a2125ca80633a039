/*
 * Assembles the frame window in two stages. The constructor lays out the work area, navigation
 * pane, status panels and designed menu, and DoConfigure later merges the product INI's entries
 * into them. Every configured menu item, page or button is registered in m_calls under an action
 * name. A click goes through CallMenuClick or CallShortcutClick to MakeCall, which looks up that
 * name and hands it to the installed dispatcher; without a dispatcher nothing runs. m_pageActions
 * has to stay index for index with the toolbox pages, and m_showingPage separates page changes
 * made by the program from those made by the clerk.
 */
#include "uCustomParentForm.h"

#include "framework/cAppFolders.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

using namespace kyx::parentmenu;

namespace
{

// Removes the key marks so that captions can be compared by their words alone: "&Orders" and
// "O&rders" both become "Orders".
QString Plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// A screen's caption where a menu or a page header would read "&" as the mark of its key: shown as written.
QString Literal(QString caption)
{
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The widgets are made without a parent here; BuildWorkArea puts them into layouts under the
// central widget, which then owns them. The menu has to be built before UpdateChildActions runs,
// because that method finds the menu's actions by object name.
TCustomParentForm::TCustomParentForm(QWidget* parent)
    : TKyxFormBase<QMainWindow>(parent), m_mdi(new QMdiArea), m_nav(new QToolBox), m_defaultPage(new QWidget),
      m_top(new QVBoxLayout)
{
    setObjectName(QStringLiteral("frmCustomParent"));
    setCentralWidget(BuildWorkArea());
    BuildStatusPanels();
    BuildDesignedMenu();
    QObject::connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { UpdateChildActions(); });
    UpdateChildActions();
}

// The tool bars' row on top; under it the navigation pane left of the screens' area.
QWidget* TCustomParentForm::BuildWorkArea()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(0);
    outer->addLayout(m_top);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BuildNavigationPane();
    row->addWidget(m_nav);
    m_mdi->setObjectName(QStringLiteral("pnlWorkArea"));
    // A screen larger than a small display scrolls inside the frame instead of stretching the frame past it.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Only the work area has a stretch factor, so it takes all the width the fixed navigation pane
    // leaves, and the whole width while the pane is hidden.
    row->addWidget(m_mdi, 1);
    outer->addLayout(row, 1);
    return central;
}

void TCustomParentForm::BuildNavigationPane()
{
    m_nav->setObjectName(QStringLiteral("nvpMain"));
    m_nav->setFixedWidth(kNavWidth);
    m_nav->hide(); // until configured
    m_defaultPage->setObjectName(QStringLiteral("nppDefault"));
    m_defaultPage->setLayout(new QVBoxLayout);
    m_defaultPage->layout()->setAlignment(Qt::AlignTop);
    // A screen's filter panel (130 pixels) fits the pane's width as on the configured pages: with the style's
    // wider margins the pane would scroll sideways and cut the panel's right edge.
    m_defaultPage->layout()->setContentsMargins(2, 2, 2, 2);
    // Added before the signal below is connected: the first page becomes the current one at once,
    // and that change must not reach the handler.
    m_nav->addItem(m_defaultPage, QString());
    // The default page has no action of its own. Its null entry keeps m_pageActions in step with
    // the toolbox, and every later page insertion has to do the same.
    m_pageActions.append(nullptr);
    QObject::connect(m_nav, &QToolBox::currentChanged, this, [this](int index) {
        // A page opened by the clerk runs its action; a page shown by the program does not.
        if (!m_showingPage && index >= 0 && index < m_pageActions.size() && m_pageActions.at(index) != nullptr)
            m_pageActions.at(index)->trigger();
    });
}

void TCustomParentForm::BuildStatusPanels()
{
    const int widths[4] = {95, 500, 50, 300};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
        // The hint panel has no minimum width and the only stretch, so a long hint or a narrow
        // window squeezes this panel and leaves the other three readable.
        m_panels[i]->setMinimumWidth(i == 1 ? 0 : widths[i]);
        statusBar()->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
    // Panel 0 is as wide as the navigation pane, 134 instead of 95 pixels, so that the next panel
    // starts about where the work area does.
    m_panels[0]->setMinimumWidth(kNavWidth);
}

TCustomParentForm::~TCustomParentForm() = default;

// Searches the whole tree of children and gives null when no action has that name, so callers have
// to test the result.
QAction* TCustomParentForm::FindAction(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

void TCustomParentForm::OpenConfiguredUrl(const TWebCommand& command)
{
    TCustomKYXApplication* app = KyxCore().Application();
    // Without an application object the address is empty, and OpenAddress then shows its message
    // about the unset setting.
    OpenAddress(app != nullptr ? app->GetURL(command.setting) : QString(), command);
}

void TCustomParentForm::OpenAddress(const QString& address, const TWebCommand& command)
{
    // An empty address would open whatever the desktop chooses; say instead which setting holds it.
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        MessageDlg(WebAddressUnsetText(command, QDir::toNativeSeparators(ProgramFolder() + ProgramBaseName() +
                                                                        QStringLiteral(".ini"))),
                   mtInformation, mbOK);
        return;
    }
    const QUrl url(trimmed);
    const bool shown = m_openUrl ? m_openUrl(url) : QDesktopServices::openUrl(url);
    if (!shown)
        MessageDlg(WebPageNotShownText(command, trimmed), mtInformation, mbOK);
}

// The station type decides first, and the company is asked only when the station is of neither
// kind. HasCompany has to be tested before GetCompany is used, and without an application object
// the answer is false.
bool TCustomParentForm::DldvOrSupport() const
{
    TCustomKYXApplication* app = KyxCore().Application();
    if (app == nullptr)
        return false;
    const TStationType station = app->GetStationType();
    if (station == stDLDV || station == stSupport)
        return true;
    if (!app->HasCompany())
        return false;
    const TCompanyType type = app->GetCompany()->CompanyType();
    return type == ctDLDV || type == ctSupport;
}

void TCustomParentForm::DoConfigure()
{
    // The application object reaches the window after it was made: the product's names apply from here on, before
    // the product INI's menu entries are matched against the captions.
    ApplyProductNames();
    if (KyxCore().Application() == nullptr)
        return;
    // The INI belongs to this method and is released on return, so Configure must not leave
    // anything behind that still refers to it. When none could be made, the designed menu stays as
    // it is.
    std::unique_ptr<kyx::IniFile> ini = CreateAppIni();
    if (ini)
        Configure(*ini);
}

void TCustomParentForm::Configure(const kyx::IniFile& ini)
{
    const TParentMenu spec = ReadParentMenu(ini, DldvOrSupport());
    // Top-level entries go into the menu bar: the bar's own menu stands in as their parent.
    ApplyMenu(nullptr, spec.menu);
    ApplyPages(spec.pages);
    // Support and DLDV stations work without the pane. The pages are built for them all the same,
    // so page lookups by index still hold.
    m_nav->setVisible(!DldvOrSupport());
    if (DldvOrSupport()) {
        // The entry is found by its place, the fourth in the bar, so this has to run after
        // ApplyMenu has put in the configured entries. EnableMaintenanceMenu relies on the same
        // place.
        const QList<QAction*> top = menuBar()->actions();
        if (top.size() > 3)
            top.at(3)->setEnabled(false);
    }
}

// Gives back the entry that already has this caption, so that INI keys can change a designed item
// instead of doubling it. Otherwise a new one is inserted at the entry's place in the INI.
QAction* TCustomParentForm::MenuAction(QMenu* parent, const TMenuEntry& entry, int position)
{
    const QList<QAction*> existing = parent != nullptr ? parent->actions() : menuBar()->actions();
    if (!entry.IsSeparator())
        for (QAction* action : existing)
            if (!action->isSeparator() && MenuCaptionMatches(action->text(), entry.caption))
                return action;
    // A null "before" makes Qt append. With five existing entries, position 2 inserts ahead of the
    // third, and position 5 or more adds at the end.
    QAction* before = position < existing.size() ? existing.at(position) : nullptr;
    QAction* action = nullptr;
    if (entry.IsSeparator()) {
        action = new QAction(this);
        action->setSeparator(true);
    } else {
        action = new QAction(entry.caption, this);
        // Replaces the first five characters, the length of the "Menu_" prefix that NavButtons
        // looks for, with "mni", so a menu item's name differs from that of a button with the same
        // caption.
        action->setObjectName(ButtonName(entry.caption).replace(0, 5, QStringLiteral("mni")));
    }
    if (parent != nullptr)
        parent->insertAction(before, action);
    else
        menuBar()->insertAction(before, action);
    return action;
}

// Walks one menu level and calls itself for each entry that has items of its own. The loop index
// doubles as the insertion place, which works because the entries before it are already in the
// menu.
void TCustomParentForm::ApplyMenu(QMenu* parent, const std::vector<TMenuEntry>& entries)
{
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const TMenuEntry& entry = entries.at(static_cast<size_t>(i));
        QAction* action = MenuAction(parent, entry, i);
        if (entry.IsSeparator())
            continue;
        // The property records that the click is connected. Without it a second Configure would
        // connect the same action again, and one click would run the call twice. AddCall comes
        // first in the test, so the name is registered on every run.
        if (AddCall(entry.keys.action, action) && !action->property("kyxCall").toBool()) {
            action->setProperty("kyxCall", true);
            QObject::connect(action, &QAction::triggered, this, [this, action] { CallMenuClick(action); });
        }
        ApplyKeys(action, entry.keys);
        // When several entries carry this key, the last one read becomes the message item.
        if (entry.keys.kyxMessage) {
            m_messageItem = action;
            if (TCustomKYXApplication* app = KyxCore().Application())
                app->KyxMessage().SetMessageMenu(action);
        }
        if (!entry.items.empty()) {
            QMenu* sub = action->menu();
            // A designed item may already have a submenu; it is reused so that its own entries
            // stay beside the configured ones.
            if (sub == nullptr) {
                sub = new QMenu(action->text(), this);
                action->setMenu(sub);
            }
            ApplyMenu(sub, entry.items);
        }
    }
}

// Each key is optional, and one that is absent from the INI leaves the action as it was. A
// designed item therefore keeps its state except where the INI speaks.
void TCustomParentForm::ApplyKeys(QAction* action, const TItemKeys& keys)
{
    if (keys.checked) {
        // The action has to be checkable before a check can show. A value of false leaves a plain
        // item plain and only clears the check of one that was already checkable.
        action->setCheckable(action->isCheckable() || *keys.checked);
        action->setChecked(*keys.checked);
    }
    if (keys.radioItem)
        action->setProperty("radioItem", *keys.radioItem);
    if (keys.isDefault) {
        QFont font = action->font();
        font.setBold(*keys.isDefault);
        action->setFont(font);
    }
    if (keys.enabled)
        action->setEnabled(*keys.enabled);
    if (keys.visible)
        action->setVisible(*keys.visible);
    // Qt actions carry neither a group index nor a help context: they are kept as properties.
    if (keys.groupIndex)
        action->setProperty("groupIndex", *keys.groupIndex);
    if (keys.helpContext)
        action->setProperty("helpContext", *keys.helpContext);
    if (keys.imageIndex)
        action->setProperty("imageIndex", *keys.imageIndex);
    if (keys.hint) {
        action->setStatusTip(*keys.hint);
        action->setToolTip(*keys.hint);
    }
    // Zero means no shortcut was given; an existing shortcut is kept, not cleared.
    if (keys.shortcut && *keys.shortcut != 0)
        action->setShortcut(QKeySequence(*keys.shortcut));
}

// Finds or makes a page for each INI entry, then fills in its buttons. The captions are collected
// anew in every round, because a page inserted in the round before shifts the indexes.
void TCustomParentForm::ApplyPages(const std::vector<TNavPageEntry>& pages)
{
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        const TNavPageEntry& entry = pages.at(static_cast<size_t>(i));
        QStringList captions;
        for (int p = 0; p < m_nav->count(); ++p)
            captions.append(m_nav->itemText(p));
        int index = MatchByContains(captions, entry.caption);
        if (index < 0) {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("npp") + ButtonName(entry.caption).mid(5));
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(2, 2, 2, 2);
            layout->setSpacing(2);
            // The closing stretch keeps the buttons at the top. ApplyButtons counts on it being
            // the last item and inserts just before it.
            layout->addStretch(1);
            auto* action = new QAction(entry.caption, this);
            action->setObjectName(QStringLiteral("act") + ButtonName(entry.caption).mid(5));
            action->setCheckable(true);
            ApplyKeys(action, entry.keys);
            if (AddCall(entry.keys.action, action))
                QObject::connect(action, &QAction::triggered, this, [this, action] { CallShortcutClick(action); });
            // New pages go in front of the default page. Starting with the default page alone,
            // entry 0 takes index 0 and entry 1 takes index 1, while the default page moves on to
            // 2. Index 0 is thus the start page that DefaultCall opens.
            index = std::min(i, m_nav->count());
            // Inserting at or before the current page makes the toolbox report a change while
            // m_pageActions is still one entry behind. The flag keeps the handler from triggering
            // an action at that moment.
            m_showingPage = true;
            m_nav->insertItem(index, page, entry.caption);
            m_showingPage = false;
            // Has to use the same index as the page just inserted, or a header click would run
            // another page's action.
            m_pageActions.insert(index, action);
            m_nav->setItemEnabled(index, action->isEnabled());
        }
        ApplyButtons(m_nav->widget(index), entry);
    }
    UpdateDefaultHeader();
}

void TCustomParentForm::ApplyButtons(QWidget* page, const TNavPageEntry& entry)
{
    // The cast holds because each page is given a QVBoxLayout when it is made, here in ApplyPages
    // or in BuildNavigationPane.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // One sheet for the page's buttons: a sheet on each button was parsed, and given a style of its own, once per
    // button on every start.
    if (page->styleSheet().isEmpty())
        page->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding-left: 6px; }"));
    for (const TNavButtonEntry& b : entry.buttons) {
        // Read again for every entry, so a button made a moment ago is found by a later entry
        // whose caption matches it. Only direct children count; buttons inside a panel on the page
        // are left alone.
        QList<QToolButton*> buttons = page->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        QStringList captions;
        for (QToolButton* button : buttons)
            captions.append(button->text());
        const int found = MatchByContains(captions, b.caption);
        QToolButton* button = found >= 0 ? buttons.at(found) : nullptr;
        if (button == nullptr) {
            button = new QToolButton(page);
            button->setObjectName(ButtonName(b.caption));
            button->setText(b.caption);
            button->setAutoRaise(true);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setToolTip(QString(b.caption).remove(QLatin1Char('&')));
            // The pane keeps its width: a long caption is cut, never widened into a scroll bar.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            // 27 times 1.5 is 40.5, which lround takes up to 41 pixels.
            button->setFixedHeight(static_cast<int>(std::lround(kNavButtonHeight * 1.5)));
            layout->insertWidget(layout->count() - 1, button); // above the closing stretch
        }
        if (AddCall(b.keys.action, button) && !button->property("kyxCall").toBool()) {
            button->setProperty("kyxCall", true);
            QObject::connect(button, &QToolButton::clicked, this, [this, button] { CallShortcutClick(button); });
        }
        if (b.keys.enabled)
            button->setEnabled(*b.keys.enabled);
        if (b.keys.imageIndex) {
            button->setProperty("imageIndex", *b.keys.imageIndex);
            // The base class offers no pictures. An index outside the list sets no icon, but it is
            // still kept in the property above.
            const QList<QIcon> images = GetLargeImages();
            if (*b.keys.imageIndex >= 0 && *b.keys.imageIndex < images.size())
                button->setIcon(images.at(*b.keys.imageIndex));
        }
    }
}

QList<QToolButton*> TCustomParentForm::NavButtons() const
{
    // By name prefix: a regular expression would be compiled for this one look, on every start.
    QList<QToolButton*> buttons = m_nav->findChildren<QToolButton*>();
    buttons.removeIf([](const QToolButton* b) { return !b->objectName().startsWith(QLatin1String("Menu_")); });
    return buttons;
}

void TCustomParentForm::MakeCall(QObject* sender)
{
    if (!m_onMakeCall)
        return;
    const std::optional<QString> name = m_calls.NameFor(sender);
    if (!name)
        return;
    // MakingCall reports true while the dispatcher runs. The flag has to drop on an exception too,
    // or the window would seem busy for good; the exception itself goes on to the caller.
    m_makingCall = true;
    try {
        m_onMakeCall(*name);
    } catch (...) {
        m_makingCall = false;
        throw;
    }
    m_makingCall = false;
}

void TCustomParentForm::CallMenuClick(QObject* sender)
{
    // Kept only for comparison and never dereferenced, because the call may close this screen.
    QWidget* before = ActiveMDIChild();
    MakeCall(sender);
    QWidget* after = ActiveMDIChild();
    if (after != nullptr && after != before) {
        // The screen's own controls that went onto the page the clerk was on follow it to the default page.
        if (QWidget* page = m_nav->currentWidget(); page != nullptr && page != m_defaultPage)
            MoveOwnedControls(after, page);
        m_nav->setItemText(m_nav->indexOf(m_defaultPage), Literal(after->windowTitle()));
        UpdateDefaultHeader();
        // Comes last: MoveOwnedControls needs the page the clerk was on, and that is the current
        // page only until this line.
        ShowPage(m_nav->indexOf(m_defaultPage));
    }
}

// Moves the controls whose owner property names this screen and leaves the rest of the page, such
// as its buttons, in place.
void TCustomParentForm::MoveOwnedControls(QWidget* screen, QWidget* page)
{
    auto* target = qobject_cast<QVBoxLayout*>(m_defaultPage->layout());
    for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->property(kOwnerProperty).value<QObject*>() != screen)
            continue;
        // Read before setParent, which hides a widget. isHidden tells whether the control itself
        // was hidden, whereas isVisible would also be false when only a parent is not showing.
        const bool visible = !control->isHidden();
        if (page->layout() != nullptr)
            page->layout()->removeWidget(control);
        control->setParent(m_defaultPage);
        if (target != nullptr)
            target->addWidget(control);
        control->setVisible(visible);
        // Away from its screen the control still goes with it.
        QObject::connect(screen, &QObject::destroyed, control, &QObject::deleteLater, Qt::UniqueConnection);
    }
}

// The sender may be a page's action, found through m_pageActions, or a button, whose parent widget
// is the page. Any other sender gives index -1, and the call then runs without a page being shown
// or disabled.
void TCustomParentForm::CallShortcutClick(QObject* sender)
{
    int index = -1;
    if (auto* action = qobject_cast<QAction*>(sender))
        index = m_pageActions.indexOf(action);
    else if (auto* widget = qobject_cast<QWidget*>(sender))
        index = m_nav->indexOf(widget->parentWidget());
    // The page itself, not its header: a toolbox moves away from a current item that is disabled.
    QPointer<QWidget> page = index >= 0 ? m_nav->widget(index) : nullptr;
    if (page) {
        // ShowPage keeps the page change from triggering the page's action, which would run a
        // second call beside the one below.
        ShowPage(index);
        // A second click on the page's buttons can't start another call while this one is running.
        page->setEnabled(false);
    }
    // The destructor enables the page again even when the call throws. The guarded pointer turns
    // null if the call deletes the page, and then nothing is touched.
    struct Reenable
    {
        QPointer<QWidget> page;
        ~Reenable()
        {
            if (page)
                page->setEnabled(true);
        }
    } reenable{page};
    MakeCall(sender);
}

void TCustomParentForm::UpdateDefaultHeader()
{
    // The default page shows a header only while it carries the caption of a screen. A toolbox lays out each
    // page as its header followed by its scroll area.
    const int def = m_nav->indexOf(m_defaultPage);
    // Two layout items per page make the header of page n item 2n: with the default page at index
    // 3, its header is item 6. If the item is missing or is no button, the header is left alone.
    QLayoutItem* item = m_nav->layout() != nullptr ? m_nav->layout()->itemAt(2 * def) : nullptr;
    if (auto* header = item != nullptr ? qobject_cast<QAbstractButton*>(item->widget()) : nullptr)
        header->setVisible(!m_nav->itemText(def).isEmpty());
}

// Every page change made by the program has to go through here. The toolbox emits its signal
// inside setCurrentIndex, so the flag covers exactly that moment.
void TCustomParentForm::ShowPage(int index)
{
    m_showingPage = true;
    m_nav->setCurrentIndex(index);
    m_showingPage = false;
}

void TCustomParentForm::DefaultCall()
{
    if (!m_onMakeCall)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Takes the wait cursor back on every way out, also when the start action throws.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    ShowPage(0);
    // When no page was configured, page 0 is the default page with its null action, and it is only
    // shown.
    if (!m_pageActions.isEmpty() && m_pageActions.first() != nullptr)
        MakeCall(m_pageActions.first());
}

void TCustomParentForm::SetOnMakeCall(MakeCallHandler handler, const void* identity)
{
    // Function objects can't be compared, so the identity pointer stands for the handler. An empty
    // handler has none, which makes clearing twice a plain return.
    if (!handler)
        identity = nullptr;
    // Both tests are needed: a handler bound with a null identity equals the unbound state by
    // pointer and differs only in being there.
    if (identity == m_identity && static_cast<bool>(handler) == HasDispatcher())
        return;
    m_onMakeCall = std::move(handler);
    m_identity = identity;
    // Runs after both members are set, because the start action already goes through the new
    // dispatcher. After clearing, DefaultCall returns at its own check.
    DefaultCall();
}

void TCustomParentForm::Callback(const QString& actionName)
{
    QObject* caller = m_calls.Contains(actionName) ? m_calls.ObjectFor(actionName) : nullptr;
    // Only a page's action names a page: a button or a menu item is no action of the default page either.
    auto* action = qobject_cast<QAction*>(caller);
    // A null action must not be looked up: indexOf would find the default page's null entry and
    // take it for a page with an action.
    const int pageIndex = action != nullptr ? m_pageActions.indexOf(action) : -1;
    if (pageIndex >= 0) {
        ShowPage(pageIndex);
        return;
    }
    const int def = m_nav->indexOf(m_defaultPage);
    QWidget* child = ActiveMDIChild();
    // The caption is set only when the name is registered and a screen is active. Otherwise it is
    // emptied, and UpdateDefaultHeader then hides the header.
    m_nav->setItemText(def, caller != nullptr && child != nullptr ? Literal(child->windowTitle()) : QString());
    UpdateDefaultHeader();
    ShowPage(def);
}

void TCustomParentForm::EnableNavButton(const QString& buttonCaption, bool enable)
{
    // An empty caption would match every button without text.
    if (buttonCaption.isEmpty())
        return;
    // Every button with this caption is treated, on whichever page it sits. Case is ignored, but a
    // "&" in the caption counts and has to be given as on the button.
    for (QToolButton* button : NavButtons()) {
        if (button->text().compare(buttonCaption, Qt::CaseInsensitive) != 0)
            continue;
        auto* layout = qobject_cast<QVBoxLayout*>(button->parentWidget()->layout());
        const int at = layout != nullptr ? layout->indexOf(button) : -1;
        QToolButton* previous = nullptr;
        if (at > 0)
            previous = qobject_cast<QToolButton*>(layout->itemAt(at - 1)->widget());
        if (layout != nullptr && previous != nullptr && !previous->text().isEmpty()) {
            layout->removeWidget(button);
            layout->insertWidget(layout->indexOf(previous) + 1, button);
        } else if (layout != nullptr && enable &&
                   Plain(m_nav->itemText(0)).compare(Plain(buttonCaption), Qt::CaseInsensitive) == 0) {
            layout->removeWidget(button);
            layout->insertWidget(0, button);
        }
        // Enabling means showing here: a button that is switched off disappears from its page,
        // whereas EnableCalls leaves it in sight and greys it.
        button->setVisible(enable);
    }
}

void TCustomParentForm::EnableCalls(const QString& actionName, bool enable)
{
    for (QObject* caller : m_calls.ObjectsFor(actionName)) {
        if (auto* action = qobject_cast<QAction*>(caller))
            action->setEnabled(enable);
        else if (auto* widget = qobject_cast<QWidget*>(caller))
            widget->setEnabled(enable);
    }
}

void TCustomParentForm::EnableMaintenanceMenu()
{
    const QList<QAction*> top = menuBar()->actions();
    if (top.size() > 3)
        top.at(3)->setEnabled(true);
}

QWidget* TCustomParentForm::ActiveMDIChild() const
{
    if (QMdiSubWindow* sub = m_mdi->activeSubWindow())
        return sub->widget();
    return nullptr;
}

void TCustomParentForm::UpdateChildActions()
{
    const bool child = m_mdi->activeSubWindow() != nullptr;
    for (const char* name : {"actClose", "actCloseAll", "actCascade", "actTile", "actArrangeIcons", "actMinimizeAll"})
        if (QAction* action = FindAction(QString::fromLatin1(name)))
            action->setEnabled(child);
}

void TCustomParentForm::FillWindowMenu()
{
    // The property marks the entries made by an earlier fill, so the designed commands survive.
    // The loop runs over a copy of the list, so deleting an action, which also takes it out of the
    // menu, does not disturb it.
    for (QAction* action : m_mnuWindow->actions())
        if (action->property("windowEntry").toBool())
            delete action;
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList();
    if (!subs.isEmpty())
        m_mnuWindow->addSeparator()->setProperty("windowEntry", true);
    for (QMdiSubWindow* sub : subs) {
        QAction* entry = m_mnuWindow->addAction(Literal(sub->windowTitle()));
        entry->setProperty("windowEntry", true);
        entry->setCheckable(true);
        entry->setChecked(sub == m_mdi->activeSubWindow());
        QObject::connect(entry, &QAction::triggered, m_mdi, [this, sub] { m_mdi->setActiveSubWindow(sub); });
    }
}

void TCustomParentForm::SetStatusPanel(int index, const QString& text)
{
    if (index >= 0 && index < 4)
        m_panels[index]->setText(text);
}

QString TCustomParentForm::StatusPanel(int index) const
{
    return (index >= 0 && index < 4) ? m_panels[index]->text() : QString();
}

// The active screen is closed first. When none is active although some are open, the first in the
// list is taken, and the loop ends once the list is empty.
bool TCustomParentForm::CloseAllChildren()
{
    // Each screen gets its own close check; one that refuses stops the round.
    while (QMdiSubWindow* sub = m_mdi->activeSubWindow() ? m_mdi->activeSubWindow()
                                                         : (m_mdi->subWindowList().isEmpty()
                                                                ? nullptr
                                                                : m_mdi->subWindowList().first())) {
        // A closed window leaves the list at once and is deleted later by the event loop.
        if (!sub->close())
            return false;
    }
    return true;
}

void TCustomParentForm::closeEvent(QCloseEvent* event)
{
    if (!CloseAllChildren()) {
        // Screens closed before the refusal stay closed: if the second of three refuses, the frame
        // stays open with two.
        event->ignore();
        return;
    }
    TKyxFormBase<QMainWindow>::closeEvent(event);
}

// The desktop may keep the key for itself; when it does reach the window, the window prints itself.
QString TCustomParentForm::FrameTitle(const QString& title, const QString& programName)
{
    // With the program "Kyx", the title "Kyx - [Orders]" has 14 characters and a prefix of 7, so
    // 14 - 7 - 1 = 6 characters are taken and the result is "Orders - Kyx". Titles of another form
    // come back unchanged.
    const QString maximized = programName + QStringLiteral(" - [");
    if (programName.isEmpty() || !title.startsWith(maximized) || !title.endsWith(QLatin1Char(']')))
        return title;
    return title.mid(maximized.size(), title.size() - maximized.size() - 1) + QStringLiteral(" - ") + programName;
}

void TCustomParentForm::changeEvent(QEvent* event)
{
    TKyxFormBase<QMainWindow>::changeEvent(event);
    if (event->type() != QEvent::WindowTitleChange)
        return;
    const QString title = FrameTitle(windowTitle(), QGuiApplication::applicationDisplayName());
    // Setting the title sends this event again. The rewritten title no longer starts with the
    // program's name and bracket, so the second pass changes nothing and the recursion ends.
    if (title != windowTitle())
        setWindowTitle(title);
}

void TCustomParentForm::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can arrive as repeated releases; leaving those out prints one page for each
    // press.
    if (event->key() == Qt::Key_Print && !event->isAutoRepeat()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PrintScreen();
        QApplication::restoreOverrideCursor();
        return;
    }
    TKyxFormBase<QMainWindow>::keyReleaseEvent(event);
}

void TCustomParentForm::PrintScreen()
{
    QPrinter printer;
    PrintScreen(printer);
}

QRect TCustomParentForm::PrintTarget(const QSize& image, const QRect& page, bool portrait)
{
    // An empty size would lead to a division by zero below.
    if (image.isEmpty())
        return {};
    // From the top-left corner: to the page's width on a portrait page, to its height on a landscape one.
    if (portrait)
        return QRect(page.topLeft(), QSize(page.width(), page.width() * image.height() / image.width()));
    // Multiplying before dividing keeps the whole-number result close. An image of 1200 by 800 on
    // a page 900 high becomes 900 * 1200 / 800 = 1350 wide.
    return QRect(page.topLeft(), QSize(page.height() * image.width() / image.height(), page.height()));
}

bool TCustomParentForm::PrintScreen(QPrinter& printer)
{
    // The window as it shows, at eight bits a pixel.
    const QImage image = grab().toImage().convertToFormat(QImage::Format_Indexed8);
    QPainter painter;
    // The image is tested first, so an empty picture starts no print job. The painter has to be
    // begun before its viewport below gives the page's area.
    if (image.isNull() || !painter.begin(&printer))
        return false;
    const bool portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    painter.drawImage(PrintTarget(image.size(), painter.viewport(), portrait), image);
    return painter.end();
}
