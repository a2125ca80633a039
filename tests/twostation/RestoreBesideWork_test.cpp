// A restore on the database server at one workstation while the other works on the same data, both signed on as
// the program signs on: the restore is refused and names the other workstation, whose import then stores every
// deal; and a workstation that opens the data while a restore runs is told where and does not open it.
#include "StationProcess.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSysInfo>

#include <gtest/gtest.h>
#include <memory>

using twostation::StationProcess;

namespace
{

using twostation::kDealsMap;
using twostation::kDealsStyle;

// The restoring workstation is signed on during SetUp, while the working one is only opened, so
// each test chooses the moment it signs on: before the restore is asked for, or in the middle of
// it.
class RestoreBesideWork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool missing = false;
        cluster = kyxtest::PgTestCluster::Shared(&why, &missing);
        // Only a missing server that nobody requires skips the test; any other failure to get the
        // cluster falls through to the assertion below and fails it.
        if (!cluster && missing && !kyxtest::PgTestCluster::Required())
            GTEST_SKIP() << "no private PostgreSQL server: " << why.toStdString();
        ASSERT_NE(cluster, nullptr) << why.toStdString();
        database = twostation::TestDatabaseName();
        ASSERT_TRUE(cluster->CreateDatabase(database, &why)) << why.toStdString();
        restoring = std::make_unique<StationProcess>(Root(QStringLiteral("restoring")));
        working = std::make_unique<StationProcess>(Root(QStringLiteral("working")));
        restoring->Do(QStringLiteral("open"));
        working->Do(QStringLiteral("open"));
        // Turns non-fatal failures recorded so far into a fatal one, which ends SetUp and keeps
        // the test body from running.
        ASSERT_FALSE(HasFailure());
        // The trailing SELECT gives the call a value to compare: "1" shows that the inserted
        // company is the only one in this database.
        ASSERT_EQ(Sql(QStringLiteral("INSERT INTO data.company (id, name1, compm1, useautocontrol) "
                                     "VALUES (1, 'Acme', '10000001', '1'); SELECT count(*) FROM data.company;")),
                  QStringLiteral("1"));
        EXPECT_EQ(restoring->Do(QStringLiteral("signon")), QStringList{QStringLiteral("signed on")});
        // The backup is taken a moment before the other workstation's work.
        zip = restoring->Root() + QStringLiteral("/Backup/company1.zip");
        // This backup holds none of the deals imported later, so a restore that wrongly ran would
        // show up as lost deals.
        restoring->Do(QStringLiteral("backup ") + zip);
        ASSERT_FALSE(HasFailure());
    }

    // A workstation's data root as the program names it (a folder XOQKYX), its INI naming the test's database.
    QString Root(const QString& station) { return twostation::StationRoot(scratch, *cluster, database, station); }

    // A failed statement is recorded without stopping the test, and the caller then compares
    // whatever text was returned.
    QString Sql(const QString& sql)
    {
        QString out;
        EXPECT_TRUE(cluster->Sql(database, sql, &out, &why)) << why.toStdString();
        return out;
    }

    // How the workstations name each other.
    static QString Named(const StationProcess& station)
    {
        // Both programs run on this machine and share its host name, so only the process id tells
        // them apart.
        return QStringLiteral("%1 (process %2)").arg(QSysInfo::machineHostName()).arg(station.Pid());
    }

    QString why;
    kyxtest::PgTestCluster* cluster = nullptr;
    QString database;
    kyxtest::ScratchDir scratch;
    // Declared after the scratch folder, so the workstation objects are destroyed before the
    // folder that holds their data roots.
    std::unique_ptr<StationProcess> restoring, working;
    QString zip;
};

} // namespace

TEST_F(RestoreBesideWork, ARestoreBesideAnImportAtTheOtherWorkstationIsRefusedAndEveryDealIsKept)
{
    constexpr int kDeals = 200;
    EXPECT_EQ(working->Do(QStringLiteral("signon")), QStringList{QStringLiteral("signed on")});
    QStringList controls;
    QByteArray csv = "Control,Name,Year,Amount,Date,VIN,X\r\n";
    for (int d = 0; d < kDeals; ++d) {
        // Padding to three digits gives IMP000 to IMP199, each control distinct, so they can be
        // looked up in a set later.
        controls << QStringLiteral("IMP%1").arg(d, 3, 10, QLatin1Char('0'));
        csv += controls.last().toLatin1() + ",BUYER,2021,1,01012026,V,q\r\n";
    }
    const QString dms = working->Root() + QStringLiteral("/DMS");
    ASSERT_TRUE(QDir().mkpath(dms));
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("/DMS/deals.csv"), csv},
                                      std::pair{QStringLiteral("/deals.map"), kDealsMap},
                                      std::pair{QStringLiteral("/deals.xsl"), kDealsStyle}}) {
        // The file object closes at the end of each pass, so all three files are complete on disk
        // before the import is sent.
        QFile file(working->Root() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    // The import has staged the deals and taken their file; its clerk is at the pick list.
    working->Send(QStringLiteral("import"));
    QString line;
    QStringList workingSaid;
    // An empty line, "ok" or "failed" here means the import ended before its pick list, and
    // waiting longer would be pointless.
    while (!(line = working->Line()).startsWith(QStringLiteral("picking"))) {
        ASSERT_FALSE(line.isEmpty() || line == u"ok" || line.startsWith(QStringLiteral("failed"))) << line.toStdString();
        workingSaid << line;
    }
    // The restore runs to its end while the import still stands at the pick list; only then is the
    // import let go on, so the overlap does not depend on timing.
    const QStringList restore = restoring->Do(QStringLiteral("restore ") + zip);
    working->Send(QStringLiteral("go on"));
    workingSaid << working->Finish(QStringLiteral("import"));

    EXPECT_EQ(restore.value(0),
              QStringLiteral("refused The restore did not start: other workstations are signed on to the data: %1. "
                             "The restore would take their work away; nothing was restored. Restore when they have "
                             "signed off.")
                  .arg(Named(*working)));
    const QString stored = Sql(QStringLiteral("SELECT string_agg(control, ',') FROM company_1.regt"));
    const QString staged = Sql(QStringLiteral("SELECT string_agg(control, ',') FROM company_1.regtimport"));
    // Skipping empty parts keeps an empty table from adding a blank control: "IMP000,IMP001"
    // joined with an empty result still gives two.
    const QStringList both = (stored + u',' + staged).split(u',', Qt::SkipEmptyParts);
    const QSet<QString> kept(both.cbegin(), both.cend());
    // An export still in the DMS folder, or any file under Failed, counts as kept, because its
    // deals have not vanished.
    const bool fileWaits = QFile::exists(dms + QStringLiteral("/deals.csv")) ||
                           !QDir(dms + QStringLiteral("/Failed")).entryList(QDir::Files).isEmpty();
    QStringList lost;
    for (const QString& control : controls)
        if (!kept.contains(control) && !fileWaits)
            lost << control;
    EXPECT_EQ(lost.size(), 0) << "neither stored nor staged, and their file taken: " << lost.join(u' ').toStdString()
                              << "\n" << workingSaid.join(u'\n').toStdString();
    // Stricter than the loss check, which also accepts deals that are merely staged or whose file
    // waits: the import itself must report all 200.
    EXPECT_TRUE(workingSaid.contains(QStringLiteral("imported %1").arg(kDeals))) << workingSaid.join(u'\n').toStdString();
}

TEST_F(RestoreBesideWork, AWorkstationOpeningTheDataWhileARestoreRunsIsToldWhereAndDoesNotOpenIt)
{
    // With "pause" the restore stops after saying "restoring" until it gets "go on", so the
    // sign-on below falls inside it.
    restoring->Send(QStringLiteral("restore ") + zip + QStringLiteral(" pause"));
    ASSERT_EQ(restoring->Line(), QStringLiteral("restoring"));

    EXPECT_EQ(working->Do(QStringLiteral("signon")),
              (QStringList{QStringLiteral("told The data is being restored at %1: the company was not opened. Open "
                                          "it again when the restore is done.")
                               .arg(Named(*restoring)),
                           QStringLiteral("not signed on")}));

    restoring->Send(QStringLiteral("go on"));
    const QStringList restored = restoring->Finish(QStringLiteral("restore"));
    EXPECT_TRUE(restored.value(0).startsWith(QStringLiteral("restored Restore Completed Successfully from ")))
        << restored.join(u'\n').toStdString();
    // The same process signs on without being restarted, so the earlier refusal must leave it
    // usable.
    EXPECT_EQ(working->Do(QStringLiteral("signon")), QStringList{QStringLiteral("signed on")})
        << "the data is open again once the restore is done";
}
