// The backup and restore work of the Backup window and the daily pass on a workstation whose tables are on the
// database server: the archive carries the server's tables with the saved reports, a restore brings back both,
// and what goes wrong on the server (a wrong password, a server gone, a database no workstation has used yet)
// is told to the clerk with the tables and the files left whole.
#include "admin/backup/PgBackup.h"
#include "admin/backup/uBackupRestore.h"
#include "../admin/backup/CarriedOverWords.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"
#include "platform/db/Session.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/db/pg/PgEngine.h"

#include <QDir>
#include <QFile>
#include <zip.h>

#include <gtest/gtest.h>

namespace
{

const char* const kReport = "DATA/Company 1/Printer/20240101.ndr";

// Records what the work asked of the program.
struct FakeProgram {
    QStringList calls;
    QStringList log;
    kyx::db::ClaimSession* claims = nullptr; // the program's claim session on the server

    TAdminEnvironment environment()
    {
        TAdminEnvironment env;
        env.KillAll = [this] { calls << QStringLiteral("KillAll"); return true; };
        env.CloseData = [this] { calls << QStringLiteral("CloseData"); return true; };
        env.ReopenData = [this] { calls << QStringLiteral("ReopenData"); return true; };
        env.CheckDictionary = [this] { calls << QStringLiteral("CheckDictionary"); return true; };
        env.ReloadCompany = [this] { calls << QStringLiteral("ReloadCompany"); return true; };
        env.Log = [this](TLogType, TMsgDlgType, const QString& text, bool) { log << text; };
        env.Claims = [this] { return claims; };
        return env;
    }
};

class PgBackupRestoreTest : public ::testing::Test
{
protected:
    void Prepare(kyxtest::PgTestCluster* cluster)
    {
        m_cluster = cluster;
        m_server = Server(Database(QString()));
        // The program's own connection and the claim session beside it, where a restore takes the data alone.
        m_data = std::make_unique<kyx::db::Session>(std::make_unique<kyx::db::PgEngine>(m_server));
        m_claims = std::make_unique<kyx::db::ClaimSession>(*m_data);
        m_program.claims = m_claims.get();
        // The engine's own connection makes the collation its tables' columns name.
        TPgLink link(m_server);
        ASSERT_TRUE(Sql("CREATE SCHEMA data; CREATE SCHEMA company_1;"
                        "CREATE TABLE data.company(id int PRIMARY KEY, name text COLLATE public.kyx_nocase);"
                        "INSERT INTO data.company VALUES (1, 'Keystone Auto');"
                        "CREATE TABLE company_1.regt(id int PRIMARY KEY, control text, fee numeric(12,2));"
                        "INSERT INTO company_1.regt VALUES (1, 'A1', 35.50), (2, 'A2', 12.00);"));
        m_root.write(QString::fromLatin1(kReport), "the report as backed up");
        m_root.write(QStringLiteral("FieldCipher.key"), QByteArray(32, 'k'));
        m_scope = TBackupScope{m_root.path(), m_root.file(QStringLiteral("DATA/Company 1")), 1};
    }
    // A database of the test's own (suffix: a second one).
    QString Database(const QString& suffix)
    {
        const QString name = QStringLiteral("bw_%1%2").arg(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40),
            suffix);
        QString why;
        EXPECT_TRUE(m_cluster->CreateDatabase(name, &why)) << why.toStdString();
        return name;
    }
    TPgServer Server(const QString& database) const
    {
        return TPgServer{{m_cluster->SocketDir(), m_cluster->Port(), database, kyxtest::PgTestCluster::Role(), {}},
                         m_cluster->BinDir()};
    }
    ::testing::AssertionResult Sql(const char* sql, QString* out = nullptr, const QString& database = {}) const
    {
        QString why;
        if (m_cluster->Sql(database.isEmpty() ? m_server.Database : database, QString::fromUtf8(sql), out, &why))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why.toStdString();
    }
    std::string Rows(const QString& database = {}) const
    {
        QString out;
        m_cluster->Sql(database.isEmpty() ? m_server.Database : database,
                       QStringLiteral("SELECT string_agg(id || ':' || control || ':' || fee, ',' ORDER BY id) FROM "
                                      "company_1.regt; SELECT name FROM data.company;"),
                       &out);
        return out.toStdString();
    }
    QByteArray Report() const { return m_root.read(QString::fromLatin1(kReport)); }
    static QStringList Members(const QString& zipName)
    {
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
        QStringList names;
        for (zip_int64_t i = 0; zip && i < zip_get_num_entries(zip, 0); ++i)
            names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
        if (zip)
            zip_discard(zip);
        return names;
    }
    // A change of the tables and of the saved report after the backup.
    void ChangeEverything()
    {
        ASSERT_TRUE(Sql("UPDATE company_1.regt SET fee = 99; DELETE FROM company_1.regt WHERE id = 2;"
                        "UPDATE data.company SET name = 'Changed';"));
        m_root.write(QString::fromLatin1(kReport), "the report as changed since");
    }

    kyxtest::PgTestCluster* m_cluster = nullptr;
    kyxtest::ScratchDir m_root;
    TPgServer m_server;
    TBackupScope m_scope;
    FakeProgram m_program;
    std::unique_ptr<kyx::db::Session> m_data;
    std::unique_ptr<kyx::db::ClaimSession> m_claims;
};

const std::string kBackedUp = "1:A1:35.50,2:A2:12.00\nKeystone Auto";

} // namespace

TEST_F(PgBackupRestoreTest, TheServersTablesAndTheSavedReportsAreBackedUpAndComeBackTogether)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    ASSERT_EQ(Rows(), kBackedUp);
    TBackupRestore work(m_program.environment(), m_scope, m_server);
    const QString zipName = m_root.file(QStringLiteral("DATA/Company 1/Backup/20240101pre.zip"));
    const TAdminResult backup = work.DoBackup(zipName);
    ASSERT_TRUE(backup.Ok) << backup.Message.toStdString();
    const QStringList members = Members(zipName);
    EXPECT_TRUE(members.contains(kPgDumpMember)) << members.join(u',').toStdString();
    EXPECT_TRUE(members.contains(QString::fromLatin1(kReport))) << members.join(u',').toStdString();
    EXPECT_TRUE(members.filter(QStringLiteral("Tables.sqlite")).isEmpty()) << members.join(u',').toStdString();
    EXPECT_EQ(m_program.log.last(), QStringLiteral("Backup Completed Successfully to ") + zipName);

    ChangeEverything();
    m_program.calls.clear();
    const TAdminResult restore = work.DoRestore(zipName);
    ASSERT_TRUE(restore.Ok) << restore.Message.toStdString();
    EXPECT_EQ(Rows(), kBackedUp);
    EXPECT_EQ(Report(), QByteArray("the report as backed up"));
    EXPECT_FALSE(QFile::exists(m_root.file(kPgDumpMember))) << "the server's copy went to the server only";
    EXPECT_EQ(m_program.calls, (QStringList{QStringLiteral("KillAll"), QStringLiteral("CloseData"),
                                            QStringLiteral("ReopenData"), QStringLiteral("CheckDictionary"),
                                            QStringLiteral("ReloadCompany")}));
    EXPECT_TRUE(m_program.log.contains(QString::fromLatin1(kReport) + QStringLiteral(" was restored.")));
    EXPECT_TRUE(m_program.log.contains(QStringLiteral("Restore Completed Successfully from ") + zipName));
    EXPECT_TRUE(restore.Warnings.first().contains(QStringLiteral("The data is now as it was on")));
}

// A new server database (a server replaced after a loss) has no tables and none of what the first workstation's
// connection makes there: the restore makes what the archive's tables need before it applies them.
TEST_F(PgBackupRestoreTest, ARestoreIntoADatabaseNoWorkstationHasUsedYetBringsTheTablesBack)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    const QString zipName = m_root.file(QStringLiteral("b.zip"));
    ASSERT_TRUE(TBackupRestore(m_program.environment(), m_scope, m_server).DoBackup(zipName).Ok);
    const QString fresh = Database(QStringLiteral("_new"));
    QString collations;
    ASSERT_TRUE(Sql("SELECT count(*) FROM pg_collation WHERE collname = 'kyx_nocase';", &collations, fresh));
    ASSERT_EQ(collations.trimmed(), QStringLiteral("0"));
    const TAdminResult restore = TBackupRestore(m_program.environment(), m_scope, Server(fresh)).DoRestore(zipName);
    ASSERT_TRUE(restore.Ok) << restore.Message.toStdString();
    EXPECT_EQ(Rows(fresh), kBackedUp);
    QString found;
    ASSERT_TRUE(Sql("SELECT count(*) FROM data.company WHERE name = 'KEYSTONE AUTO';", &found, fresh));
    EXPECT_EQ(found.trimmed(), QStringLiteral("1")) << "the name compares without regard to case";
    // The restored tables come with their statistics, so the server plans the first page by them.
    QString analysed;
    ASSERT_TRUE(Sql("SELECT string_agg(DISTINCT schemaname || '.' || tablename, ',') FROM pg_stats "
                    "WHERE schemaname IN ('data', 'company_1');",
                    &analysed, fresh));
    EXPECT_EQ(analysed.trimmed(), QStringLiteral("company_1.regt,data.company"));
}

// A wrong password and a server that is down are told before anything changes; a backup leaves no archive.
TEST_F(PgBackupRestoreTest, AWrongPasswordOrAServerThatIsDownIsToldAndChangesNothing)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    const QString zipName = m_root.file(QStringLiteral("b.zip"));
    ASSERT_TRUE(TBackupRestore(m_program.environment(), m_scope, m_server).DoBackup(zipName).Ok);
    ChangeEverything();
    const std::string changed = Rows();
    ASSERT_TRUE(Sql("DROP ROLE IF EXISTS window_clerk; CREATE ROLE window_clerk LOGIN SUPERUSER PASSWORD 'right-one';"));
    TPgServer wrong = m_server;
    wrong.Host = QStringLiteral("127.0.0.1");
    wrong.User = QStringLiteral("window_clerk");
    wrong.Password = QStringLiteral("not-the-one");
    TPgServer down = m_server;
    down.Host = QStringLiteral("127.0.0.1");
    down.Port = 1; // nothing listens there
    struct Case {
        const char* what;
        TPgServer server;
        const char* says;
    };
    const Case cases[] = {{"a wrong password", wrong, "password"}, {"a server that is down", down, "connect"}};
    for (const Case& c : cases) {
        TBackupRestore work(m_program.environment(), m_scope, c.server);
        const TAdminResult restore = work.DoRestore(zipName);
        EXPECT_FALSE(restore.Ok) << c.what;
        EXPECT_TRUE(restore.Message.contains(QLatin1String(c.says))) << c.what << ": " << restore.Message.toStdString();
        EXPECT_FALSE(restore.Message.contains(QStringLiteral("not-the-one"))) << restore.Message.toStdString();
        EXPECT_EQ(Rows(), changed) << c.what;
        EXPECT_EQ(Report(), QByteArray("the report as changed since")) << c.what;
        const QString other = m_root.file(QStringLiteral("other.zip"));
        const TAdminResult backup = work.DoBackup(other);
        EXPECT_FALSE(backup.Ok) << c.what;
        EXPECT_FALSE(QFile::exists(other)) << c.what;
        EXPECT_FALSE(QFile::exists(other + QStringLiteral(".part"))) << c.what;
    }
}

// What the host and the dealer's system hold of the replaced tables stays: the counters that moved on since the
// backup and the days posted since (a failed attempt of the archive gives way to the posting); the clerk is told.
TEST_F(PgBackupRestoreTest, TheCountersThatMovedOnAndTheDaysPostedSinceTheBackupAreKept)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    ASSERT_TRUE(Sql("ALTER TABLE data.company ADD compm1 text COLLATE public.kyx_nocase, ADD compm2 text COLLATE "
                    "public.kyx_nocase; UPDATE data.company SET compm1 = 'A0100', compm2 = 'I0050';"
                    "INSERT INTO data.company VALUES (2, 'Beta', 'B0009', NULL);"
                    "CREATE TABLE company_1.aipoststatus(rowid bigint GENERATED ALWAYS AS IDENTITY, voucherseqdate text "
                    "COLLATE public.kyx_nocase, voucherdate text COLLATE public.kyx_nocase, status text COLLATE "
                    "public.kyx_nocase, reference text);"
                    "INSERT INTO company_1.aipoststatus(voucherseqdate, voucherdate, status, reference) VALUES "
                    "('20260307', '03/07/2026', 'Invalid Group or IP Address', ''),"
                    "('20260308', '03/08/2026', 'Posted to WIP', 'JE1000');"));
    TBackupRestore work(m_program.environment(), m_scope, m_server);
    const QString zipName = m_root.file(QStringLiteral("b.zip"));
    ASSERT_TRUE(work.DoBackup(zipName).Ok);
    ASSERT_TRUE(Sql("UPDATE data.company SET compm1 = 'A0103', compm2 = 'I0049' WHERE id = 1;"
                    "UPDATE data.company SET compm1 = 'B0010' WHERE id = 2;"
                    "UPDATE company_1.aipoststatus SET status = 'Posted to WIP', reference = 'JE0999' "
                    "WHERE voucherdate = '03/07/2026';"
                    "INSERT INTO company_1.aipoststatus(voucherseqdate, voucherdate, status, reference) VALUES "
                    "('20260309', '03/09/2026', 'Posted to WIP', 'JE1001'),"
                    "('20260310', '03/10/2026', 'Invalid Group or IP Address', '');"));
    const TAdminResult restore = work.DoRestore(zipName);
    ASSERT_TRUE(restore.Ok) << restore.Message.toStdString();

    QString out;
    ASSERT_TRUE(Sql("SELECT string_agg(id || ':' || coalesce(compm1, '') || ':' || coalesce(compm2, ''), ',' ORDER "
                    "BY id) FROM data.company;"
                    "SELECT string_agg(voucherdate || ' ' || status || ' ' || reference, ',' ORDER BY voucherseqdate) "
                    "FROM company_1.aipoststatus;",
                    &out));
    EXPECT_EQ(out.trimmed().toStdString(), "1:A0103:I0050,2:B0010:\n03/07/2026 Posted to WIP JE0999,03/08/2026 "
                                           "Posted to WIP JE1000,03/09/2026 Posted to WIP JE1001");
    admintest::ExpectCarriedOverNamed(restore.Warnings.first());
}
