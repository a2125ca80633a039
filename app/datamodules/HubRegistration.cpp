/*
 * Builds the hub and fills it with closures stored under action names; registering them opens no
 * window and runs no command. When an action is called, its closure follows the links to the
 * modules it needs, builds a fresh screen or runs the command, and gives up quietly where a
 * required module is absent. Modules made before the hub may be held as plain pointers, which have
 * to stay valid as long as the hub can run an action. Several screens also call back into the hub,
 * so the hub has to outlive them.
 */
#include "datamodules/HubRegistration.h"
#include "datamodules/HubDldv.h"
#include "datamodules/TdmdParent.h"

#include "InventoryCommand.h"
#include "Lib/ddv/uDMDDV.h"
#include "MainWindow.h"
#include "admin/gui/uAdminCommands.h"
#include "admin/gui/ufrmCalendar.h"
#include "admin/session/uLogon.h"
#include "datamodules/TdmdPIM.h"
#include "framework/CStrres.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "integration/gui/udlgAWSRecover.h"
#include "integration/AIProgram.h"
#include "integration/gui/ufrmAIAccountingList.h"
#include "integration/udmdImport.h"
#include "platform/db/ServerWatch.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/gui/udlgRecover.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/udlgControlNumber.h"
#include "reports/gui/ufrmReports.h"
#include "reports/udmReports.h"
#include "reports/urptPostingStatus.h"
#include "screens/entry/ufrmInquEntry.h"
#include "screens/entry/ufrmNMVTISInq.h"
#include "screens/entry/ufrmRegtEntry.h"
#include "screens/lists/ufrmInquList.h"
#include "screens/lists/ufrmRegtList.h"
#include "screens/maint/ufrmInsMaint.h"
#include "screens/maint/ufrmLienMaintenance.h"
#include "screens/maint/ufrmOwnerMaintenance.h"
#include "screens/maint/ufrmDefaultMaint.h"
#include "screens/newtrans/ufrmNewTransaction.h"
#include "screens/maint/ufrmCompanyMaintenance.h"
#include "screens/maint/ufraCompany.h"
#include "Lib/ddv/uDMDDV.h"
#include "screens/udmdHub.h"

#include <utility>

#include <QDialog>
#include <QToolBox>
#include <QProcess>
#include <QProcessEnvironment>

THubFrame MainWindowHubFrame(const TMainWindowLink& mainWindow)
{
    // The closures copy the link and look the window up again on each call. The frame can
    // therefore be built before the main window exists, and it answers false, nullptr or nothing
    // until the window is there and again once it is gone.
    THubFrame frame;
    frame.exists = [mainWindow] { return mainWindow.Get() != nullptr; };
    frame.mdiArea = [mainWindow]() -> QMdiArea* {
        TfrmParent* main = mainWindow.Get();
        return main != nullptr ? main->MdiArea() : nullptr;
    };
    // Without a main window the handler is dropped, not kept for later, so a binding takes effect
    // only if it is made while the window exists.
    frame.bindMakeCall = [mainWindow](std::function<void(const QString&)> handler, const void* identity) {
        if (TfrmParent* main = mainWindow.Get())
            main->SetOnMakeCall(std::move(handler), identity);
    };
    frame.defaultCall = [mainWindow] {
        if (TfrmParent* main = mainWindow.Get())
            main->DefaultCall();
    };
    frame.showActionPage = [mainWindow](const QString& actionName) {
        if (TfrmParent* main = mainWindow.Get())
            main->Callback(actionName);
    };
    frame.navPage = [mainWindow]() -> QWidget* {
        TfrmParent* main = mainWindow.Get();
        return main != nullptr && main->NavPane() != nullptr ? main->NavPane()->currentWidget() : nullptr;
    };
    frame.enableAction = [mainWindow](const QString& actionName, bool enabled) {
        if (TfrmParent* main = mainWindow.Get())
            main->EnableCalls(actionName, enabled);
    };
    // Taken from the main window, not from THubModules::app, so the hub sees no application object
    // through the frame until the window is made.
    frame.application = [mainWindow]() -> TCustomKYXApplication* {
        TfrmParent* main = mainWindow.Get();
        return main != nullptr ? main->KyxCore().Application() : nullptr;
    };
    return frame;
}

namespace
{

// Backup, restore and rebuild close and reopen what the session module's environment names (without a session
// module, nothing: the work fails and says so), and reopen the start view when they did their work.
std::function<void()> ThenStartView(bool (*command)(TCustomKYXApplication*, const TAdminEnvironment&, QWidget*),
                                    TCustomKYXApplication* app, const TServiceLink<ISessionAdmin>& session,
                                    const TMainWindowLink& mainWindow)
{
    // The cast also yields nullptr for an empty link, and the command then gets a default
    // environment. Because the environment is fetched when the command runs, it reflects the
    // session module's state at that moment and not at registration.
    return [command, app, session, mainWindow] {
        const auto* parent = dynamic_cast<const TdmdParent*>(session.Get());
        // The start view reopens only if the command returned true; a false result leaves the
        // window as it is. The link is followed a second time afterwards, so the pointer passed to
        // the command is not reused once its work is over.
        if (command(app, parent != nullptr ? parent->AdminEnvironment() : TAdminEnvironment{}, mainWindow.Get()))
            if (TfrmParent* main = mainWindow.Get())
                main->DefaultCall();
    };
}

// The companion inventory program for the current company and user, where one is installed; the host token
// reaches it through its environment only.
void LaunchPLOJ(TCustomKYXApplication* app)
{
    TInventoryCommand command;
    // Launch below uses app and Company() without testing them, so this has to have answered true
    // before Launch is called. A company id of 0 or less counts as no company.
    command.HasCompany = [app] { return app != nullptr && app->GetActiveCompanyId() > 0 && app->Company() != nullptr; };
    command.ProgramFolder = app != nullptr ? app->AppPath() : QString();
    command.Launch = [app]() -> std::optional<TPlojLaunch> {
        const QString code =
            app->Company()->GetCompanyValue(app->GetActiveCompanyId(), QStringLiteral("XOQCode")).toString();
        QString version;
        XOQGetStringResQuiet(app->UserStrResHandle(), 19003, version, 256);
        // The token is requested for this company code, program version and user together, so the
        // code and version have to be read first. It is fetched anew for each launch and is not
        // kept here.
        const QString token = kyx::vantrel().VantrelGetToken(code, version, app->GetUserId());
        return PlojLaunch(app->AppPath(), token, code, app->GetUserId(), kyx::vantrel().VantrelPCID());
    };
    command.Start = [](const TPlojLaunch& launch) {
        QProcess process;
        process.setProgram(launch.program);
        process.setArguments(launch.arguments);
        process.setWorkingDirectory(launch.workingFolder);
        // systemEnvironment() returns a copy, so adding the token affects the started program
        // alone and leaves this process's own environment unchanged.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(TPlojLaunch::TokenVariable), launch.token);
        process.setProcessEnvironment(env);
        // The detached program keeps running after this local QProcess is destroyed and after the
        // main program ends. True means that it was started, and says nothing about how it fares
        // afterwards.
        return process.startDetached();
    };
    command.Run();
}

// The import settings as the workstation has them now; each import reads them again.
TListImportSettings ListImportSettings(TCustomKYXApplication* a)
{
    if (a == nullptr)
        return TListImportSettings{};
    // The values go in by position, so their order has to follow the fields of
    // TListImportSettings. Two neighbours of the same type could be swapped without the compiler
    // objecting.
    return TListImportSettings{a->GetImportExtension(), a->GetADPWebSuite(), a->GetImportFileSelect(),
                               a->GetImportDUQType(),   a->GetImportDir(),   a->GetImportXSLTFile(),
                               a->GetImportXMLFile(),   a->UseSystemTray()};
}

// What the list's import runs through the deal-import module.
void SetImportCalls(TImportRoads& roads, bool opensDirectImports, const TServiceLink<TdmdImport>& import)
{
    roads.canProcess = [import] { return import.Get() != nullptr && import.Get()->GetCanProcess(); };
    roads.importDirect = [import] {
        if (TdmdImport* module = import.Get())
            module->ImportDUQ();
    };
    // Takes the deals and empties the module's list in one step, so the same deals are not handed
    // out twice. With A and B selected, the registration list receives A and B and a second call
    // receives nothing. The inquiry list receives nothing even the first time, yet the selection
    // is still cleared, so A and B cannot turn up later in a registration list.
    roads.takeDirectImported = [opensDirectImports, import] {
        TdmdImport* module = import.Get();
        if (module == nullptr)
            return QStringList();
        QStringList taken = std::exchange(module->SelectedList, QStringList());
        return opensDirectImports ? taken : QStringList();
    };
    roads.importFiles = [import](bool xml) {
        TdmdImport* module = import.Get();
        if (module == nullptr)
            return;
        if (xml)
            module->ImportXML();
        else
            module->DoImport();
    };
}

// The list screens import through the deal-import module, by the road the settings choose. The registration
// list opens the deals a direct import brought in; they are registrations, which no other list opens.
void SetListImport(TCustomListForm& list, const TServiceLink<TdmProcess>& process, bool opensDirectImports,
                   const TServiceLink<TdmdImport>& import, const TMainWindowLink& mainWindow,
                   const TdmDataDictionary* dictionary, TCustomKYXApplication* app)
{
    // Checked once, when the list screen is created. A list opened while one of these is absent
    // gets no import at all, and has to be opened again after the module appears.
    if (app == nullptr || import.Get() == nullptr || process.Get() == nullptr)
        return;
    TImportRoads roads;
    SetImportCalls(roads, opensDirectImports, import);
    roads.serverGivenUp = [app] { return kyx::db::ServerGivenUp(DatabaseSessionOf(app)); };
    roads.awsRecover = [app, dictionary] { DoAWSRecover(app, dictionary); };
    // The query is refreshed before validation and the list repainted after it, so the rows shown
    // include the imported deals and whatever validation changed. The result is the count from
    // ValidateImported, or 0 without an import module or its deals; the text returned in first is
    // not used.
    roads.refreshAndValidate = [&list, process, import] {
        if (TdmProcess* module = process.Get())
            module->qryListRefresh(list.ListQuery(), QString(), false);
        QString first;
        TdmdImport* module = import.Get();
        const int count = module != nullptr && module->Deals() != nullptr ? module->Deals()->ValidateImported(first) : 0;
        list.repaint();
        return count;
    };
    roads.reportCount = [mainWindow](int count) { SendWindowMessage(mainWindow.Get(), WM_REGTCOUNT, count); };
    roads.warn = [](const QString& text) { MessageDlg(text, mtWarning, mbOK); };
    list.SetImport(TListImport::SettingsSource([app] { return ListImportSettings(app); }), std::move(roads));
}

// ---- the hub's commands and screens, by the part of the program they belong to ------------------------------

// Backup, restore and rebuild, the inventory program, the host password and the NMVTIS inquiry.
void AddAdministration(TdmdHub& hub, const THubModules& modules)
{
    // These references are shorthand for the lines below. Capturing one by value copies the link
    // itself, which matters because CreateHub passes a temporary THubModules that is gone by the
    // time a command runs. Capturing them by reference would leave the commands with dangling
    // links.
    const TMainWindowLink& mainWindow = modules.mainWindow;
    TCustomKYXApplication* app = modules.app;
    const TServiceLink<ISessionAdmin>& session = modules.session;
    hub.SetCommand(QStringLiteral("actShowBackup"), ThenStartView(&BackupCommand, app, session, mainWindow));
    hub.SetCommand(QStringLiteral("actShowRestore"), ThenStartView(&RestoreCommand, app, session, mainWindow));
    hub.SetCommand(QStringLiteral("actRebuildAll"), ThenStartView(&RebuildAllCommand, app, session, mainWindow));
    hub.SetCommand(QStringLiteral("actShowInventory"), [app] { LaunchPLOJ(app); });
    hub.SetCommand(QStringLiteral("actCommPassUpdate"),
                   [app, mainWindow] { UpdatePasswordCommand(app, mainWindow.Get()); });
    // The inquiries screen in HubDldv.cpp calls this command by the same name, so the two strings
    // have to stay equal. It needs both the session module as a TdmdParent and the gateway, and
    // does nothing if either is absent.
    hub.SetCommand(QStringLiteral("actNMVTISInq"), [session = modules.session, mainWindow, web = modules.webServices] {
        if (auto* parent = dynamic_cast<TdmdParent*>(session.Get()); parent != nullptr && web != nullptr)
            OpenNmvtisInquiry(parent->AgreementService(), *web, mainWindow.Get());
    });
}

// The registration entry screen, whose new deal starts in the "New Transaction" dialog.
QWidget* NewRegistrationEntry(TdmProcess* process, const TFieldCopyLists& copyLists)
{
    if (process == nullptr)
        return nullptr;
    auto* entry = new TfrmRegtEntry(process, copyLists);
    // The dialog reserves the deal's control number itself: the screen's own counter step would only warn that
    // the number moved.
    entry->NewTransactionDialog = [process](TfrmRegtEntry& form) {
        // The screen keeps process as a plain pointer, so it has to be closed before the
        // transaction module goes. The dialog passes the tag code and plate back through the
        // callback, which lets the entry form run its own plate check on them.
        const int result =
            ExecuteNewTransaction(*process, &form, [&form](const QString& tagCode, const QString& plate) {
                form.CheckDEFYPlateOnExit(tagCode, plate);
            });
        // A preload counts as success just like an accepted dialog; every other result, such as a
        // cancel, tells the form that no new deal was started.
        return result == QDialog::Accepted || result == TfrmNewTransaction::mrPreload;
    };
    entry->ControlUsed = {};
    return entry;
}

// The registration and inquiry entry screens, which the lists load their chosen deals into.
void AddEntryScreens(TdmdHub& hub, const THubModules& modules)
{
    hub.SetScreen(QStringLiteral("actShowRegEntry"), [process = modules.process, copyLists = modules.copyLists] {
        return NewRegistrationEntry(process.Get(), copyLists);
    });
    // The loader is stored under the same name as its screen and receives that screen as a plain
    // QWidget, so a form of another type is ignored. An empty selection is passed as nullptr, not
    // as an empty list. Otherwise the pointer refers to the caller's list and is good only for the
    // duration of the call.
    hub.SetEntryLoader(QStringLiteral("actShowRegEntry"), [](QWidget* form, const QStringList& ctrlList) {
        if (auto* entry = dynamic_cast<TfrmRegtEntry*>(form))
            entry->AddControls(ctrlList.isEmpty() ? nullptr : &ctrlList);
    });
    hub.SetScreen(QStringLiteral("actShowInqEntry"), [process = modules.process]() -> QWidget* {
        TdmProcess* module = process.Get();
        return module != nullptr ? new TfrmInquEntry(module) : nullptr;
    });
    hub.SetEntryLoader(QStringLiteral("actShowInqEntry"), [](QWidget* form, const QStringList& ctrlList) {
        if (auto* entry = dynamic_cast<TfrmInquEntry*>(form))
            entry->AddControls(ctrlList.isEmpty() ? nullptr : &ctrlList);
    });
}

// A list screen of the transaction module's deals, which imports through the deal-import module.
template <class List>
std::function<QWidget*()> ListScreen(TdmdHub* hub, const THubModules& modules, bool opensDirectImports)
{
    // All the links are copied into the closure, so nothing refers back to the modules argument.
    // The list is constructed before SetListImport because the import closures hold a reference to
    // it, and each opening builds a new list with its own import.
    return [hub, opensDirectImports, process = modules.process, import = modules.import,
            mainWindow = modules.mainWindow, dictionary = modules.dictionary, app = modules.app]() -> QWidget* {
        TdmProcess* module = process.Get();
        if (module == nullptr)
            return nullptr;
        auto* list = new List(*module, hub);
        SetListImport(*list, process, opensDirectImports, import, mainWindow, dictionary, app);
        return list;
    };
}

// The registration and inquiry lists, which import deals.
void AddListScreens(TdmdHub& hub, const THubModules& modules)
{
    TdmdHub* const self = &hub; // the screens it opens live no longer than it does
    // The flag is opensDirectImports: true lets the registration list open the deals a direct
    // import brought in, false makes the inquiry list discard them.
    hub.SetScreen(QStringLiteral("actShowRegList"), ListScreen<TfrmRegtList>(self, modules, true));
    hub.SetScreen(QStringLiteral("actShowInqList"), ListScreen<TfrmInquList>(self, modules, false));
}

// The reports window and the accounting list, whose posting status prints through the report module.
void AddReportScreens(TdmdHub& hub, const THubModules& modules)
{
    TdmdHub* const self = &hub;
    const TServiceLink<TdmReports>& reports = modules.reports;
    hub.SetScreen(QStringLiteral("actShowReports"),
                  [agreements = modules.agreements, reports, mainWindow = modules.mainWindow]() -> QWidget* {
        TfrmParent* main = mainWindow.Get();
        // The report module and application object are looked up as the window opens and handed
        // over as they are then. If either is absent at that moment, this window is not updated
        // when it appears; the window has to be opened again.
        TReportsWindowEnv env =
            ProgramReportsWindowEnv(reports.Get(), main != nullptr ? main->KyxCore().Application() : nullptr);
        env.agreements = agreements;
        env.getRemoteFile = [](const QString& cmf, const QString& name, const QString& path) {
            return kyx::vantrel().VantrelGetRemoteFile(cmf, name, path);
        };
        return new TfrmReports(std::move(env));
    });
    const TdmDataDictionary* const dictionary = modules.dictionary;
    TCustomKYXApplication* const app = modules.app;
    TWebServiceGateway* const web = modules.webServices;
    hub.SetScreen(QStringLiteral("actShowAccountingList"), [self, reports, dictionary, app, web]() -> QWidget* {
        TAccountingListLinks links;
        links.post = [app, dictionary, web](const QString& date, bool repost, const TAIPostStatusRow& seen,
                                            QWidget* parent) {
            PostAccountingDay(app, dictionary, web, date, repost, seen, parent);
        };
        // Unlike the reports window, this follows the link at every print, so a report module made
        // after the list was opened is still found. Without one it returns false and nothing is
        // displayed.
        links.display = [reports](const QStringList& dates, int acctInterface) {
            TdmReports* module = reports.Get();
            return module != nullptr && DisplayPostingStatus(*module, dates, acctInterface);
        };
        links.help = [self] { self->LaunchHelp(); };
        // The screen takes ownership of its own TdmdAI and of the links, so each opening starts
        // with a new data object that shares nothing with an earlier screen.
        return new TfrmAIAccountingList(
            std::make_unique<TdmdAI>(ProgramAIEnvironment(app, dictionary)), std::move(links));
    });
}

// A maintenance screen over the shared data module; none without it.
template <class Screen> std::function<QWidget*()> NewMaintenanceScreen(TdmDDV* ddv)
{
    // A plain pointer is captured here, not a link: if ddv is nullptr at registration, the screen
    // never opens from this hub, even if the module is made later. Conversely, the module has to
    // outlive the screens, which hold it by reference.
    return [ddv]() -> QWidget* { return ddv != nullptr ? new Screen(*ddv) : nullptr; };
}

// The maintenance screens of the companies and the master data, and the calendar.
void AddMaintenanceScreens(TdmdHub& hub, TdmDDV* ddv, TdmdPIM* calendar, const TFieldCopyLists& copyLists,
                           TWebServiceGateway* webServices)
{
    // The company's Jof link signs on through the web-service gateway.
    hub.SetScreen(QStringLiteral("actShowCompanyMaintenance"), [ddv, webServices]() -> QWidget* {
        if (ddv == nullptr)
            return nullptr;
        auto* screen = new TfrmCompanyMaintenance(*ddv);
        // Set before the screen is returned to the hub, so the gateway is in place by the time the
        // user can reach the company frame. It may be nullptr; the screen is created all the same.
        screen->fraCompany->WebServices = webServices;
        return screen;
    });
    hub.SetScreen(QStringLiteral("actShowOwnerMaintenance"), NewMaintenanceScreen<TfrmOwnerMaintenance>(ddv));
    hub.SetScreen(QStringLiteral("actShowLienMaintenance"), NewMaintenanceScreen<TfrmLienMaintenance>(ddv));
    hub.SetScreen(QStringLiteral("actShowInsuranceMaintenance"), NewMaintenanceScreen<TfrmInsuranceMaintenance>(ddv));
    // Written out instead of using NewMaintenanceScreen because this constructor also needs the
    // copy lists, which the closure keeps as its own copy.
    hub.SetScreen(QStringLiteral("actShowDefaultMaintenance"), [ddv, copyLists]() -> QWidget* {
        return ddv != nullptr ? new TfrmDefaultMaintenance(*ddv, copyLists) : nullptr;
    });
    hub.SetScreen(QStringLiteral("actShowPIM"), [calendar]() -> QWidget* {
        return calendar != nullptr ? new TfrmCalendar(calendar->Model()) : nullptr;
    });
}

// The recovery dialogs, which run only when no other window holds the registration table.
void AddRecovery(TdmdHub& hub, const TServiceLink<TdmProcess>& process, const TMainWindowLink& mainWindow)
{
    TdmdHub* const self = &hub;
    // Whether the workstation recovers inquiries too, as the application object the main window has says.
    const auto recoversInquiries = [mainWindow] {
        TfrmParent* main = mainWindow.Get();
        const TCustomKYXApplication* app = main != nullptr ? main->KyxCore().Application() : nullptr;
        return app != nullptr && app->RecoverInquiry();
    };
    const TRecoverNumberDialog askNumber = [](QWidget* parent) {
        TRecoverControlNumberDialog dialog;
        // In Qt, setParent with the parent alone clears the window flags and would embed the
        // dialog inside the parent widget. Passing the dialog's own flags keeps it a separate
        // window.
        dialog.DialogForm()->setParent(parent, dialog.DialogForm()->windowFlags());
        // Any result but mrOk gives an empty string, which is how the recovery learns that no
        // number was chosen.
        return dialog.Execute() == mrOk ? dialog.ControlNumber : QString();
    };
    // KillAll has to come first and succeed: if it returns false, the recovery does not start. The
    // process link and the inquiry setting are read only after the windows are closed.
    hub.SetCommand(QStringLiteral("actShowTransactionList"), [self, process, askNumber, recoversInquiries] {
        if (self->KillAll())
            RecoverListItems(process.Get(), askNumber, recoversInquiries());
    });
    hub.SetCommand(QStringLiteral("actShowRecover"), [self, process, askNumber, recoversInquiries] {
        if (self->KillAll())
            RecoverItems(process.Get(), nullptr, false, askNumber, recoversInquiries());
    });
}

} // namespace

std::unique_ptr<TDataModule> CreateActionHub(const THubModules& modules)
{
    // Closures stored in the hub keep its address. They stay valid when the unique_ptr is returned
    // and moved, since that hands over ownership without moving the hub itself.
    auto hub = std::make_unique<TdmdHub>(MainWindowHubFrame(modules.mainWindow), modules.session);
    AddAdministration(*hub, modules);
    AddEntryScreens(*hub, modules);
    AddListScreens(*hub, modules);
    AddReportScreens(*hub, modules);
    AddMaintenanceScreens(*hub, modules.ddv, modules.calendar, modules.copyLists, modules.webServices);
    AddRecovery(*hub, modules.process, modules.mainWindow);
    // No command or screen name is registered twice across these groups, so their order does not
    // matter. A new action should keep to that and use a name of its own.
    RegisterDldvActions(*hub, modules.app, modules.process);
    return hub;
}
