// Two workstations back up the same company at once while a third keeps moving money between a shared table
// and a company table: each archive is one consistent state of both schemas, so the money adds up after a
// restore of either one.
#include "admin/backup/PgBackup.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Holds what one backup thread needs: a data root, the scope that names it, the archive's path
// under the same root and the text of a failure. Each thread fills its own object, so the two
// backups share the server but no folder. The test joins both threads, waits for the writer to
// end, then restores the archives one after the other and adds up the money after each.
struct WorkstationTwoWorkstations {
    kyxtest::ScratchDir root;
    TBackupScope scope;
    QString archive;
    std::string error;
    WorkstationTwoWorkstations()
    {
        QDir().mkpath(root.file(QStringLiteral("DATA/Company 1")));
        scope = TBackupScope{root.path(), root.file(QStringLiteral("DATA/Company 1")), 1};
        archive = root.file(QStringLiteral("Backup/company1.zip"));
    }
};

} // namespace

TEST(PgTwoWorkstations, BackupsTakenWhileAnotherWorkstationWritesAreEachOneConsistentState)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    const QString db = QStringLiteral("two_workstations");
    QString why;
    ASSERT_TRUE(cluster->CreateDatabase(db, &why)) << why.toStdString();
    ASSERT_TRUE(cluster->Sql(db,
                             QStringLiteral("CREATE SCHEMA data; CREATE SCHEMA company_1;"
                                            "CREATE TABLE data.till(v numeric(19,4)); INSERT INTO data.till VALUES (1000);"
                                            "CREATE TABLE company_1.deals(n serial, fee numeric(19,4));"),
                             nullptr, &why))
        << why.toStdString();
    // The writer: each transaction takes a fee out of the till and books it as a deal.
    QByteArray script;
    // The sum is 1000 after each commit: 1500 fees of 0.25 make 375 and leave 625 in the till. A
    // backup that read the till after 10 commits (997.50) and the deals after 14 (3.50) would add
    // up to 1001.
    for (int i = 0; i < 1500; ++i)
        script += "BEGIN; UPDATE data.till SET v = v - 0.25; INSERT INTO company_1.deals(fee) VALUES (0.25); COMMIT;\n";
    QProcess writer;
    // ON_ERROR_STOP makes psql end with a non-zero code at the first failing statement. Without it
    // a broken script could still end with 0 and pass the exit code check.
    writer.start(cluster->BinDir() + QStringLiteral("/psql"),
                 {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                  QStringLiteral("-d"), cluster->Conninfo(db)});
    ASSERT_TRUE(writer.waitForStarted());
    writer.write(script);
    writer.closeWriteChannel();

    const TPgServer server{{cluster->SocketDir(), cluster->Port(), db, kyxtest::PgTestCluster::Role(), {}},
                           cluster->BinDir()};
    WorkstationTwoWorkstations first;
    WorkstationTwoWorkstations second;
    auto backup = [&server](WorkstationTwoWorkstations* ws) {
        // An exception that leaves a thread's function ends the whole test program, so its text is
        // kept and compared after the join, when no thread writes to it any more.
        try {
            WritePgBackupArchive(server, ws->scope, ws->archive);
        } catch (const std::exception& e) {
            ws->error = e.what();
        }
    };
    std::thread a(backup, &first);
    std::thread b(backup, &second);
    a.join();
    b.join();
    // The restores must not begin before the writer has ended, since a later commit would change
    // the tables just restored.
    ASSERT_TRUE(writer.waitForFinished(120000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    for (WorkstationTwoWorkstations* ws : {&first, &second}) {
        ASSERT_EQ(ws->error, "");
        RestorePgBackupArchive(server, ws->scope, ws->archive);
        QString total;
        // An archive taken before the first deal has no fees, and sum over no rows is null, which
        // would make the total null; coalesce turns it into 0. The column's four decimals give
        // 1000.0000.
        ASSERT_TRUE(cluster->Sql(db,
                                 QStringLiteral("SELECT (SELECT v FROM data.till) + "
                                                "(SELECT coalesce(sum(fee), 0) FROM company_1.deals);"),
                                 &total, &why))
            << why.toStdString();
        EXPECT_EQ(total, QStringLiteral("1000.0000"));
    }
}
