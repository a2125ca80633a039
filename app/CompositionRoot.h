#pragma once
// The one place the program is put together. The engine declares what it needs from the windows, the reports,
// the administration and the dealer integration as small interfaces; here each gets its implementation, in the
// order the program starts, and loses it again, in reverse, before the implementation goes. No data module,
// screen or dialog registers itself.
//
// TProgramWideServices binds what lives as long as the process (the widgets behind the dialog service, the
// report preview, the report of a worker's exception, the busy indicator of host exchanges). TCompositionRoot
// builds one run's graph: the web-service gateway, the data modules in their start-up order with the services each
// implements, the validation layer over the shared data module, then the main window with the host library's
// dialogs.
#include "framework/cDataModule.h"
#include "framework/cServices.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TCustomKYXApplication;
class TfrmParent;
class TExchangeBusyIndicator;
class TWebServiceGateway;

class TProgramWideServices
{
public:
    // Binds the widget implementations for the life of this object; once per process, before the program starts.
    TProgramWideServices();
    ~TProgramWideServices();
    TProgramWideServices(const TProgramWideServices&) = delete;
    TProgramWideServices& operator=(const TProgramWideServices&) = delete;

private:
    std::unique_ptr<TExchangeBusyIndicator> m_busyIndicator;
};

// The program's ten data modules, in the order they are created (and, reversed, released).
const QStringList& DataModuleOrder();

// A data module the root has built in this run, by name; nullptr when it is not (or no longer) there. Valid while
// the root lives, which outlives every module it built.
using TBuiltModule = std::function<TDataModule*(const QString& name)>;
// The main window, which the root attaches once every data module is made: nullptr before that and after it went.
using TMainWindowLink = TServiceLink<TfrmParent>;
// Makes the data module of that name, handing it what it needs of the application object (nullptr: none), the
// modules built, the main window it opens its windows over and the web-service gateway (nullptr: none; it outlives
// the module). nullptr when it cannot be made.
using TDataModuleFactory = std::function<std::unique_ptr<TDataModule>(
    const QString& name, TCustomKYXApplication* app, const TBuiltModule& built, const TMainWindowLink& mainWindow,
    TWebServiceGateway* webServices)>;
// Makes the web-service gateway of a run (the program's: MakeProgramWebServiceGateway).
using TWebServicesMaker = std::function<std::unique_ptr<TWebServiceGateway>()>;
// Told each step of building and releasing ("create dmDDV", "release dmdAI").
using TBuildStep = std::function<void(const QString& step)>;

class TCompositionRoot
{
public:
    // makeWebServices: the gateway's maker (none: the modules are handed no gateway).
    explicit TCompositionRoot(TDataModuleFactory create, TBuildStep step = {}, TWebServicesMaker makeWebServices = {});
    // Releases what is still built, in reverse order.
    ~TCompositionRoot();
    TCompositionRoot(const TCompositionRoot&) = delete;
    TCompositionRoot& operator=(const TCompositionRoot&) = delete;

    // Runs the program's service steps in order: first the web-service gateway is built (once; it lives as long
    // as the root), then each module's dialogs and services are bound before it is made, and the factory hands it
    // the application object (app, which outlives the modules; nullptr: none), the modules built so far (and a
    // look-up of those built later) and the gateway. Then the validation layer is wired to the shared data module.
    // The name of the module that could not be made; empty when all were.
    QString CreateDataModules(TCustomKYXApplication* app);
    // Child screens open in the main window's area; the host library's dialogs open over it (a setup they accept
    // is kept in the main window's application object), and a second start brings it forward.
    void AttachMainWindow(TfrmParent& main);
    // Before the main window goes: no window is customized by an engine whose data module is about to go.
    void DetachMainWindow();
    // Destroys one module (the report module after a refused log-on); unknown names do nothing.
    void ReleaseDataModule(const QString& name);
    // Destroys every module, the last made first.
    void ReleaseDataModules();

    // The built module of that name, or nullptr.
    TDataModule* DataModule(const QString& name) const;
    // The names of the built modules, in the order they were made.
    QStringList DataModuleNames() const;
    // The main window while it is attached; the link outlives the root (and then finds none).
    TMainWindowLink MainWindow() const;
    // The web-service gateway built by CreateDataModules (nullptr before, or without a maker); it lives as long as
    // the root, which outlives every module and window it is handed to.
    TWebServiceGateway* WebServices() const { return m_webServices.get(); }

private:
    void Release(std::vector<std::unique_ptr<TDataModule>>::iterator it);
    void Step(const QString& step) const;
    void CreateWebServices();

    TDataModuleFactory m_create;
    TBuildStep m_step;
    TWebServicesMaker m_makeWebServices;
    // Declared before the modules: it goes after them.
    std::unique_ptr<TWebServiceGateway> m_webServices;
    // Shared with the links handed out, which the host library keeps for the life of the process.
    std::shared_ptr<QPointer<TfrmParent>> m_mainWindow = std::make_shared<QPointer<TfrmParent>>();
    std::vector<std::unique_ptr<TDataModule>> m_modules;
};
