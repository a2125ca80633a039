#include "screens/udmdHub.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxMessage.h"
#include "framework/gui/uCustomChildForm.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

namespace
{

// A screen (or command) the clerk can name from a menu but that this version does not have yet.
const QString kNotThereYet = QStringLiteral("\"%1\" is not there yet in this version of the program.");

QMdiSubWindow* SubWindowOf(const QWidget* form)
{
    return form != nullptr ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

QWidget* FilterPanelOf(QWidget* form)
{
    if (auto* child = dynamic_cast<TCustomChildForm*>(form))
        return child->pnlNav();
    return form->findChild<QWidget*>(QStringLiteral("pnlNav"));
}

} // namespace

TdmdXOQHub::TdmdXOQHub(THubFrame frame, TServiceLink<ISessionAdmin> session, QObject* parent)
    : TDataModule(QStringLiteral("dmdHub"), parent), m_frame(std::move(frame)), m_session(std::move(session)),
      m_hook([this](QObject*, TWindowMessage& m) {
          // The first session change binds the hub to the main window; later ones find it bound already.
          if (m.Msg() == WM_SESSIONCHANGED && m.IsPosted())
              onSessionChanged();
          return false;
      })
{
    AddHostActions();
    AddMaintenanceActions();
    AddLogActions();
    AddListActions();

    // At start the main window comes after the hub; the first session change binds it then.
    if (m_frame.exists && m_frame.exists() && m_frame.bindMakeCall)
        m_frame.bindMakeCall([this](const QString& name) { makeCall(name); }, this);
}

void TdmdXOQHub::AddScreenAction(const char16_t* name, const char16_t* caption)
{
    AddAction(QString::fromUtf16(name), QString::fromUtf16(caption), Kind::Screen);
}

void TdmdXOQHub::AddCommandAction(const char16_t* name, const char16_t* caption, Command command)
{
    AddAction(QString::fromUtf16(name), QString::fromUtf16(caption), Kind::Command, std::move(command));
}

// The host library's own windows.
void TdmdXOQHub::AddHostActions()
{
    AddCommandAction(u"actShowMessage", u"Host Messages", [this] {
        kyx::vantrel().VantrelViewMsg();
        if (TCustomKYXApplication* app = Application())
            app->KyxMessage().SetMessagePending(kyx::vantrel().VantrelMessagePending());
    });
    AddCommandAction(u"actCommSetup", u"Communication Setup", [] { kyx::vantrel().VantrelConfiguration(); });
    AddCommandAction(u"actCommPassUpdate", u"Host Password Update");
}

void TdmdXOQHub::AddMaintenanceActions()
{
    AddScreenAction(u"actShowCompanyMaintenance", u"Company Maintenance");
    AddScreenAction(u"actShowLienMaintenance", u"Lien Maintenance");
    AddScreenAction(u"actShowOwnerMaintenance", u"Owner Maintenance");
    AddScreenAction(u"actShowInsuranceMaintenance", u"Insurance Maintenance");
    AddCommandAction(u"actShowBackup", u"Backup");
    AddCommandAction(u"actShowRestore", u"Restore");
    AddCommandAction(u"actRebuildAll", u"Rebuild All");
}

// The session's text logs, the host library's communications log, and the update log the program keeps none of.
void TdmdXOQHub::AddLogActions()
{
    const auto log = [this](const char16_t* name, TLogType type) {
        AddAction(QString::fromUtf16(name), QString::fromUtf16(name), Kind::Command, [this, type] {
            if (ISessionAdmin* admin = m_session.Get())
                admin->displayTextFile(type, true);
        });
    };
    log(u"actShowBackupLog", ltBackup);
    log(u"actShowRestoreLog", ltRestore);
    log(u"actShowDailyLog", ltDaily);
    log(u"actShowErrorLog", ltError);
    AddCommandAction(u"actShowCommunicationsLog", u"Communications Log", [] { kyx::vantrel().VantrelViewLog(); });
    AddAction(QStringLiteral("actShowUpdateLog"), QStringLiteral("actShowUpdateLog"), Kind::Nothing);
}

void TdmdXOQHub::AddListActions()
{
    AddCommandAction(u"actShowTransactionList", u"Recover List");
    AddCommandAction(u"actShowRecover", u"Recover");
    AddScreenAction(u"actShowReports", u"Reports");
    AddScreenAction(u"actShowPIM", u"Calendar");
    AddScreenAction(u"actShowAccountingList", u"Accounting List");
    AddCommandAction(u"actPassPref", u"Verification Method", [] { kyx::vantrel().VantrelXoqAuthPref(); });
}

TdmdXOQHub::~TdmdXOQHub()
{
    for (const CallEntry& e : m_callList)
        if (auto* child = dynamic_cast<TCustomChildForm*>(e.form.data()))
            child->OnCallback = {};
    if (m_frame.exists && m_frame.exists() && m_frame.bindMakeCall)
        m_frame.bindMakeCall({}, nullptr);
}

void TdmdXOQHub::AddAction(const QString& name, const QString& caption, Kind kind, Command command)
{
    m_actions.append(Action{name, caption, kind, {}, std::move(command)});
}

TdmdXOQHub::Action* TdmdXOQHub::Find(const QString& name)
{
    for (Action& a : m_actions)
        if (a.name == name)
            return &a;
    return nullptr;
}

const TdmdXOQHub::Action* TdmdXOQHub::Find(const QString& name) const
{
    return const_cast<TdmdXOQHub*>(this)->Find(name);
}

QStringList TdmdXOQHub::ActionNames() const
{
    QStringList names;
    for (const Action& a : m_actions)
        names.append(a.name);
    return names;
}

bool TdmdXOQHub::HasAction(const QString& name) const
{
    return Find(name) != nullptr;
}

QString TdmdXOQHub::Caption(const QString& name) const
{
    const Action* a = Find(name);
    return a != nullptr ? a->caption : QString();
}

void TdmdXOQHub::SetActionEnabled(const QString& name, bool enabled)
{
    Action* a = Find(name);
    if (a == nullptr || a->enabled == enabled)
        return;
    a->enabled = enabled;
    if (m_frame.enableAction)
        m_frame.enableAction(name, enabled);
}

bool TdmdXOQHub::ActionEnabled(const QString& name) const
{
    const Action* a = Find(name);
    return a != nullptr && a->enabled;
}

bool TdmdXOQHub::SetScreen(const QString& actionName, ScreenFactory factory)
{
    Action* a = Find(actionName);
    if (a == nullptr || a->kind != Kind::Screen)
        return false;
    a->factory = std::move(factory);
    return true;
}

bool TdmdXOQHub::SetCommand(const QString& actionName, Command command)
{
    Action* a = Find(actionName);
    if (a == nullptr || a->kind != Kind::Command)
        return false;
    a->command = std::move(command);
    return true;
}

QString TdmdXOQHub::NotThereYet(const QString& caption)
{
    return kNotThereYet.arg(caption);
}

void TdmdXOQHub::makeCall(const QString& actionName)
{
    Action* a = Find(actionName);
    m_actionComponent = a != nullptr ? a->name : QString();
    if (a == nullptr)
        return; // a name the hub does not hold does nothing
    if (m_suspended)
        return; // named while a screen is being opened
    if (!a->enabled)
        return; // greyed out
    switch (a->kind) {
    case Kind::Screen: {
        const QString name = a->name; // the opening may change the action list
        AfterOpen(name, OpenScreen(name));
        break;
    }
    case Kind::Command:
        RunCommand(a->name);
        break;
    case Kind::Nothing:
        break;
    }
}

void TdmdXOQHub::RunCommand(const QString& name)
{
    const Action* a = Find(name);
    if (a == nullptr)
        return;
    if (a->command) {
        const Command command = a->command; // the handler may replace the action list's entries
        command();
    } else {
        MessageDlg(NotThereYet(a->caption), mtInformation, mbOK);
    }
}

bool TdmdXOQHub::KillAll()
{
    ISessionAdmin* admin = m_session.Get();
    return admin == nullptr || admin->killAll(nullptr);
}

QWidget* TdmdXOQHub::Form(const QString& actionName) const
{
    for (const CallEntry& e : m_callList)
        if (e.screen == actionName && e.form)
            return e.form;
    return nullptr;
}

QWidget* TdmdXOQHub::OpenScreen(const QString& actionName)
{
    const Action* a = Find(actionName);
    if (a == nullptr || a->kind != Kind::Screen)
        return nullptr;
    if (!a->factory) {
        MessageDlg(NotThereYet(a->caption), mtInformation, mbOK);
        return nullptr;
    }
    // A screen opened by code (the entry screen from a list's Open) belongs to the action that opened the list:
    // its navigation page is the one that shows while the screen is active. Taken now: an action named while
    // the screen is built changes nothing.
    const QString filedUnder = m_actionComponent.isEmpty() ? actionName : m_actionComponent;
    QWidget* form = Form(actionName);
    QMdiArea* area = m_frame.mdiArea ? m_frame.mdiArea() : nullptr;
    if (form == nullptr)
        form = BuildScreen(*a, area);
    if (form == nullptr)
        return nullptr;
    ShowScreen(form, area);
    FileForm(form, filedUnder, actionName);
    return form;
}

QWidget* TdmdXOQHub::BuildScreen(const Action& action, QMdiArea* area)
{
    // No action runs while the screen is built (its construction may let events through).
    struct Suspend {
        TdmdXOQHub& hub;
        explicit Suspend(TdmdXOQHub& h) : hub(h)
        {
            hub.m_suspended = true;
            if (hub.m_frame.suspendActions)
                hub.m_frame.suspendActions(true);
        }
        ~Suspend()
        {
            hub.m_suspended = false;
            if (hub.m_frame.suspendActions)
                hub.m_frame.suspendActions(false);
        }
    } suspend(*this);
    QWidget* form = action.factory();
    if (form == nullptr)
        return nullptr;
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (area != nullptr && SubWindowOf(form) == nullptr) {
        QMdiSubWindow* sub = area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A screen's activation hook must follow the window made here for it, or its filter panel never
    // reaches the navigation pane.
    if (auto* child = dynamic_cast<TCustomChildForm*>(form))
        child->AdoptSubWindow();
    return form;
}

void TdmdXOQHub::ShowScreen(QWidget* form, QMdiArea* area)
{
    QWidget* window = SubWindowOf(form) != nullptr ? static_cast<QWidget*>(SubWindowOf(form)) : form;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    if (area != nullptr && SubWindowOf(form) != nullptr)
        area->setActiveSubWindow(SubWindowOf(form));
}

void TdmdXOQHub::AfterOpen(const QString&, QWidget*) {}

void TdmdXOQHub::LaunchHelp()
{
    TCustomKYXApplication* app = Application();
    const QString url = app != nullptr ? app->GetURL(QStringLiteral("HelpURL")) : QString();
    if (url.trimmed().isEmpty())
        return;
    if (m_openUrl)
        m_openUrl(url);
    else
        QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void TdmdXOQHub::FileForm(QWidget* form, const QString& action, const QString& screen)
{
    if (auto* child = dynamic_cast<TCustomChildForm*>(form))
        child->OnCallback = [this](QObject* sender) { callback(sender); };
    for (const CallEntry& e : m_callList) {
        if (e.form == form) {
            ReparentFilter(e.panel);
            return;
        }
    }
    m_callList.append(CallEntry{action, form, FilterPanelOf(form), screen});
    ReparentFilter(m_callList.last().panel);
    // A closed form is forgotten at once: a later form can never be matched against its entry. A filter
    // panel still lent to the navigation pane goes with its form.
    connect(form, &QObject::destroyed, this, [this] {
        for (const CallEntry& e : m_callList)
            if (e.form.isNull() && e.panel)
                delete e.panel.data();
        m_callList.removeIf([](const CallEntry& e) { return e.form.isNull(); });
    });
}

QList<TdmdXOQHub::CallEntry> TdmdXOQHub::CallList() const
{
    QList<CallEntry> open;
    for (const CallEntry& e : m_callList)
        if (e.form)
            open.append(e);
    return open;
}

void TdmdXOQHub::ReparentFilter(QWidget* panel)
{
    QWidget* page = panel != nullptr && m_frame.navPage ? m_frame.navPage() : nullptr;
    if (page == nullptr)
        return;
    const bool visible = !panel->isHidden();
    if (panel->parentWidget() != page) {
        panel->setParent(page);
        if (auto* box = qobject_cast<QBoxLayout*>(page->layout())) {
            int at = box->count();
            if (at > 0 && box->itemAt(at - 1)->spacerItem() != nullptr)
                --at; // above the page's closing stretch
            box->insertWidget(at, panel);
        }
    }
    if (visible)
        panel->show();
}

void TdmdXOQHub::ReturnFilter(const CallEntry& entry)
{
    if (!entry.panel || !entry.form || entry.form->isAncestorOf(entry.panel))
        return;
    if (auto* child = dynamic_cast<TCustomChildForm*>(entry.form.data())) {
        child->DockNavPanel();
        return;
    }
    const bool visible = !entry.panel->isHidden();
    entry.panel->setParent(entry.form);
    entry.panel->setVisible(visible);
}

bool TdmdXOQHub::IsCurrentChild(const QWidget* form) const
{
    // The current window stays current while a dialog or another program has the focus.
    QMdiArea* area = m_frame.mdiArea ? m_frame.mdiArea() : nullptr;
    QMdiSubWindow* sub = SubWindowOf(form);
    return area != nullptr && sub != nullptr && area->currentSubWindow() == sub;
}

void TdmdXOQHub::callback(QObject* sender)
{
    if (sender == nullptr)
        return; // a closing child: its panel goes with it
    for (const CallEntry& e : m_callList) {
        if (e.form && e.form == sender) {
            if (m_frame.showActionPage)
                m_frame.showActionPage(e.action);
            ReparentFilter(e.panel);
            return;
        }
    }
    // A deactivated child takes its filter panel out of the navigation pane unless it is still current.
    for (const CallEntry& e : m_callList) {
        if (e.form && e.panel && e.panel == sender) {
            if (!IsCurrentChild(e.form))
                ReturnFilter(e);
            return;
        }
    }
}

void TdmdXOQHub::onSessionChanged()
{
    if (m_frame.exists && m_frame.exists() && m_frame.bindMakeCall)
        m_frame.bindMakeCall([this](const QString& name) { makeCall(name); }, this);
}

void TdmdXOQHub::fixDataModules()
{
    if (m_fixDataModules)
        m_fixDataModules();
}

// ---- TdmdHub ---------------------------------------------------------------------------------------------------

TdmdHub::TdmdHub(THubFrame frame, TServiceLink<ISessionAdmin> session, QObject* parent)
    : TdmdXOQHub(std::move(frame), std::move(session), parent)
{
    AddAction(QStringLiteral("actShowRegList"), QStringLiteral("Title & Registration"), Kind::Screen);
    AddAction(QStringLiteral("actShowInqList"), QStringLiteral("Inquiry List"), Kind::Screen);
    AddAction(QStringLiteral("actShowDefaultMaintenance"), QStringLiteral("Template Maintenance"), Kind::Screen);
    AddAction(QStringLiteral("actShowInventory"), QStringLiteral("Inventory"), Kind::Command);
    AddAction(QStringLiteral("actShowRegEntry"), QStringLiteral("Registration Data entry"), Kind::Screen);
    AddAction(QStringLiteral("actShowInqEntry"), QStringLiteral("Inquiry Data Entry"), Kind::Screen);
    AddAction(QStringLiteral("actNMVTISInq"), QStringLiteral("NMVTIS Inquiry"), Kind::Command);
    AddAction(QStringLiteral("actDLDVInq"), QStringLiteral("DLDV Inquiry"), Kind::Command);
    AddAction(QStringLiteral("actSupport"), QStringLiteral("Applicant Summary"), Kind::Command);
    AddAction(QStringLiteral("actInquiries"), QStringLiteral("Inquiries"), Kind::Screen);
    // The recover commands run only when every other window closed.
    const auto afterKillAll = [this](const QString& name) {
        return [this, name] {
            if (KillAll())
                MessageDlg(NotThereYet(Caption(name)), mtInformation, mbOK);
        };
    };
    SetCommand(QStringLiteral("actShowTransactionList"), afterKillAll(QStringLiteral("actShowTransactionList")));
    SetCommand(QStringLiteral("actShowRecover"), afterKillAll(QStringLiteral("actShowRecover")));
}

void TdmdHub::AfterOpen(const QString& actionName, QWidget* form)
{
    if (form == nullptr)
        return;
    // An entry screen named from a menu or the navigation pane ("New Inquiry", "New Registration") is there for a
    // new one: it starts the way the list's and the screen's own New start it, with its control number, never as
    // a bare row.
    if (actionName == QLatin1String("actShowInqEntry") || actionName == QLatin1String("actShowRegEntry")) {
        LoadEntry(actionName, form, {});
        return;
    }
    // Without the inquiries screen the clerk has been told so once; the summary behind it is not offered.
    if (actionName != QLatin1String("actInquiries"))
        return;
    TCustomKYXApplication* app = Application();
    const TStationType station = m_station ? m_station() : app != nullptr ? app->GetStationType() : stSingle;
    RunCommand(station == stDLDV ? QStringLiteral("actDLDVInq") : QStringLiteral("actSupport"));
}

void TdmdHub::SetEntryLoader(const QString& actionName, EntryLoader loader)
{
    m_loaders.append({actionName, std::move(loader)});
}

void TdmdHub::OpenRegtEntry(const QStringList& ctrlList)
{
    OpenEntry(QStringLiteral("actShowRegEntry"), ctrlList);
}

void TdmdHub::OpenInqEntry(const QStringList& ctrlList)
{
    OpenEntry(QStringLiteral("actShowInqEntry"), ctrlList);
}

void TdmdHub::OpenEntry(const QString& actionName, const QStringList& ctrlList)
{
    if (QWidget* form = OpenScreen(actionName))
        LoadEntry(actionName, form, ctrlList);
}

void TdmdHub::LoadEntry(const QString& actionName, QWidget* form, const QStringList& ctrlList)
{
    for (const auto& [name, loader] : m_loaders)
        if (name == actionName && loader)
            loader(form, ctrlList);
}
