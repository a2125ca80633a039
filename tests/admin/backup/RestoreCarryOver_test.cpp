// A restore keeps what the host and the dealer's system hold of the data it replaces: the control-number counters
// that moved on since the backup and the days posted since, so that neither is issued or posted again.
#include "../AdminFixture.h"
#include "CarriedOverWords.h"
#include "admin/backup/RestoreCarryOver.h"
#include "admin/backup/uBackupRestore.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{
using admintest::DataRoot;

struct FakeProgram {
    TAdminEnvironment environment()
    {
        TAdminEnvironment env;
        env.KillAll = env.CloseData = env.ReopenData = env.CheckDictionary = env.ReloadCompany = [] { return true; };
        return env;
    }
};

// The counters and the posting status table as the program keeps them.
void AddCountersAndPostings(const DataRoot& root)
{
    admintest::exec(root.data(), QStringLiteral("ALTER TABLE Company ADD COLUMN CompM1 TEXT COLLATE NOCASE;"
                                                "ALTER TABLE Company ADD COLUMN CompM2 TEXT COLLATE NOCASE;"
                                                "UPDATE Company SET CompM1 = 'A0100', CompM2 = 'I0050';"
                                                "INSERT INTO Company VALUES (2, 'Beta', 0, 'B0009', NULL);"));
    admintest::exec(root.company(), QStringLiteral("CREATE TABLE AIPostStatus(VoucherSeqDate TEXT PRIMARY KEY, "
                                                   "VoucherDate TEXT, Status TEXT, Reference TEXT);"
                                                   "INSERT INTO AIPostStatus VALUES "
                                                   "('20260307', '03/07/2026', 'Invalid Group or IP Address', ''),"
                                                   "('20260308', '03/08/2026', 'Posted to WIP', 'JE1000');"));
}

QString Counters(const DataRoot& root)
{
    return admintest::scalar(root.data(), QStringLiteral("SELECT group_concat(Id || ':' || coalesce(CompM1, '') || "
                                                         "':' || coalesce(CompM2, ''), ',') FROM (SELECT * FROM "
                                                         "Company ORDER BY Id)"));
}

QString Postings(const DataRoot& root)
{
    return admintest::scalar(root.company(), QStringLiteral("SELECT group_concat(VoucherDate || ' ' || Status || ' ' "
                                                            "|| Reference, ',') FROM (SELECT * FROM AIPostStatus "
                                                            "ORDER BY VoucherSeqDate)"));
}

// A data root with counters and postings, backed up.
class RestoreCarryOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddCountersAndPostings(root);
        ASSERT_TRUE(work.DoBackup(zipName).Ok);
    }
    DataRoot root;
    FakeProgram program;
    TBackupRestore work{program.environment(), root.scope};
    const QString zipName = root.dir.file(QStringLiteral("b.zip"));
};

TEST_F(RestoreCarryOverTest, TheCountersThatMovedOnAndTheDaysPostedSinceTheBackupAreKept)
{

    // Since the backup: three registrations and one inquiry number issued for company 1, one registration for
    // company 2; 03/07 and 03/09 posted to the dealer's system, 03/10 tried and refused.
    admintest::exec(root.data(), QStringLiteral("UPDATE Company SET CompM1 = 'A0103', CompM2 = 'I0049' WHERE Id = 1;"
                                                "UPDATE Company SET CompM1 = 'B0010' WHERE Id = 2;"));
    admintest::exec(root.company(),
                    QStringLiteral("UPDATE AIPostStatus SET Status = 'Posted to WIP', Reference = 'JE0999' "
                                   "WHERE VoucherDate = '03/07/2026';"
                                   "INSERT INTO AIPostStatus VALUES ('20260309', '03/09/2026', 'Posted to WIP', 'JE1001'),"
                                   "('20260310', '03/10/2026', 'Invalid Group or IP Address', '');"));
    const TAdminResult restore = work.DoRestore(zipName);
    ASSERT_TRUE(restore.Ok) << restore.Message.toStdString();

    // The inquiry counter set back by hand since is the archive's again: only higher counters are kept.
    EXPECT_EQ(Counters(root), QStringLiteral("1:A0103:I0050,2:B0010:"));
    EXPECT_EQ(Postings(root), QStringLiteral("03/07/2026 Posted to WIP JE0999,03/08/2026 Posted to WIP JE1000,"
                                             "03/09/2026 Posted to WIP JE1001"));
    admintest::ExpectCarriedOverNamed(restore.Warnings.first());
}

// A restore over data that moved on in nothing the host holds says only the day it went back to.
TEST_F(RestoreCarryOverTest, NothingToKeepIsNotMentioned)
{
    const TAdminResult restore = work.DoRestore(zipName);
    ASSERT_TRUE(restore.Ok) << restore.Message.toStdString();
    EXPECT_TRUE(restore.Warnings.first().startsWith(QStringLiteral("The data is now as it was on ")));
    EXPECT_FALSE(restore.Warnings.first().contains(QStringLiteral("Kept"))) << restore.Warnings.first().toStdString();
}

// A restore over a damaged live database is what the restore is for: it goes through, keeps what the other
// database holds, and says that nothing of the damaged one could be kept and what that may bring. The damage
// shows at once (not a database at all, a header with nothing sound behind it) or only when the rows are read (a
// file cut short).
TEST_F(RestoreCarryOverTest, NothingOfADamagedLiveDatabaseCanBeKeptAndTheClerkHearsWhatThatMayBring)
{
    const QByteArray headerOnly = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f');
    const struct {
        const char* what;
        bool dataFile; // else the company's
        const char* damage; // "torn", "header" or "cut"
    } cases[] = {{"a torn data file", true, "torn"},      {"a data file of a header only", true, "header"},
                 {"a data file cut short", true, "cut"},   {"a torn company file", false, "torn"},
                 {"a company file cut short", false, "cut"}};
    const QString counters = QStringLiteral("control numbers issued since the backup may be refused by the host");
    const QString postings = QStringLiteral("days posted to the dealer's system since the backup may be posted again");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Since the backup: registration numbers issued for company 1.
        admintest::exec(root.data(), QStringLiteral("UPDATE Company SET CompM1 = 'A0103' WHERE Id = 1;"));
        const QString file = c.dataFile ? root.data() : root.company();
        const QString damage = QString::fromLatin1(c.damage);
        if (damage == QLatin1String("torn")) {
            root.dir.write(QDir(root.dir.path()).relativeFilePath(file), "torn");
        } else if (damage == QLatin1String("header")) {
            root.dir.write(QDir(root.dir.path()).relativeFilePath(file), headerOnly);
        } else {
            QFile cut(file);
            ASSERT_GT(cut.size(), 4096);
            ASSERT_TRUE(cut.resize(4096)); // the schema page stays, the rows' pages are gone
        }

        const TAdminResult restore = work.DoRestore(zipName);
        ASSERT_TRUE(restore.Ok) << restore.Message.toStdString();
        ASSERT_FALSE(restore.Warnings.isEmpty());
        const QString said = restore.Warnings.first();
        const QString named = c.dataFile ? QStringLiteral("DATA/Tables.sqlite") : QStringLiteral("DATA/Company 1/Tables.sqlite");
        EXPECT_TRUE(said.startsWith(QStringLiteral("The data is now as it was on "))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Nothing could be carried over from the damaged files ") + named + u':'))
            << said.toStdString();
        EXPECT_EQ(said.contains(counters), c.dataFile) << said.toStdString();
        EXPECT_EQ(said.contains(postings), !c.dataFile) << said.toStdString();
        // The sound database's counters are kept as ever; the damaged one's are the archive's.
        EXPECT_EQ(Counters(root), c.dataFile ? QStringLiteral("1:A0100:I0050,2:B0009:") : QStringLiteral("1:A0103:I0050,2:B0009:"));
        EXPECT_EQ(said.contains(QStringLiteral("Kept from the replaced data")), !c.dataFile) << said.toStdString();
    }
}

// Which counter is the later one, as the counter counts: by length, then digits before letters, any case.
TEST(RestoreCarryOver, TheLaterCounterIsKept)
{
    struct Case {
        const char* replaced;
        const char* restored;
        const char* kept;
    };
    const Case cases[] = {{"A0103", "A0100", "A0103"}, {"A0099", "A0100", "A0100"}, {"10000", "9999", "10000"},
                          {"a0105", "A0104", "a0105"}, {"A0109", "A010A", "A010A"}, {"A1", "", "A1"},
                          {"", "A1", "A1"},           {"A0100", "A0100", "A0100"}};
    for (const Case& c : cases) {
        DataRoot root;
        admintest::exec(root.data(), QStringLiteral("ALTER TABLE Company ADD COLUMN CompM1 "
                                                    "TEXT COLLATE NOCASE; ALTER TABLE Company ADD COLUMN CompM2 TEXT;"));
        const QString staged = root.dir.file(QStringLiteral("staged.sqlite"));
        QFile::copy(root.data(), staged);
        admintest::exec(root.data(), QStringLiteral("UPDATE Company SET CompM1 = '%1'").arg(QLatin1String(c.replaced)));
        admintest::exec(staged, QStringLiteral("UPDATE Company SET CompM1 = '%1'").arg(QLatin1String(c.restored)));
        sqlite3* live = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(root.data()).constData(), &live, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        const QStringList lines = CarryOverIntoStaged(live, staged, nullptr, QString()).Lines;
        sqlite3_close(live);
        EXPECT_EQ(admintest::scalar(staged, QStringLiteral("SELECT CompM1 FROM Company")), QLatin1String(c.kept))
            << c.replaced << " over " << c.restored;
        EXPECT_EQ(lines.size(), QLatin1String(c.kept) == QLatin1String(c.restored) ? 0 : 1) << c.replaced;
    }
}

} // namespace
