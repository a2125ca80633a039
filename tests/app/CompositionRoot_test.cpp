// The composition root builds the program's graph with stand-in modules: each module is handed a look-up of the
// modules built, which finds a service as soon as its module exists and no longer once it is going, so no module
// ever reaches a service that is not there.
#include "CompositionRoot.h"
#include "MainWindow.h"
#include "datamodules/StandardDataModules.h"
#include "framework/cServices.h"
#include "../processing/webservice/WebFakes.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "processing/records/udmProcess.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <gtest/gtest.h>

namespace
{

// What a look-up of the built modules found at one moment, one letter per service: S session, H hub, R reports;
// '-' where it found none.
QString Found(const TBuiltModule& built)
{
    const auto find = [&built](const char* name) { return built ? built(QLatin1String(name)) : nullptr; };
    return QString() + (dynamic_cast<ISessionAdmin*>(find("dmdParent")) ? u'S' : u'-') +
           (dynamic_cast<IActionHub*>(find("dmdHub")) ? u'H' : u'-') +
           (dynamic_cast<IReportService*>(find("dmReports")) ? u'R' : u'-');
}

// A module that notes what the look-up it was handed found when it was made and when it went.
class NotingModule : public TDataModule
{
public:
    NotingModule(const QString& name, QStringList& log, TBuiltModule built)
        : TDataModule(name), m_log(log), m_built(std::move(built))
    {
        m_log << QStringLiteral("made %1 %2").arg(name, Found(m_built));
    }
    ~NotingModule() override { m_log << QStringLiteral("gone %1 %2").arg(Name(), Found(m_built)); }

private:
    QStringList& m_log;
    TBuiltModule m_built;
};

class FakeSession : public NotingModule, public ISessionAdmin
{
public:
    FakeSession(const QString& name, QStringList& log, TBuiltModule built, TWebServiceGateway* webServices)
        : NotingModule(name, log, std::move(built)), WebServices(webServices)
    {
    }
    bool login(bool) override { return true; }
    void resetCompanyDbPath() override {}
    bool overnight() override { return true; }
    bool isDoingOvernight() const override { return false; }
    bool killAll(QWidget*) override { return true; }
    bool showOptions() override { return false; }
    std::optional<QString> terminalId() override { return std::nullopt; }
    void displayTextFile(TLogType, bool) override {}

    TWebServiceGateway* WebServices;
};

class FakeHub : public NotingModule, public IActionHub
{
public:
    using NotingModule::NotingModule;
    void makeCall(const QString&) override {}
    void callback(QObject*) override {}
    void onSessionChanged() override {}
    void fixDataModules() override {}
};

class FakeReports : public NotingModule, public IReportService
{
public:
    using NotingModule::NotingModule;
    void setReportSource(TReportSource) override {}
    TReportReturnStatus executeReport(TReportType, const QStringList&, const QStringList*, TReportDestination, int,
                                      int, int, QWidget*) override
    {
        return rsNone;
    }
    TDealerInfo dealerInfo() const override { return {}; }
};

class CompositionRootTest : public ::testing::Test
{
protected:
    QStringList log;
    QStringList steps;
    QString missing; // the module the factory cannot make
    wstest::FakeCredentials credentials;
    wstest::ScriptedWeb web;
    QList<TWebServiceGateway*> gateways; // those the root made, in order

    TWebServicesMaker Gateways()
    {
        return [this] {
            auto gateway = std::make_unique<TWebServiceGateway>(web, credentials);
            gateways << gateway.get();
            return gateway;
        };
    }

    TCompositionRoot Root()
    {
        return TCompositionRoot(
            [this](const QString& name, TCustomKYXApplication*, const TBuiltModule& built, const TMainWindowLink&,
                   TWebServiceGateway* webServices) -> std::unique_ptr<TDataModule> {
                if (name == missing)
                    return nullptr;
                if (name == QLatin1String("dmdParent"))
                    return std::make_unique<FakeSession>(name, log, built, webServices);
                if (name == QLatin1String("dmdHub"))
                    return std::make_unique<FakeHub>(name, log, built);
                if (name == QLatin1String("dmReports"))
                    return std::make_unique<FakeReports>(name, log, built);
                return std::make_unique<NotingModule>(name, log, built);
            },
            [this](const QString& step) { steps << step; }, Gateways());
    }

    static TBuiltModule RootLookUp(const TCompositionRoot& root)
    {
        return [&root](const QString& name) { return root.DataModule(name); };
    }

    QStringList Prefixed(const QString& prefix) const
    {
        QStringList out;
        for (const QString& line : log)
            if (line.startsWith(prefix))
                out << line.mid(prefix.size());
        return out;
    }
};

} // namespace

// Each module finds the services of the modules made before it and none of those made after; at the end each
// module's own service is gone before the module goes.
TEST_F(CompositionRootTest, BuildsTheWholeGraphInOrderAndTakesItDownInReverse)
{
    {
        TCompositionRoot root = Root();
        ASSERT_EQ(root.CreateDataModules(nullptr), QString());
        EXPECT_EQ(root.DataModuleNames(), DataModuleOrder());
        EXPECT_EQ(Found(RootLookUp(root)), "SHR");
    }
    const QStringList made = {"dmDataDictionary ---", "dmDDV ---",    "dmdParent ---", "dmdPIM S--",
                              "dmProcess S--",        "dmHost S--",   "dmdHub S--",    "dmReports SH-",
                              "dmdImport SHR",        "dmdAI SHR"};
    EXPECT_EQ(Prefixed("made "), made);
    const QStringList gone = {"dmdAI SHR",     "dmdImport SHR", "dmReports SH-", "dmdHub S--",
                              "dmHost S--",    "dmProcess S--", "dmdPIM S--",    "dmdParent ---",
                              "dmDDV ---",     "dmDataDictionary ---"};
    EXPECT_EQ(Prefixed("gone "), gone);
    EXPECT_EQ(steps.mid(0, 2), (QStringList{"create webServices", "create dmDataDictionary"}));
    EXPECT_EQ(steps.last(), "release dmDataDictionary");
}

// The main window a module is handed is there only while the root has it attached, and none once it went without
// a detach; the link, which the host library keeps for the life of the process, outlives the root.
TEST_F(CompositionRootTest, ModulesFindTheMainWindowOnlyWhileItIsAttached)
{
    TMainWindowLink handed;
    {
        TCompositionRoot root([this, &handed](const QString& name, TCustomKYXApplication*, const TBuiltModule&,
                                              const TMainWindowLink& main, TWebServiceGateway*) {
            handed = main;
            return std::make_unique<NotingModule>(name, log, TBuiltModule());
        });
        ASSERT_EQ(root.CreateDataModules(nullptr), QString());
        EXPECT_EQ(handed.Get(), nullptr);
        {
            TfrmParent window(QStringLiteral("T"));
            root.AttachMainWindow(window);
            EXPECT_EQ(handed.Get(), &window);
            root.DetachMainWindow();
            EXPECT_EQ(handed.Get(), nullptr);
            root.AttachMainWindow(window);
            EXPECT_EQ(root.MainWindow().Get(), &window);
        }
        EXPECT_EQ(handed.Get(), nullptr);
        root.DetachMainWindow();
    }
    EXPECT_EQ(handed.Get(), nullptr);
}

// A module that cannot be made stops the build there; what was built is released in reverse.
TEST_F(CompositionRootTest, AModuleThatCannotBeMadeStopsTheBuild)
{
    const struct {
        const char* missing;
        qsizetype built;
    } cases[] = {{"dmDataDictionary", 0}, {"dmdPIM", 3}, {"dmReports", 7}, {"dmdAI", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        log.clear();
        missing = QString::fromLatin1(c.missing);
        {
            TCompositionRoot root = Root();
            EXPECT_EQ(root.CreateDataModules(nullptr), missing);
            EXPECT_EQ(root.DataModuleNames(), DataModuleOrder().mid(0, c.built));
            EXPECT_EQ(root.DataModule(missing), nullptr);
        }
        EXPECT_EQ(Prefixed("gone ").size(), c.built);
    }
}

// The report module goes alone after a refused log-on: only its service is no longer found, and the rest follow
// later without it.
TEST_F(CompositionRootTest, ReleasingOneModuleReleasesOnlyItsService)
{
    TCompositionRoot root = Root();
    ASSERT_EQ(root.CreateDataModules(nullptr), QString());
    root.ReleaseDataModule("dmReports");
    EXPECT_EQ(Found(RootLookUp(root)), "SH-");
    EXPECT_EQ(Prefixed("gone "), QStringList{"dmReports SH-"});
    root.ReleaseDataModule("dmReports"); // no longer built: nothing happens
    root.ReleaseDataModule("dmUnknown");
    EXPECT_EQ(Prefixed("gone ").size(), 1);
    root.ReleaseDataModules();
    EXPECT_EQ(Found(RootLookUp(root)), "---");
    EXPECT_EQ(Prefixed("gone ").size(), 10);
    EXPECT_TRUE(root.DataModuleNames().isEmpty());
}

// The root makes one web-service gateway before the modules and hands it to the session module, which makes each
// log-on a VIN decoder facade over it; the gateway stays while the root lives, whatever module goes, and a root
// without a maker hands none.
TEST_F(CompositionRootTest, TheSessionModuleIsHandedTheGatewayTheRootMade)
{
    {
        TCompositionRoot root = Root();
        EXPECT_EQ(root.WebServices(), nullptr);
        ASSERT_EQ(root.CreateDataModules(nullptr), QString());
        ASSERT_EQ(gateways.size(), 1);
        EXPECT_EQ(root.WebServices(), gateways.first());
        auto* session = dynamic_cast<FakeSession*>(root.DataModule(QStringLiteral("dmdParent")));
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->WebServices, gateways.first());
        root.ReleaseDataModules();
        EXPECT_EQ(root.WebServices(), gateways.first());
        ASSERT_EQ(root.CreateDataModules(nullptr), QString());
        EXPECT_EQ(gateways.size(), 1) << "a second build makes no second gateway";
    }
    TCompositionRoot bare(
        [this](const QString& name, TCustomKYXApplication*, const TBuiltModule& built, const TMainWindowLink&,
               TWebServiceGateway* webServices) -> std::unique_ptr<TDataModule> {
            if (name == QLatin1String("dmdParent"))
                return std::make_unique<FakeSession>(name, log, built, webServices);
            return std::make_unique<NotingModule>(name, log, built);
        });
    ASSERT_EQ(bare.CreateDataModules(nullptr), QString());
    EXPECT_EQ(bare.WebServices(), nullptr);
    EXPECT_EQ(dynamic_cast<FakeSession*>(bare.DataModule(QStringLiteral("dmdParent")))->WebServices, nullptr);
}

// Without its windows the deal import would pick no files, offer no deals and show no progress: the root hands
// them to the module as it is made.
TEST_F(CompositionRootTest, TheDealImportIsHandedTheWindowsItShowsTheClerk)
{
    kyx::db::Session session;
    TCompositionRoot root(
        [&](const QString& name, TCustomKYXApplication*, const TBuiltModule& built, const TMainWindowLink&,
            TWebServiceGateway*) -> std::unique_ptr<TDataModule> {
            if (name == QLatin1String("dmdImport"))
                return std::make_unique<TdmdImport>(nullptr, &session);
            return std::make_unique<NotingModule>(name, log, built);
        },
        {});
    ASSERT_EQ(root.CreateDataModules(nullptr), QString());
    auto* import = dynamic_cast<TdmdImport*>(root.DataModule(QStringLiteral("dmdImport")));
    ASSERT_NE(import, nullptr);
    EXPECT_NE(import->Ui(), nullptr);
    EXPECT_NE(import->StagedUi(), nullptr);
    const TImportProgress& validation = import->ValidationProgress;
    EXPECT_TRUE(validation.Show && validation.Position && validation.Hide);
}

// Without its windows the transaction module would ask no back-out, confirm no inventory and show no progress:
// the root hands them to the module as it is made, and leaves its error log as the maker set it.
TEST_F(CompositionRootTest, TransactionProcessingIsHandedTheWindowsItShowsTheClerk)
{
    kyx::db::Session session;
    bool logged = false;
    TCompositionRoot root(
        [&](const QString& name, TCustomKYXApplication*, const TBuiltModule& built, const TMainWindowLink&,
            TWebServiceGateway*) -> std::unique_ptr<TDataModule> {
            if (name != QLatin1String("dmProcess"))
                return std::make_unique<NotingModule>(name, log, built);
            auto process = std::make_unique<TdmProcess>(&session);
            process->Windows.RecoveryLog = [&logged](const QString&, const QString&) { logged = true; };
            return process;
        },
        {});
    ASSERT_EQ(root.CreateDataModules(nullptr), QString());
    auto* process = dynamic_cast<TdmProcess*>(root.DataModule(QStringLiteral("dmProcess")));
    ASSERT_NE(process, nullptr);
    const TProcessWindows& windows = process->Windows;
    EXPECT_TRUE(windows.CaptionedBox);
    EXPECT_TRUE(windows.Inventory.Confirm && windows.Inventory.NameChange);
    EXPECT_TRUE(windows.Backout);
    EXPECT_TRUE(windows.Inquiry.MakeProgress && windows.Inquiry.AfterSend);
    ASSERT_TRUE(windows.RecoveryLog);
    windows.RecoveryLog(QString(), QString());
    EXPECT_TRUE(logged);
}
