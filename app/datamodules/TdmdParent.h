#pragma once
// The session and station module: the log-on against the host (with --demo it first sets up the demo company,
// whose clerk the simulated host knows), and the daily pass in the "Daily Maintenance" window over every company.
#include "admin/AdminEnvironment.h"
#include "admin/gui/uKillAll.h"
#include "admin/session/uLogon.h"
#include "framework/cDataModule.h"
#include "framework/cServices.h"
#include "CompositionRoot.h"

#include <memory>

class TCustomKYXApplication;
class TUserAgreementService;
struct TAgreementParty;
class TWebServiceGateway;

class TdmdParent : public TDataModule, public ISessionAdmin, public IAgreementLists
{
public:
    // app: the application object, whose companies, clerk and settings the log-on, the daily pass and the
    // commands work on (it outlives the module; nullptr: nobody logs on); built: the program's data modules, the
    // dealer integration among them (made after this one); mainWindow: the window the log-on, the daily pass and
    // the other boxes open over, and whose child windows KillAll closes; webServices: the web-service gateway,
    // whose credential cache each log-on resets and whose VIN decoding each session's VIN decoder facade uses
    // (it outlives the module; nullptr: none, and VINs decode locally).
    explicit TdmdParent(bool demo, TCustomKYXApplication* app, TBuiltModule built = {}, TMainWindowLink mainWindow = {},
                        TWebServiceGateway* webServices = nullptr, QObject* parent = nullptr);
    ~TdmdParent() override;

    bool login(bool allowCancel) override;
    // The company database follows the current company; its tables are checked the first time it is current.
    void resetCompanyDbPath() override;
    bool overnight() override;
    bool isDoingOvernight() const override { return m_doingOvernight; }
    bool killAll(QWidget* except = nullptr) override;
    bool showOptions() override;
    std::optional<QString> terminalId() override;
    void displayTextFile(TLogType logType, bool allowClear) override;
    // The backup archives of the current company and the members of the chosen one (no menu reaches it).
    void DisplayBackupFile();
    // Gives the rows of a company table whose id repeats an earlier row's the next ids from nextId (no menu
    // reaches it).
    bool RebuildTableID(const QString& table, qint64 nextId);

    // The user-agreement service (its address in "UAWS.ini" beside the program) and its acceptance lists.
    const TUserAgreementService& AgreementService() const { return *m_agreements; }
    // The web-service gateway handed to the module (nullptr: none).
    TWebServiceGateway* WebServices() const { return m_webServices; }
    std::optional<QList<TAgreementAcceptance>> confidAgreementList(const TAgreementListQuery& query,
                                                                  QString* message = nullptr) override;
    std::optional<QList<TAgreementAcceptance>> nmvtisAgreementList(const TAgreementListQuery& query,
                                                                  QString* message = nullptr) override;

    // Windows KillAll never closes (exclusive work registers its own window for its duration).
    TTabooForms& TabooForms() { return m_taboo; }
    // What backup, restore and table repair close and reopen of the running program: the windows through this
    // module, the datasets and databases, the dictionary's checks (made before this module, released after it),
    // the current company and the logs.
    const TAdminEnvironment& AdminEnvironment() const { return m_adminEnvironment; }

private:
    TLogonWorkstation Workstation();
    TLogonUi LogonUi(TCustomKYXApplication* app);
    void PrepareDemo(TCustomKYXApplication& app);
    // The service of a module the root built (made before or after this one); nullptr when it is not there.
    template <class Service> Service* Built(const char* module) const
    {
        return m_built ? dynamic_cast<Service*>(m_built(QLatin1String(module))) : nullptr;
    }
    void CheckAgreement(TStationType station);
    void AcceptAgreement(const TUserAgreementService& service, const TAgreementParty& party);

    bool m_demo;
    TCustomKYXApplication* m_app;
    TBuiltModule m_built;
    TMainWindowLink m_mainWindow;
    TWebServiceGateway* m_webServices;
    std::unique_ptr<TLogonSession> m_session;
    bool m_doingOvernight = false;
    TTabooForms m_taboo;
    std::unique_ptr<TUserAgreementService> m_agreements;
    TAdminEnvironment m_adminEnvironment;
};
