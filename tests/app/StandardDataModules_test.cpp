// The program's data modules are handed the services of the modules made before them: the action hub's reports
// window asks the agreement lists of the session module it was given, and says so when it was given none.
#include "../processing/webservice/WebFakes.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "admin/calendar/CalendarFixture.h"
#include "Lib/encryption/CDVEncBase.h"
#include "datamodules/StandardDataModules.h"
#include "datamodules/TdmdPIM.h"
#include "datamodules/TdmdParent.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cServices.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/webservice/upmAuthenticationWS.h"
#include "reports/udmReports.h"
#include "screens/udmdHub.h"
#include "support/CompanyFixture.h"

#include <QAction>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

namespace
{

class AgreementSession : public TDataModule, public IAgreementLists
{
public:
    AgreementSession() : TDataModule(QStringLiteral("dmdParent")) {}
    std::optional<QList<TAgreementAcceptance>> confidAgreementList(const TAgreementListQuery&, QString*) override
    {
        return QList<TAgreementAcceptance>{};
    }
    std::optional<QList<TAgreementAcceptance>> nmvtisAgreementList(const TAgreementListQuery& query, QString*) override
    {
        asked << query.contractRev;
        return QList<TAgreementAcceptance>{};
    }
    QStringList asked;
};

class FakeSession : public TDataModule, public ISessionAdmin
{
public:
    FakeSession() : TDataModule(QStringLiteral("dmdParent")) {}
    bool login(bool) override { return true; }
    void resetCompanyDbPath() override {}
    bool overnight() override { return true; }
    bool isDoingOvernight() const override { return false; }
    bool killAll(QWidget*) override { return true; }
    bool showOptions() override { return false; }
    std::optional<QString> terminalId() override { return terminal; }
    void displayTextFile(TLogType type, bool allowClear) override { shown << qMakePair(type, allowClear); }

    std::optional<QString> terminal = QStringLiteral("T0001");
    QList<QPair<TLogType, bool>> shown;
};

class FakeReports : public TDataModule, public IReportService
{
public:
    FakeReports() : TDataModule(QStringLiteral("dmReports")) {}
    void setReportSource(TReportSource) override {}
    TReportReturnStatus executeReport(TReportType, const QStringList&, const QStringList*, TReportDestination, int,
                                      int, int, QWidget*) override
    {
        return rsNone;
    }
    TDealerInfo dealerInfo() const override { return {}; }
};

// The modules of a run as the root's look-up finds them; a test adds and takes them away.
struct Modules {
    std::map<QString, TDataModule*> built;
    TBuiltModule LookUp()
    {
        return [this](const QString& name) -> TDataModule* {
            const auto it = built.find(name);
            return it != built.end() ? it->second : nullptr;
        };
    }
};

} // namespace

// The processing module prints through the report module, which is made after it and goes before it after a
// refused log-on, and stores the terminal id the session module's station table holds.
TEST(StandardDataModulesTest, TheProcessingModuleFindsTheReportsAndTheSessionOfTheRun)
{
    FakeSession session;
    FakeReports reports;
    Modules modules;
    modules.built[QStringLiteral("dmdParent")] = &session;
    const std::unique_ptr<TDataModule> module =
        CreateStandardDataModule(QStringLiteral("dmProcess"), false, nullptr, modules.LookUp());
    auto* process = dynamic_cast<TdmProcess*>(module.get());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->Reports.Get(), nullptr) << "the report module is not made yet";
    modules.built[QStringLiteral("dmReports")] = &reports;
    EXPECT_EQ(process->Reports.Get(), &reports);
    ASSERT_TRUE(bool(process->TerminalId));
    EXPECT_EQ(process->TerminalId(), QStringLiteral("T0001"));
    session.terminal = std::nullopt;
    EXPECT_EQ(process->TerminalId(), QString());
    modules.built.clear();
    EXPECT_EQ(process->Reports.Get(), nullptr) << "the report module went";
    EXPECT_EQ(process->TerminalId(), QString());
}

// The transaction module sends through the host link, which is made after it and goes before it; without one it
// sends nothing.
TEST(StandardDataModulesTest, TheTransactionModuleSendsThroughTheHostLinkOfTheRun)
{
    Modules modules;
    const std::unique_ptr<TDataModule> module =
        CreateStandardDataModule(QStringLiteral("dmProcess"), false, nullptr, modules.LookUp());
    auto* process = dynamic_cast<TdmProcess*>(module.get());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->Host.Get(), nullptr) << "the host link is not made yet";
    kyx::Vantrel library;
    TdmHost host(&library);
    modules.built[QStringLiteral("dmHost")] = &host;
    EXPECT_EQ(process->Host.Get(), &host);
    modules.built.clear();
    EXPECT_EQ(process->Host.Get(), nullptr) << "the host link went";
}

// The transaction module and the host link read the company, the clerk, the host's address and the printing
// settings from the program's application object: each is handed it as it is made.
class StandardDataModulesAppTest : public kyxtest::ProgramFolderTest
{
};

TEST_F(StandardDataModulesAppTest, TheTransactionModuleAndTheHostLinkAreHandedTheApplicationObject)
{
    TCustomKYXApplication app;
    ASSERT_EQ(StartDeclining(app), TCustomKYXApplication::TStartResult::Started);
    const std::unique_ptr<TDataModule> process = CreateStandardDataModule(QStringLiteral("dmProcess"), false, &app);
    ASSERT_NE(dynamic_cast<TdmProcess*>(process.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TdmProcess*>(process.get())->Application(), &app);
    const std::unique_ptr<TDataModule> host = CreateStandardDataModule(QStringLiteral("dmHost"), false, &app);
    ASSERT_NE(dynamic_cast<TdmHost*>(host.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TdmHost*>(host.get())->Application(), &app);
}

// The deal import numbers its deals through the transaction module made before it, and through none without it.
TEST(StandardDataModulesTest, TheDealImportNumbersThroughTheTransactionModuleMadeBeforeIt)
{
    FakeSession session;
    Modules modules;
    modules.built[QStringLiteral("dmdParent")] = &session;
    const std::unique_ptr<TDataModule> process =
        CreateStandardDataModule(QStringLiteral("dmProcess"), false, nullptr, modules.LookUp());
    ASSERT_NE(dynamic_cast<TdmProcess*>(process.get()), nullptr);
    for (TDataModule* made : {process.get(), static_cast<TDataModule*>(nullptr)}) {
        SCOPED_TRACE(made != nullptr ? "transaction module made" : "no transaction module");
        modules.built[QStringLiteral("dmProcess")] = made;
        const std::unique_ptr<TDataModule> module =
            CreateStandardDataModule(QStringLiteral("dmdImport"), false, nullptr, modules.LookUp());
        auto* import = dynamic_cast<TdmdImport*>(module.get());
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(import->NumberSource(), dynamic_cast<TdmdXoqProcess*>(made));
    }
}

// The modules that store or print the enciphered owner columns read and write them through the field encryptor
// of the dictionary made before them; without a dictionary they have none (and a registration is not stored).
TEST(StandardDataModulesTest, TheOwnerColumnsGoThroughTheEncryptorOfTheDictionaryMadeBeforeThem)
{
    TCDVEncBase encryptor;
    kyx::db::Session databases;
    TdmDataDictionary dictionary(&databases, TDDFolders{});
    dictionary.cebDMD = &encryptor;
    FakeSession session;
    using TEncryptorOf = TCDVEncBase* (*)(TDataModule&);
    const struct {
        const char* module;
        TEncryptorOf encryptorOf;
    } cases[] = {
        {"dmProcess", [](TDataModule& m) { return dynamic_cast<TdmProcess&>(m).tblRegT->EncBase(); }},
        {"dmdImport", [](TDataModule& m) { return dynamic_cast<TdmdImport&>(m).tblRegt->EncBase(); }},
        {"dmReports", [](TDataModule& m) { return const_cast<TCDVEncBase*>(dynamic_cast<TdmReports&>(m).Cipher()); }},
    };
    for (const bool made : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.module) + (made ? ", dictionary" : ", none"));
            Modules modules;
            modules.built[QStringLiteral("dmdParent")] = &session;
            if (made)
                modules.built[QStringLiteral("dmDataDictionary")] = &dictionary;
            const std::unique_ptr<TDataModule> module =
                CreateStandardDataModule(QLatin1String(c.module), false, nullptr, modules.LookUp());
            ASSERT_NE(module, nullptr);
            EXPECT_EQ(c.encryptorOf(*module), made ? &encryptor : nullptr);
        }
    }
}

// The hub's log actions show the logs through the session module it was handed.
TEST(StandardDataModulesTest, TheHubShowsTheLogsThroughTheSessionModule)
{
    FakeSession session;
    Modules modules;
    modules.built[QStringLiteral("dmdParent")] = &session;
    const std::unique_ptr<TDataModule> module =
        CreateStandardDataModule(QStringLiteral("dmdHub"), false, nullptr, modules.LookUp());
    auto* hub = dynamic_cast<TdmdXOQHub*>(module.get());
    ASSERT_NE(hub, nullptr);
    hub->makeCall(QStringLiteral("actShowErrorLog"));
    hub->makeCall(QStringLiteral("actShowDailyLog"));
    EXPECT_EQ(session.shown, (QList<QPair<TLogType, bool>>{{ltError, true}, {ltDaily, true}}));
    modules.built.clear(); // the session module went: nothing to show them with, and nothing breaks
    hub->makeCall(QStringLiteral("actShowErrorLog"));
    EXPECT_EQ(session.shown.size(), 2);
}

TEST(StandardDataModulesTest, TheHubsReportsWindowAsksTheAgreementListsOfTheSessionModule)
{
    const struct {
        const char* built; // the module the lookup finds, if any
        bool asked;
    } cases[] = {{"dmdParent", true}, {"dmdPIM", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.built ? c.built : "no lookup");
        AgreementSession session;
        TBuiltModule built;
        if (c.built != nullptr)
            built = [&session, &c](const QString& name) -> TDataModule* {
                return name == QLatin1String(c.built) ? &session : nullptr;
            };
        const std::unique_ptr<TDataModule> module =
            CreateStandardDataModule(QStringLiteral("dmdHub"), false, nullptr, built);
        auto* hub = dynamic_cast<TdmdXOQHub*>(module.get());
        ASSERT_NE(hub, nullptr);
        const std::unique_ptr<QWidget> form(hub->OpenScreen(QStringLiteral("actShowReports")));
        ASSERT_NE(form, nullptr);
        auto* action = form->findChild<QAction*>(QStringLiteral("actNMVTISAgreement"));
        ASSERT_NE(action, nullptr);
        TDialogService::Instance().Reset();
        if (!c.asked)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The agreement service is not available."));
        action->trigger();
        EXPECT_EQ(session.asked, c.asked ? QStringList{QStringLiteral("3.0")} : QStringList{});
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    }
}

// The calendar's reminders watch the clerk the program's application object has signed on, and follow a change of
// clerk at the next session message; a calendar made without the object watches nobody.
class StandardModulesOverAppTest : public kyxtest::ProgramFolderTest
{
};

TEST_F(StandardModulesOverAppTest, TheRemindersFollowTheClerkOfTheApplicationObject)
{
    TCustomKYXApplication app;
    ASSERT_EQ(StartDeclining(app), TCustomKYXApplication::TStartResult::Started);
    app.SetUserId(QStringLiteral("CLERK7"));
    const std::unique_ptr<TDataModule> module = CreateStandardDataModule(QStringLiteral("dmdPIM"), false, &app);
    auto* calendar = dynamic_cast<TdmdPIM*>(module.get());
    ASSERT_NE(calendar, nullptr);
    calendar->InitializeAlarm();
    EXPECT_EQ(calendar->ReminderUser(), QStringLiteral("CLERK7"));
    EXPECT_TRUE(calendar->Alarm().Timer().isActive());
    app.SetUserId(QStringLiteral("CLERK8"));
    calendar->onSessionChanged();
    EXPECT_EQ(calendar->ReminderUser(), QStringLiteral("CLERK8"));

    const std::unique_ptr<TDataModule> without = CreateStandardDataModule(QStringLiteral("dmdPIM"), false, nullptr);
    auto* alone = dynamic_cast<TdmdPIM*>(without.get());
    ASSERT_NE(alone, nullptr);
    alone->InitializeAlarm();
    EXPECT_EQ(alone->ReminderUser(), QString());
    EXPECT_FALSE(alone->Alarm().Timer().isActive());
}

// The modules that keep rows in the program's databases are handed, by their makers, the databases the
// application object opened: the calendar stores its appointments there, the deal import and the reports bind
// their tables to them.
TEST_F(StandardModulesOverAppTest, TheModulesWorkOnTheDatabasesTheApplicationObjectOpened)
{
    TCustomKYXApplication app;
    ASSERT_EQ(StartDeclining(app), TCustomKYXApplication::TStartResult::Started);
    kyx::db::Session* databases = app.DatabaseSession();
    ASSERT_NE(databases, nullptr);
    using TDatasetOf = kyx::db::Dataset& (*)(TDataModule&);
    const struct {
        const char* module;
        TDatasetOf datasetOf;
    } cases[] = {
        {"dmdImport", [](TDataModule& m) -> kyx::db::Dataset& { return *dynamic_cast<TdmdImport&>(m).tblRegt; }},
        {"dmdImport", [](TDataModule& m) -> kyx::db::Dataset& { return *dynamic_cast<TdmdImport&>(m).tblRegtImport; }},
        {"dmReports", [](TDataModule& m) -> kyx::db::Dataset& { return dynamic_cast<TdmReports&>(m).Query(); }},
        {"dmReports", [](TDataModule& m) -> kyx::db::Dataset& { return dynamic_cast<TdmReports&>(m).qryLookup(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const std::unique_ptr<TDataModule> module = CreateStandardDataModule(QLatin1String(c.module), false, &app);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(&c.datasetOf(*module).GetSession(), databases);
    }

    caltest::createAppointmentTables(*databases);
    app.SetUserId(QStringLiteral("CLERK7"));
    const std::unique_ptr<TDataModule> module = CreateStandardDataModule(QStringLiteral("dmdPIM"), false, &app);
    auto* calendar = dynamic_cast<TdmdPIM*>(module.get());
    ASSERT_NE(calendar, nullptr);
    calendar->InitializeAlarm();
    const QDateTime start = QDateTime(QDate(2031, 6, 17), QTime(10, 0));
    const pim::TAppt appt =
        calendar->Model().CreateAppt(QStringLiteral("CALL DEALER"), start, start.addSecs(3600), 15, true, true);
    EXPECT_EQ(databases
                  ->SelectValue(QStringLiteral("select UserId from Appointment where KeyId = ?"), {appt.KeyId},
                                kyx::db::Session::dbData)
                  .toString(),
              QStringLiteral("CLERK7"));
}

// Backup, restore and table repair close the windows through the session module and the data through what the
// program has; the dictionary's check is there only with a dictionary.
TEST_F(StandardModulesOverAppTest, TheSessionModuleMakesTheEnvironmentOfExclusiveWork)
{
    const std::unique_ptr<TDataModule> module = CreateStandardDataModule(QStringLiteral("dmdParent"), false, nullptr);
    const auto* session = dynamic_cast<const TdmdParent*>(module.get());
    ASSERT_NE(session, nullptr);
    const TAdminEnvironment& env = session->AdminEnvironment();
    for (const bool bound : {bool(env.KillAll), bool(env.CloseData), bool(env.ReopenData), bool(env.CloseTables),
                             bool(env.ReopenTables), bool(env.ReloadCompany), bool(env.Log)})
        EXPECT_TRUE(bound);
    EXPECT_FALSE(bool(env.CheckDictionary));
    EXPECT_TRUE(env.KillAll()); // no window open
}

// The makers hand the web-service gateway of the run to each module that calls a web service (the log-on's
// credentials and VIN decoding, the screens over the transaction module, the direct deal import); without one they
// hand none.
TEST_F(StandardModulesOverAppTest, TheModulesThatCallTheWebServicesAreHandedTheGatewayOfTheRun)
{
    wstest::FakeCredentials credentials;
    wstest::ScriptedWeb web;
    TWebServiceGateway gateway(web, credentials);
    const struct {
        const char* module;
        std::function<TWebServiceGateway*(TDataModule&)> handed;
    } cases[] = {
        {"dmdParent", [](TDataModule& m) { return dynamic_cast<TdmdParent&>(m).WebServices(); }},
        {"dmProcess", [](TDataModule& m) { return dynamic_cast<TdmProcess&>(m).WebServices; }},
        {"dmdImport", [](TDataModule& m) { return dynamic_cast<TdmdImport&>(m).WebServices; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        Modules modules;
        const std::unique_ptr<TDataModule> module =
            CreateStandardDataModule(QLatin1String(c.module), false, nullptr, modules.LookUp(), {}, &gateway);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(c.handed(*module), &gateway);
        const std::unique_ptr<TDataModule> without =
            CreateStandardDataModule(QLatin1String(c.module), false, nullptr, modules.LookUp());
        ASSERT_NE(without, nullptr);
        EXPECT_EQ(c.handed(*without), nullptr);
    }
}
