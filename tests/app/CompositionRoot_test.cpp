// The composition root builds the program's graph with stand-in modules: each service is registered as soon as
// its module exists and released before its module goes, so no module ever reaches a service that is not there.
#include "CompositionRoot.h"
#include "admin/AdminEnvironment.h"
#include "datamodules/StandardDataModules.h"
#include "framework/cServices.h"
#include "Lib/vehicle/uVEVorizovezod.h"

#include <gtest/gtest.h>

namespace
{

// What the registry held at one moment, one letter per service: S session, H hub, R reports; '-' where the slot
// was empty.
QString Registered()
{
    return QString() + (sessionAdmin() ? u'S' : u'-') + (actionHub() ? u'H' : u'-') +
           (reportService() ? u'R' : u'-');
}

// A module that notes what the registry held when it was made and when it went.
class NotingModule : public TDataModule
{
public:
    NotingModule(const QString& name, QStringList& log) : TDataModule(name), m_log(log)
    {
        m_log << QStringLiteral("made %1 %2").arg(name, Registered());
    }
    ~NotingModule() override { m_log << QStringLiteral("gone %1 %2").arg(Name(), Registered()); }

private:
    QStringList& m_log;
};

class FakeSession : public NotingModule, public ISessionAdmin
{
public:
    FakeSession(const QString& name, QStringList& log) : NotingModule(name, log)
    {
        log << QStringLiteral("session finds web VIN decoding: %1").arg(VinWebService() != nullptr);
    }
    bool login(bool) override { return true; }
    void resetCompanyDbPath() override {}
    bool overnight() override { return true; }
    bool isDoingOvernight() const override { return false; }
    bool killAll(QWidget*) override { return true; }
    bool showOptions() override { return false; }
    std::optional<QString> terminalId() override { return std::nullopt; }
    void displayTextFile(TLogType, bool) override {}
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

    void TearDown() override { clearServices(); }

    TCompositionRoot Root()
    {
        return TCompositionRoot(
            [this](const QString& name, const TBuiltModule&) -> std::unique_ptr<TDataModule> {
                if (name == missing)
                    return nullptr;
                if (name == QLatin1String("dmdParent"))
                    return std::make_unique<FakeSession>(name, log);
                if (name == QLatin1String("dmdHub"))
                    return std::make_unique<FakeHub>(name, log);
                if (name == QLatin1String("dmReports"))
                    return std::make_unique<FakeReports>(name, log);
                return std::make_unique<NotingModule>(name, log);
            },
            [this](const QString& step) { steps << step; });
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
        ASSERT_EQ(root.CreateDataModules(), QString());
        EXPECT_EQ(root.DataModuleNames(), DataModuleOrder());
        EXPECT_EQ(Registered(), "SHR");
        EXPECT_EQ(sessionAdmin(), dynamic_cast<ISessionAdmin*>(root.DataModule("dmdParent")));
        EXPECT_EQ(actionHub(), dynamic_cast<IActionHub*>(root.DataModule("dmdHub")));
        EXPECT_EQ(reportService(), dynamic_cast<IReportService*>(root.DataModule("dmReports")));
        // Backup, restore and rebuild close the windows through the session module.
        ASSERT_TRUE(bool(adminEnvironment().KillAll));
        EXPECT_TRUE(adminEnvironment().KillAll());
    }
    const QStringList made = {"dmDataDictionary ---", "dmDDV ---",    "dmdParent ---", "dmdPIM S--",
                              "dmProcess S--",        "dmHost S--",   "dmdHub S--",    "dmReports SH-",
                              "dmdImport SHR",        "dmdAI SHR"};
    EXPECT_EQ(Prefixed("made "), made);
    const QStringList gone = {"dmdAI SHR",     "dmdImport SHR", "dmReports SH-", "dmdHub S--",
                              "dmHost S--",    "dmProcess S--", "dmdPIM S--",    "dmdParent ---",
                              "dmDDV ---",     "dmDataDictionary ---"};
    EXPECT_EQ(Prefixed("gone "), gone);
    EXPECT_EQ(Registered(), "---");
    EXPECT_FALSE(bool(adminEnvironment().KillAll));
    EXPECT_EQ(steps.first(), "create dmDataDictionary");
    EXPECT_EQ(steps.last(), "release dmDataDictionary");
}

// A module that cannot be made stops the build there; what was built is released in reverse and the registry
// is left empty.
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
            EXPECT_EQ(root.CreateDataModules(), missing);
            EXPECT_EQ(root.DataModuleNames(), DataModuleOrder().mid(0, c.built));
            EXPECT_EQ(root.DataModule(missing), nullptr);
        }
        EXPECT_EQ(Prefixed("gone ").size(), c.built);
        EXPECT_EQ(Registered(), "---");
    }
}

// The report module goes alone after a refused log-on: only its service is released, and the rest follow later
// without it.
TEST_F(CompositionRootTest, ReleasingOneModuleReleasesOnlyItsService)
{
    TCompositionRoot root = Root();
    ASSERT_EQ(root.CreateDataModules(), QString());
    root.ReleaseDataModule("dmReports");
    EXPECT_EQ(Registered(), "SH-");
    EXPECT_EQ(Prefixed("gone "), QStringList{"dmReports SH-"});
    root.ReleaseDataModule("dmReports"); // no longer built: nothing happens
    root.ReleaseDataModule("dmUnknown");
    EXPECT_EQ(Prefixed("gone ").size(), 1);
    root.ReleaseDataModules();
    EXPECT_EQ(Registered(), "---");
    EXPECT_EQ(Prefixed("gone ").size(), 10);
    EXPECT_TRUE(root.DataModuleNames().isEmpty());
}

// A service registered by someone else meanwhile (a module of a later start) is not taken away when the
// earlier module goes.
TEST_F(CompositionRootTest, ReleaseNeverUnregistersASuccessor)
{
    TCompositionRoot root = Root();
    ASSERT_EQ(root.CreateDataModules(), QString());
    FakeSession successor(QStringLiteral("dmdParent"), log);
    setSessionAdmin(&successor);
    root.ReleaseDataModules();
    EXPECT_EQ(sessionAdmin(), &successor);
    releaseSessionAdmin(&successor);
}

// The web VIN decoding is there for the session module, which makes each log-on a facade over it, and goes once
// the session module went; the modules made before it never see it.
TEST_F(CompositionRootTest, WebVinDecodingLivesAsLongAsTheSessionModule)
{
    ASSERT_EQ(VinWebService(), nullptr);
    {
        TCompositionRoot root = Root();
        ASSERT_EQ(root.CreateDataModules(), QString());
        EXPECT_TRUE(log.contains("session finds web VIN decoding: 1"));
        EXPECT_NE(VinWebService(), nullptr);
        root.ReleaseDataModule("dmReports");
        EXPECT_NE(VinWebService(), nullptr);
        root.ReleaseDataModule("dmdParent");
        EXPECT_EQ(VinWebService(), nullptr);
    }
    missing = QStringLiteral("dmdParent");
    TCompositionRoot root = Root();
    EXPECT_EQ(root.CreateDataModules(), missing);
    EXPECT_EQ(VinWebService(), nullptr);
}
