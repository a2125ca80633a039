#include "admin/daily/OvernightProgram.h"
#include "reports/uBundleReports.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <stdexcept>
#include <gtest/gtest.h>

// Only the program's temporary names whose stem has a digit next to last go; everything else stays.
TEST(OvernightCleanup, DeletesOnlyNumberedTemporaryFiles)
{
    struct Case {
        const char* name;
        bool deleted;
    };
    const Case cases[] = {
        {"_QSQL12.db", true}, {"Del01.tmp", true},   {"~debit3a.txt", true}, {"Delivery.db", false},
        {"_QX.db", false},     {"Regt.db", false},    {"D1.db", false},       {"Del1", false},
        {"Del9x.a.b", true},   {"~debit.txt", false},
    };
    kyxtest::ScratchDir dir;
    for (const Case& c : cases)
        dir.write(QString::fromLatin1(c.name), "x");
    dir.write(QStringLiteral("sub/_Q12.db"), "x");
    int expected = 0;
    for (const Case& c : cases)
        expected += c.deleted ? 1 : 0;
    EXPECT_EQ(DeleteOldTemporaryFiles(dir.path()), expected);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.file(QString::fromLatin1(c.name))), !c.deleted) << c.name;
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("sub/_Q12.db"))));
}

namespace
{
struct FakeDealer : IDealerIntegration {
    bool enabled = false, posting = false;
    QStringList posted;
    bool accountingEnabled() const override { return enabled; }
    int purgeAccounting(int, const QDateTime&, const std::function<void(const QString&)>&) override { return 0; }
    bool overnightPosting() const override { return posting; }
    bool postOvernight(const QString& completeDate) override
    {
        posted << completeDate;
        return true;
    }
};
} // namespace

// The pass posts through the dealer integration it was given: only when its interface is enabled and posts during
// the pass; without one, a posting step fails instead of passing.
TEST(OvernightPosting, GoesThroughTheGivenDealerIntegration)
{
    const struct {
        bool enabled, posting, wanted;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        FakeDealer dealer;
        dealer.enabled = c.enabled;
        dealer.posting = c.posting;
        TProgramOvernightSteps steps(QDateTime(QDate(2026, 3, 10), QTime(2, 0)), nullptr, {&dealer});
        EXPECT_EQ(steps.PostingWanted(), c.wanted) << c.enabled << c.posting;
    }
    FakeDealer dealer;
    TProgramOvernightSteps steps(QDateTime(QDate(2026, 3, 10), QTime(2, 0)), nullptr, {&dealer});
    EXPECT_TRUE(steps.Post(QStringLiteral("03/09/2026")));
    EXPECT_EQ(dealer.posted, QStringList{QStringLiteral("03/09/2026")});

    TProgramOvernightSteps without(QDateTime(QDate(2026, 3, 10), QTime(2, 0)), nullptr);
    EXPECT_FALSE(without.PostingWanted());
    EXPECT_THROW(without.Post(QStringLiteral("03/09/2026")), std::runtime_error);
}

// A bundle step that wrote no file never passes in silence: it fails, or passes saying there was nothing to bundle.
TEST(OvernightBundles, AStepThatWroteNothingSaysSo)
{
    const QString saved = QStringLiteral("/c/Printer/20260310Complete.rpt");
    struct Case {
        const char* name;
        TBundleRun run;
        bool passed;
        QStringList lines;
    };
    const Case cases[] = {
        {"both saved", {{saved, saved}, {}, {}, false, true}, true, {}},
        {"a report failed", {{saved}, {}, {QStringLiteral("DebitSummary.rpt")}, false, false}, false, {}},
        {"no activity",
         {{}, {QStringLiteral("Complete.rpt"), QStringLiteral("DebitSummary.rpt")}, {}, false, false},
         true,
         {QStringLiteral("Nothing to bundle for Alpha: no activity to report")}},
        {"one kind empty",
         {{saved}, {QStringLiteral("DebitSummary.rpt")}, {}, false, false},
         true,
         {QStringLiteral("Nothing to bundle in DebitSummary.rpt for Alpha: no activity to report")}},
        {"a station that saves none",
         {{}, {}, {}, true, false},
         true,
         {QStringLiteral("Nothing to bundle for Alpha: this station saves no report bundles")}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        EXPECT_EQ(BundleStepPassed(c.run, QStringLiteral("Alpha"), [&lines](const QString& l) { lines << l; }),
                  c.passed)
            << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// ---- the daily pass's host recovery, against the simulated host

#include "Lib/encryption/CDVEncBase.h"
#include "framework/cCompany.h"
#include "hostsim/HostSimProcess.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/uDMHost.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/RecordTables.h"
#include "processing/records/udmProcess.h"
#include "support/CompanyFixture.h"
#include "support/TestClock.h"

#include <QFile>
#include <unistd.h>

namespace
{

using kyx::db::Session;

class OvernightRecovery : public kyxtest::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        scratch.write(QStringLiteral("prog/PAKYXSR.ini"), "[Strings]\r\n19002=KYX 1.0a\r\n19003=KYX 1.0.0.1\r\n19007=1\r\n");
        TDialogService::Instance().SetUnansweredHandler([](const QString& d) { ADD_FAILURE() << d.toStdString(); });
        {
            Session data0;
            data0.OpenDatabase(Session::dbData, data);
            kyxtest::CreateCompanyTable(data0);
            data0.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, DMVCode, XOQCode, CompType) "
                                         "values (1, 'Demo Motors', '12345678', 'DEMO01', 'D')"),
                          {}, Session::dbData);
        }
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), "[APPLICATION]\r\nActiveCompanyId=1\r\n");
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        ASSERT_TRUE(app->HasCompany());
        folder = app->Company()->CompanyPath();
        session.OpenDatabase(Session::dbCompany, folder);
        kyxtest::createProcessTables(session);
        process = kyxtest::openProcess(session, encryptor, app.get());
        library = std::make_unique<kyx::Vantrel>(sim.config());
        host = std::make_unique<TdmHost>(library.get(), app.get());
        host->SetErrorLog([](const QString&, const QString&) {});
        host->SetClerkMessage([](const QString&) {});
        process->Host = host.get();
    }
    void TearDown() override
    {
        host.reset();
        process.reset();
        app.reset();
        TDialogService::Instance().SetUnansweredHandler({});
        ProgramFolderTest::TearDown();
    }

    // A complete deal the host holds; the local row is gone.
    void hostHolds(const QString& control)
    {
        kyx::db::Dataset& row = *process->tblRegT;
        row.Append();
        kyx::TDatasetFields f(row);
        const std::pair<const char*, QString> values[] = {
            {"StateCode", QStringLiteral("PA01")},  {"CompanyCode", QStringLiteral("DEMO01")},
            {"TransType", QStringLiteral("REGT")},  {"Own1LastName", QStringLiteral("PUBLIC")},
            {"Own1Type", QStringLiteral("I")},      {"Control", control},
            {"VehVIN", QStringLiteral("1HGCM82633A004352")}};
        for (const auto& [name, value] : values)
            f.setEditText(QString::fromLatin1(name), value);
        row.Post();
        QStringList messages;
        ASSERT_EQ(process->execTransmit(row, kyx::rtTitle, messages), TTransmitResult::Accepted);
        row.Delete();
    }
    // The program's modules the steps are handed, and the test's databases as the program's.
    TOvernightModules modules() { return {.process = process.get(), .host = host.get(), .database = &session}; }
    QByteArray recoverFile() const
    {
        QFile f(folder + QStringLiteral("/Recover.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    kyxtest::FixedClock clock; // before the host, which starts on the clock's day
    std::unique_ptr<TCustomKYXApplication> app;
    QString folder;
    Session session;
    TCDVEncBase encryptor;
    kyxtest::HostSimProcess sim;
    std::unique_ptr<TdmProcess> process;
    std::unique_ptr<kyx::Vantrel> library;
    std::unique_ptr<TdmHost> host;
};

TEST_F(OvernightRecovery, TheHostsListIsRecoveredAndFailuresStayQueued)
{
    TProgramOvernightSteps steps(clock.now(), app.get(), modules());
    ASSERT_TRUE(steps.OpenHostSession({1, QStringLiteral("Demo Motors"), folder}));
    hostHolds(QStringLiteral("40000001"));
    const std::optional<QStringList> list =
        steps.RecoverList(clock.today().addDays(-1), clock.today(), QLatin1Char('A'));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, QStringList{QStringLiteral("40000001")});

    steps.Recover(*list + QStringList{QStringLiteral("49999999")}, false);
    steps.CloseHostSession();
    EXPECT_EQ(session.SelectValue(QStringLiteral("select TransactionStatus from Regt where Control = '40000001'"), {},
                                  Session::dbCompany)
                  .toString(),
              QStringLiteral("T"));
    EXPECT_EQ(session.SelectValue(QStringLiteral("select count(*) from Regt where Control = '49999999'"), {},
                                  Session::dbCompany)
                  .toLongLong(),
              0);
    EXPECT_EQ(recoverFile(), QByteArray("49999999\r\n")) << "the failed number waits for the next run";
}

// The pass's first step, the backup, closes the program's data and opens it again: the pass's claim outlives that,
// and no other workstation starts a pass until this one gives it up. The embedded files serve one workstation.
TEST_F(OvernightRecovery, ThePassClaimOutlivesTheBackupsClosingOfTheData)
{
    if (!kyxtest::OnServerEngine())
        GTEST_SKIP() << "on the embedded files every claim is granted";
    Session* program = app->DatabaseSession();
    ASSERT_NE(program, nullptr);
    TProgramOvernightSteps steps(clock.now(), app.get(), {.database = program});
    QString why;
    ASSERT_TRUE(steps.ClaimPass(why)) << why.toStdString();
    QList<QPair<QString, QString>> open;
    for (const QString& name : program->DatabaseNames())
        open << qMakePair(name, program->Folder(name));
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        program->CloseDatabase(it->first);
    for (const auto& [name, where] : std::as_const(open))
        program->OpenDatabase(name, where);
    kyx::db::ClaimSession elsewhere(*program);
    kyx::db::WorkstationLock other(elsewhere, kDailyPassLock);
    EXPECT_FALSE(other.TryAcquire()) << "another workstation could start its pass while this one's ran";
    steps.ReleasePass();
    EXPECT_TRUE(other.TryAcquire()) << "the pass's end did not give its claim up";
}

TEST_F(OvernightRecovery, NoListWithoutAnAnswer)
{
    TProgramOvernightSteps steps(clock.now(), app.get(), modules());
    ASSERT_TRUE(steps.OpenHostSession({1, QStringLiteral("Demo Motors"), folder}));
    sim.fault(QStringLiteral("drop"));
    EXPECT_FALSE(steps.RecoverList(clock.today(), clock.today(), QLatin1Char('A')).has_value());
    steps.CloseHostSession();
}

// The program's host steps against the simulated host, which misbehaves on one list request; every other step of
// the pass passes without work.
class HostOnlySteps : public TProgramOvernightSteps
{
public:
    HostOnlySteps(const QDateTime& now, TCustomKYXApplication* app, kyxtest::HostSimProcess& sim, QString fault,
                  QChar faultOn, TOvernightModules modules)
        : TProgramOvernightSteps(now, app, modules), m_sim(sim), m_fault(std::move(fault)), m_faultOn(faultOn)
    {
    }
    bool KillAll() override { return true; }
    void Cleanup() override {}
    bool Backup(const TOvernightCompany&, const QString&) override { return true; }
    bool FixAll(const TOvernightCompany&) override { return true; }
    void LogPurge() override {}
    bool BundleReports(const TOvernightCompany&, const QDate&, bool) override { return true; }
    void DataMaintenance(const QString&) override {}
    bool FilePurge(const TOvernightCompany&) override { return true; }
    bool PostingWanted() override { return false; }
    std::optional<QStringList> RecoverList(const QDate& from, const QDate& to, QChar kind) override
    {
        if (kind == m_faultOn)
            m_sim.fault(m_fault);
        return TProgramOvernightSteps::RecoverList(from, to, kind);
    }

private:
    kyxtest::HostSimProcess& m_sim;
    QString m_fault;
    QChar m_faultOn;
};

// A recover list the host did not give (a dropped exchange, an answer that is no list) fails the host step with a
// red mark and an error line; a host that holds nothing for the period gives an empty list, and the step passes.
TEST_F(OvernightRecovery, AListTheHostDidNotGiveFailsTheHostStep)
{
    struct Case {
        const char* fault;
        char on;
        bool fails;
    };
    const Case cases[] = {{"none", 'A', false}, {"drop", 'A', true}, {"garbage", 'A', true}, {"drop", 'I', true}};
    // The inquiry references are read through the databases the steps are handed: here, the session that holds
    // the test tables (and the company table the pass reads and writes).
    session.OpenDatabase(Session::dbData, data);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " on " + c.on);
        // Each case is the day's first pass: on the server the installation keeps the day of the last one, which
        // would make every pass after the first "already done".
        StoreInstallationLastRun(session, clock.today().addDays(-1));
        HostOnlySteps steps(clock.now(), app.get(), sim, QString::fromLatin1(c.fault), QLatin1Char(c.on), modules());
        TOvernightSettings settings;
        settings.Station = stTitleClerk;
        settings.StateName = QStringLiteral("PA");
        settings.Now = clock.now();
        settings.LastDateProcessed = QDateTime(settings.Now.date().addDays(-1), QTime(0, 0));
        settings.NextRun = settings.Now.addSecs(-60);
        QStringList errors;
        TOvernight pass(steps, nullptr, settings, [&errors](TLogType type, TMsgDlgType, const QString& line) {
            if (type == ltError)
                errors << line;
        });
        const TOvernightOutcome out = pass.Run();
        EXPECT_EQ(out.Ok, !c.fails) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(out.Marks.contains(TOvernightMark{0, osHost, c.fails}));
        EXPECT_EQ(errors.contains(QStringLiteral("Daily processing failed for Demo Motors")), c.fails);
        if (c.fails) {
            ASSERT_FALSE(errors.isEmpty());
            EXPECT_TRUE(errors.first().startsWith(QStringLiteral("The host's list of ")))
                << errors.first().toStdString();
        }
        sim.fault(QStringLiteral("none"));
    }
}

// A dated file the purge cannot delete fails the program's file-purge step and is named in the error log.
TEST_F(OvernightRecovery, AFileThePurgeCannotDeleteFailsTheStep)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const QString backup = folder + QStringLiteral("/Backup");
    QDir().mkpath(backup);
    QFile old(backup + QStringLiteral("/20000101pre.zip"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    TProgramOvernightSteps steps(clock.now(), app.get());
    EXPECT_TRUE(steps.FilePurge({1, QStringLiteral("Demo Motors"), folder})) << "nothing stuck yet";
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_TRUE(QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool purged = steps.FilePurge({1, QStringLiteral("Demo Motors"), folder});
    QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(purged);
    // The line may wait in the log's side file when the log was busy.
    QByteArray logged;
    for (const QString& suffix : {QString(), QStringLiteral("~")}) {
        QFile errorLog(app->LogFile(ltError).GetFullLogPath() + suffix);
        if (errorLog.open(QIODevice::ReadOnly))
            logged += errorLog.readAll();
    }
    EXPECT_TRUE(logged.contains(QFile::encodeName(old.fileName()))) << "the file is named in the error log";
}

} // namespace
