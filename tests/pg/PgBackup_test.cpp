// Backup and restore of the server's tables: a restore brings back the rows of the backup and nothing made
// since; an archive that does not prove sound leaves the server untouched; a server lost mid-restore keeps
// what it had. Verify and rebuild work on the same small company.
#include "admin/backup/PgBackup.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <zip.h>

#include <gtest/gtest.h>

namespace {

// Runs backup, restore, verify and rebuild against a real PostgreSQL cluster and judges each by
// reading the tables back as one text. Prepare gives the running test its own database with a
// shared schema and one company schema, and it must come first, since the other helpers use the
// cluster and server it stores. A typical test then takes a backup, applies kChange so that the
// server differs from the archive, attempts a restore and compares Rows() with the text taken
// before. Refused restores must leave the changed text, not the backed-up one.
class PgBackupTest : public ::testing::Test {
protected:
    void Prepare(kyxtest::PgTestCluster* cluster)
    {
        m_cluster = cluster;
        const QString db = QStringLiteral("backup_%1").arg(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower());
        QString why;
        ASSERT_TRUE(cluster->CreateDatabase(db, &why)) << why.toStdString();
        m_server = TPgServer{{cluster->SocketDir(), cluster->Port(), db, kyxtest::PgTestCluster::Role(), {}},
                             cluster->BinDir()};
        // Later checks count on these exact rows: two deals, the counter at 41 and one company
        // table. The doubled quote stores O'HARA, so a text with an apostrophe has to survive the
        // round trip.
        ASSERT_TRUE(Sql("CREATE SCHEMA data; CREATE SCHEMA company_1;"
                        "CREATE TABLE data.ctrlnum(name text PRIMARY KEY, next int);"
                        "INSERT INTO data.ctrlnum VALUES ('deal', 41);"
                        "CREATE TABLE company_1.deals(id int PRIMARY KEY, owner text, fee numeric(12,2));"
                        "INSERT INTO company_1.deals VALUES (1, 'ANNE O''HARA', 35.50), (2, 'BOB', 12.00);"));
        QDir().mkpath(m_root.file(QStringLiteral("DATA/Company 1")));
        // The company number 1 goes with the schema company_1, and the manifest of a backup is
        // expected to carry it.
        m_scope = TBackupScope{m_root.path(), m_root.file(QStringLiteral("DATA/Company 1")), 1};
    }
    ::testing::AssertionResult Sql(const char* sql, QString* out = nullptr) const
    {
        QString why;
        if (m_cluster->Sql(m_server.Database, QString::fromUtf8(sql), out, &why))
            return ::testing::AssertionSuccess();
        // Handing back a result instead of asserting here lets a caller also expect a statement to
        // fail, as the duplicate key check does.
        return ::testing::AssertionFailure() << why.toStdString();
    }
    // The company's rows, the shared counter and the number of company tables, as one text.
    std::string Rows() const
    {
        QString out;
        // Each statement adds one line, so the untouched tables read "1:ANNE
        // O'HARA:35.50,2:BOB:12.00", "41" and "1". ORDER BY id keeps the text the same however the
        // rows lie on disk. A failed query is not reported here; it shows up as a text that does
        // not match.
        m_cluster->Sql(m_server.Database,
                       QStringLiteral("SELECT string_agg(id || ':' || owner || ':' || fee, ',' ORDER BY id) "
                                      "FROM company_1.deals; SELECT next FROM data.ctrlnum;"
                                      "SELECT count(*) FROM pg_tables WHERE schemaname = 'company_1';"),
                       &out);
        return out.toStdString();
    }
    QString Backup()
    {
        const QString zip = m_root.file(QStringLiteral("Backup/company1.zip"));
        WritePgBackupArchive(m_server, m_scope, zip);
        return zip;
    }

    kyxtest::PgTestCluster* m_cluster = nullptr;
    kyxtest::ScratchDir m_root;
    TPgServer m_server;
    TBackupScope m_scope;
};

// Changes every part that Rows() reads: one deal updated, one deleted, one added, the counter
// moved and a table created. Afterwards the text is "1:ANNE O'HARA:99.00,3:NEW:1.00", "77" and
// "2".
const char* const kChange = "UPDATE company_1.deals SET fee = 99 WHERE id = 1; DELETE FROM company_1.deals WHERE id = 2;"
                            "INSERT INTO company_1.deals VALUES (3, 'NEW', 1); UPDATE data.ctrlnum SET next = 77;"
                            "CREATE TABLE company_1.later(x int);";

// Rewrites one member of a zip archive (or removes it: null bytes).
void ReplaceMember(const QString& zipName, const QString& member, const QByteArray* bytes)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), 0, &error);
    ASSERT_NE(zip, nullptr);
    const zip_int64_t index = zip_name_locate(zip, member.toUtf8().constData(), 0);
    ASSERT_GE(index, 0);
    if (!bytes) {
        zip_delete(zip, zip_uint64_t(index));
    } else {
        // libzip reads the buffer only at zip_close and, with the last argument of
        // zip_source_buffer set to 1, releases it with free(). It therefore needs a malloc'd copy,
        // not the QByteArray's own memory.
        void* copy = ::malloc(size_t(bytes->size()));
        ::memcpy(copy, bytes->constData(), size_t(bytes->size()));
        zip_source_t* source = zip_source_buffer(zip, copy, zip_uint64_t(bytes->size()), 1);
        ASSERT_EQ(zip_file_replace(zip, zip_uint64_t(index), source, 0), 0);
    }
    // The archive on disk changes only here; a failed close would leave the case testing an
    // undamaged file.
    ASSERT_EQ(zip_close(zip), 0);
}

} // namespace

TEST_F(PgBackupTest, RestoreBringsBackTheRowsOfTheBackupAndNothingMadeSince)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    const std::string before = Rows();
    ASSERT_EQ(before, "1:ANNE O'HARA:35.50,2:BOB:12.00\n41\n1");
    const QString zip = Backup();
    ASSERT_TRUE(Sql(kChange));
    // Without a visible change, the comparison after the restore would pass even if the restore
    // did nothing.
    ASSERT_NE(Rows(), before);
    const TBackupManifest manifest = RestorePgBackupArchive(m_server, m_scope, zip).Manifest;
    EXPECT_EQ(manifest.CompanyId, 1);
    EXPECT_TRUE(manifest.Members.contains(kPgDumpMember));
    EXPECT_EQ(Rows(), before);
}

TEST_F(PgBackupTest, AnArchiveThatDoesNotProveSoundLeavesTheServerUntouched)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    const QString good = Backup();
    // The server must differ from the archive, or a restore that wrongly went through would look
    // the same as one that was refused.
    ASSERT_TRUE(Sql(kChange));
    const std::string changed = Rows();
    QByteArray dump;
    {
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(good).constData(), ZIP_RDONLY, &error);
        ASSERT_NE(zip, nullptr);
        zip_stat_t st;
        ASSERT_EQ(zip_stat(zip, kPgDumpMember.toUtf8().constData(), 0, &st), 0);
        zip_file_t* f = zip_fopen(zip, kPgDumpMember.toUtf8().constData(), 0);
        dump.resize(qsizetype(st.size));
        ASSERT_EQ(zip_fread(f, dump.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        zip_discard(zip);
    }
    const QByteArray garbage = "PGDMP this is not a dump at all";
    // Keeps the first two thirds, so the dump still opens with a valid header and only its end is
    // missing: 9000 bytes would become 6000.
    QByteArray cut = dump.left(dump.size() * 2 / 3);
    // Lists the dump member as a good manifest does, so what is wrong is the company: 2, against 1
    // in the scope.
    QByteArray otherCompany = "Program=XOQKYX\nFormat=1\nCompanyId=2\nCompanyFolder=DATA/Company 2\nMember=" +
                              kPgDumpMember.toUtf8() + "\n";
    QByteArray foreignSchema = dump;
    // Both names are nine characters long, so the length-prefixed strings in the dump stay aligned
    // and it differs in the schema name, not in its structure.
    foreignSchema.replace("company_1", "company_9");
    struct Case {
        const char* what;
        QString member;
        const QByteArray* bytes;
    };
    const Case cases[] = {
        {"a dump pg_restore cannot read", kPgDumpMember, &garbage},
        {"a dump cut short", kPgDumpMember, &cut},
        {"a dump of another company's schema", kPgDumpMember, &foreignSchema},
        {"no manifest", kBackupManifestName, nullptr},
        {"another company's manifest", kBackupManifestName, &otherCompany},
    };
    for (const Case& c : cases) {
        const QString zip = m_root.file(QStringLiteral("Backup/bad.zip"));
        // QFile::copy does not overwrite, so the damaged archive of the previous case has to go
        // first.
        QFile::remove(zip);
        ASSERT_TRUE(QFile::copy(good, zip));
        // libzip writes a fresh checksum for the replaced member, so the zip itself is consistent
        // and the refusal has to come from a look at the contents.
        ReplaceMember(zip, c.member, c.bytes);
        EXPECT_THROW(RestorePgBackupArchive(m_server, m_scope, zip), std::runtime_error) << c.what;
        EXPECT_EQ(Rows(), changed) << c.what;
    }
    // A flipped byte inside the stored dump: the zip's check of the member refuses it.
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("PGDMP");
    ASSERT_GT(at, 0);
    // XOR with a nonzero value always alters the byte, and the length stays the same, so only the
    // member's checksum stops matching. Finding "PGDMP" in the raw file relies on the dump being
    // stored uncompressed.
    bytes[at + 200] = char(bytes[at + 200] ^ 0x55);
    // readAll left the position at the end; without the seek the bytes would be appended instead
    // of replacing the old ones. This spoils the good archive itself, so it comes after the cases
    // that copy it.
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_THROW(RestorePgBackupArchive(m_server, m_scope, good), std::runtime_error);
    EXPECT_EQ(Rows(), changed);
}

TEST_F(PgBackupTest, AServerLostMidRestoreKeepsWhatItHad)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    const QString report = QStringLiteral("DATA/Company 1/Printer/20240101.ndr");
    m_root.write(report, "the report as backed up");
    const QString zip = Backup();
    ASSERT_TRUE(Sql(kChange));
    m_root.write(report, "the report as changed since");
    const std::string changed = Rows();
    // Another session holds a company table: the restore drops "data" inside its transaction, then waits on
    // that table, and the server is cut off right there.
    QProcess holder;
    holder.start(cluster->BinDir() + QStringLiteral("/psql"),
                 {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), cluster->Conninfo(m_server.Database)});
    ASSERT_TRUE(holder.waitForStarted());
    // ACCESS SHARE is the weakest table lock and conflicts only with ACCESS EXCLUSIVE, which
    // dropping the table needs. The transaction stays open, so the lock is held until psql ends.
    holder.write("BEGIN; LOCK TABLE company_1.later IN ACCESS SHARE MODE; SELECT 'held';\n");
    // With -q the BEGIN and LOCK print nothing, so the first output is the SELECT's row, which
    // proves the lock is already taken.
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    bool cut = false;
    TPgRestoreOptions options;
    options.Applying = [&] {
        // Polls up to 300 times with 100 ms between tries, about 30 seconds, and stops as soon as
        // the server has been killed.
        for (int i = 0; i < 300 && !cut; ++i) {
            QString waiting;
            // The pattern has no leading wildcard, so this query, which begins with SELECT, does
            // not count itself.
            m_cluster->Sql(m_server.Database,
                           QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                          "AND query LIKE 'DROP SCHEMA%company_1%';"),
                           &waiting);
            if (waiting == u"1") {
                QString why;
                cut = m_cluster->Kill(&why);
            } else {
                QThread::msleep(100);
            }
        }
    };
    EXPECT_THROW(RestorePgBackupArchive(m_server, m_scope, zip, options), std::runtime_error);
    holder.kill();
    holder.waitForFinished();
    // Checked only after psql has been ended, so a failure here leaves no process behind. Without
    // it, a restore that failed earlier for another reason would pass as the cut-off one.
    ASSERT_TRUE(cut) << "the restore never reached the held table";
    QString why;
    // The rows can be read only from a running server; on restart PostgreSQL discards what the
    // unfinished transaction did.
    ASSERT_TRUE(m_cluster->Restart(&why)) << why.toStdString();
    EXPECT_EQ(Rows(), changed);
    EXPECT_EQ(m_root.read(report), QByteArray("the report as changed since")) << "the files went back with the tables";
}

TEST_F(PgBackupTest, VerifySaysWhenTheServerCannotCheckAndChecksWhenItCan)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    TPgLink link(m_server);
    const TPgVerifyOutcome without = VerifyPgSchemas(link, PgBackupSchemas(1));
    // An extension belongs to one database, so this new one starts without amcheck. "Not checked"
    // has to stay distinct from "checked, no problems".
    EXPECT_FALSE(without.Checked);
    EXPECT_TRUE(without.Note.contains(QStringLiteral("amcheck")));
    link.Exec(QStringLiteral("CREATE EXTENSION amcheck"));
    const TPgVerifyOutcome with = VerifyPgSchemas(link, PgBackupSchemas(1));
    EXPECT_TRUE(with.Checked);
    EXPECT_TRUE(with.Problems.isEmpty()) << with.Problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PgBackupTest, RebuildKeepsEveryRowAndTheTablesIndexes)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    QString fileBefore;
    // PostgreSQL gives a table a new file node when it rewrites it, so a changed number shows the
    // rebuild really happened.
    ASSERT_TRUE(Sql("SELECT pg_relation_filenode('company_1.deals');", &fileBefore));
    TPgLink link(m_server);
    EXPECT_EQ(RebuildPgTable(link, QStringLiteral("company_1"), QStringLiteral("deals")), 2);
    QString fileAfter;
    ASSERT_TRUE(Sql("SELECT pg_relation_filenode('company_1.deals');", &fileAfter));
    EXPECT_NE(fileAfter, fileBefore);
    EXPECT_EQ(Rows(), "1:ANNE O'HARA:35.50,2:BOB:12.00\n41\n1");
    EXPECT_FALSE(Sql("INSERT INTO company_1.deals VALUES (1, 'TWICE', 0);")) << "the primary key was lost";
    // A table the link cannot rebuild (one that others reference) is left as it was.
    ASSERT_TRUE(Sql("CREATE TABLE company_1.notes(deal int REFERENCES company_1.deals(id));"
                    "INSERT INTO company_1.notes VALUES (1);"));
    EXPECT_THROW(RebuildPgTable(link, QStringLiteral("company_1"), QStringLiteral("deals")), std::runtime_error);
    EXPECT_EQ(Rows(), "1:ANNE O'HARA:35.50,2:BOB:12.00\n41\n2");
    // A transaction left open after the error would make PostgreSQL reject every further statement
    // on this connection.
    EXPECT_EQ(link.Scalar(QStringLiteral("SELECT 1")), QStringLiteral("1")) << "the link is usable after the failure";
}

TEST_F(PgBackupTest, AClerksRoleBacksUpWithItsPasswordAndAWrongOneIsRefused)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    // Roles belong to the whole cluster, not to the test's database, so one left from an earlier
    // run would make CREATE ROLE fail. The colon, backslash and quote are characters that password
    // files or connection strings must escape; the SQL and C++ literals both spell p:w\d'x.
    ASSERT_TRUE(Sql("DROP ROLE IF EXISTS backup_clerk; CREATE ROLE backup_clerk LOGIN PASSWORD 'p:w\\d''x';"
                    "GRANT pg_read_all_data TO backup_clerk;"));
    TPgServer clerk = m_server;
    clerk.Host = QStringLiteral("127.0.0.1");
    clerk.User = QStringLiteral("backup_clerk");
    clerk.Password = QStringLiteral("p:w\\d'x");
    const QString zip = m_root.file(QStringLiteral("Backup/clerk.zip"));
    EXPECT_NO_THROW(WritePgBackupArchive(clerk, m_scope, zip));
    clerk.Password = QStringLiteral("not-it");
    try {
        WritePgBackupArchive(clerk, m_scope, m_root.file(QStringLiteral("Backup/wrong.zip")));
        ADD_FAILURE() << "a wrong password was let through";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
        // The message has to name the password as the cause without repeating what was typed.
        EXPECT_EQ(std::string(e.what()).find("not-it"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(QFile::exists(m_root.file(QStringLiteral("Backup/wrong.zip"))));
}

TEST_F(PgBackupTest, ARestoreGivesUpUnchangedWhenAWorkstationHoldsATableTooLong)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    Prepare(cluster);
    const QString zip = Backup();
    ASSERT_TRUE(Sql(kChange));
    const std::string changed = Rows();
    QProcess holder;
    holder.start(cluster->BinDir() + QStringLiteral("/psql"),
                 {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), cluster->Conninfo(m_server.Database)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN; LOCK TABLE company_1.deals IN ACCESS SHARE MODE; SELECT 'held';\n");
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    TPgRestoreOptions options;
    // A short limit of 300 ms makes the restore give up while psql still holds the table.
    options.LockWaitMs = 300;
    try {
        RestorePgBackupArchive(m_server, m_scope, zip, options);
        ADD_FAILURE() << "the restore went on over a held table";
    } catch (const std::runtime_error& e) {
        // PostgreSQL's own wording for an expired lock_timeout, which tells this refusal from any
        // other failure.
        EXPECT_NE(std::string(e.what()).find("lock timeout"), std::string::npos) << e.what();
    }
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(Rows(), changed);
}
