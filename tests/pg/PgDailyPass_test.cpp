// Two workstations of one installation on one server run the daily pass: the one whose turn comes after the
// other finished that day's pass does not run it again, and the next day's pass starts from the installation's
// last date, not from the one the workstation kept for itself.
#include "admin/daily/Overnight.h"
#include "admin/daily/OvernightProgram.h"
#include "platform/db/Session.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"
#include "support/QuietOvernightSteps.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kyx::db;

namespace
{

std::unique_ptr<Session> Workstation(const kyxtest::PgTestCluster& cluster, const QString& database,
                                     const kyxtest::ScratchDir& root)
{
    auto session = std::make_unique<Session>(std::make_unique<PgEngine>(cluster.Options(database)));
    session->SetBusyTimeout(1000);
    QDir().mkpath(root.file(QStringLiteral("DATA")));
    session->OpenDatabase(Session::dbData, root.file(QStringLiteral("DATA")));
    return session;
}

// A pass that records the day its bundles started from; the claim and the shared date are the program's.
struct PassSteps : kyxtest::QuietOvernightSteps {
    explicit PassSteps(Session& s) : session(s), lock(s, kDailyPassLock) {}
    Session& session;
    WorkstationLock lock;
    int runs = 0;
    QDate bundledFrom;
    bool ClaimPass(QString& why) override { return ClaimDailyPass(lock, why); }
    void ReleasePass() override { lock.Release(); }
    std::optional<QDate> InstallationLastRun() override { return ReadInstallationLastRun(session); }
    void StoreInstallationLastRun(const QDate& day) override { ::StoreInstallationLastRun(session, day); }
    bool KillAll() override { return ++runs > 0; }
    QList<TOvernightCompany> Companies() override { return {{1, QStringLiteral("Acme"), QString()}}; }
    bool BundleReports(const TOvernightCompany&, const QDate& date, bool) override
    {
        bundledFrom = date;
        return true;
    }
};

// One workstation's pass at a moment, with the last date and next run its own settings hold.
TOvernightOutcome RunPass(PassSteps& steps, const QDateTime& now, const QDate& ownLastRun, QStringList& log)
{
    TOvernightSettings settings;
    settings.StateName = QStringLiteral("PA");
    settings.LastDateProcessed = QDateTime(ownLastRun, QTime(0, 0));
    settings.NextRun = QDateTime(now.date(), QTime(2, 0));
    settings.Now = now;
    TOvernight pass(steps, nullptr, settings, [&log](TLogType, TMsgDlgType, const QString& line) { log << line; });
    return pass.Run();
}

} // namespace

TEST(PgDailyPass, TheSecondWorkstationSkipsTheDaysPassTheFirstFinishedAndStartsFromTheInstallationsDate)
{
    QString why;
    bool missing = false;
    kyxtest::PgTestCluster* cluster = kyxtest::PgTestCluster::Shared(&why, &missing);
    if (!cluster && missing && !kyxtest::PgTestCluster::Required())
        GTEST_SKIP() << "no private PostgreSQL server: " << why.toStdString();
    ASSERT_NE(cluster, nullptr) << why.toStdString();
    const QString database = QStringLiteral("pg_daily_pass");
    ASSERT_TRUE(cluster->CreateDatabase(database, &why)) << why.toStdString();
    kyxtest::ScratchDir rootA, rootB;
    auto a = Workstation(*cluster, database, rootA);
    auto b = Workstation(*cluster, database, rootB);
    PassSteps first(*a), second(*b);
    const QDate monday(2026, 3, 2);
    QStringList logA, logB;

    const TOvernightOutcome ran = RunPass(first, QDateTime(monday, QTime(2, 0)), monday.addDays(-1), logA);
    ASSERT_TRUE(ran.Ok) << logA.join(u'\n').toStdString();
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(first.bundledFrom, monday.addDays(-1));

    // The second workstation's own settings still say Sunday: its turn comes at 02:20.
    const TOvernightOutcome skipped = RunPass(second, QDateTime(monday, QTime(2, 20)), monday.addDays(-1), logB);
    EXPECT_EQ(second.runs, 0) << "no window is closed and no step runs for a pass done already";
    EXPECT_TRUE(skipped.Ok);
    EXPECT_EQ(skipped.NextRun, QDateTime(monday.addDays(1), QTime(2, 0))) << "due again tomorrow, not at once";
    EXPECT_EQ(skipped.LastDateProcessed, QDateTime(monday, QTime(0, 0)));
    EXPECT_TRUE(logB.contains(QStringLiteral("Daily processing already done today at another workstation")))
        << logB.join(u'\n').toStdString();

    // On Tuesday the second workstation runs it, from Monday (the installation's), though it kept Sunday.
    const TOvernightOutcome tuesday =
        RunPass(second, QDateTime(monday.addDays(1), QTime(2, 20)), monday.addDays(-1), logB);
    EXPECT_TRUE(tuesday.Ok);
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(second.bundledFrom, monday);
    EXPECT_EQ(ReadInstallationLastRun(*a), monday.addDays(1));
}

// The embedded files serve one workstation: nothing is shared and the workstation's own date stands.
TEST(PgDailyPass, OnTheEmbeddedFilesTheWorkstationsOwnDateStands)
{
    KYX_SQLITE_ONLY("a data folder's own database");
    kyxtest::ScratchDir root;
    Session session;
    session.OpenDatabase(Session::dbData, root.path());
    StoreInstallationLastRun(session, QDate(2026, 3, 2));
    EXPECT_EQ(ReadInstallationLastRun(session), std::nullopt);
}
