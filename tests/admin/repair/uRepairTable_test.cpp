/*
 * Exercises TTableRepair, which compares a company's tables with those of a template company,
 * rebuilds the ones that differ and saves what it can of damaged ones. The fixture makes both
 * companies with matching tables, and each test changes the template, the rows or the raw bytes of
 * the database file before calling FixAll. The tests then read the counts and log lines of the
 * result, the company's tables, and the repair folder, which is emptied after a clean run and kept
 * when there is something to look at. Tests that overwrite pages close the databases first and
 * open the company again afterwards.
 */
#include "../AdminFixture.h"
#include "admin/repair/uRepairTable.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
using namespace kyx::db;

// Builds a layout of an integer Id followed by one 20-character string column for each name, so
// one name gives two columns and two names give three.
FieldDefList fields(const QStringList& names)
{
    FieldDefList list{FieldDef{QStringLiteral("Id"), ftInteger, 0, false}};
    for (const QString& n : names)
        list << FieldDef{n, ftString, 20, false};
    return list;
}

const IndexDefList kById{IndexDef{QString(), QStringLiteral("Id"), ixPrimary}};

class RepairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("Company 1/x"), "");
        dir.write(QStringLiteral("BASE/COMPANY/x"), "");
        // A marker from an earlier repair. Whether it is still there after a run shows if the
        // repair folder was emptied or kept.
        dir.write(QStringLiteral("Company 1/Repair/old-work.txt"), "left from before");
        session.OpenDatabase(Session::dbCompany, company());
        session.OpenDatabase(QStringLiteral("template"), templ());
        for (const QString& db : {Session::dbCompany, QStringLiteral("template")}) {
            CreateTable(session, db, QStringLiteral("Regt"), fields({QStringLiteral("Control")}), kById);
            // The OLD_ table exists in both companies, so it could be counted if the prefix were
            // not honoured.
            CreateTable(session, db, QStringLiteral("OLD_Regt"), fields({QStringLiteral("Control")}), kById);
        }
        session.ExecSQL(QStringLiteral("INSERT INTO Regt (Id, Control) VALUES(1, 'A1'), (2, 'A2')"), {}, Session::dbCompany);
    }
    QString company() const { return dir.file(QStringLiteral("Company 1")); }
    QString templ() const { return dir.file(QStringLiteral("BASE/COMPANY")); }
    QString repair() const { return dir.file(QStringLiteral("Company 1/Repair")); }
    // Makes a new repairer for each call, so a test that repairs twice gets counts from the second
    // run alone.
    TTableRepairResult fix()
    {
        TTableRepair repairer(session, company(), templ(), repair());
        return repairer.FixAll();
    }
    QString value(const QString& sql) { return session.SelectValue(sql, {}, Session::dbCompany).toString(); }
    QString joined(const QString& sql) { return admintest::joined(session, sql, Session::dbCompany); }
    // The rows the repair kept in its folder, read past the session under test: from the folder's file, or on the
    // database server through a connection of their own.
    QString keptRows(const QString& sql)
    {
        if (!kyxtest::OnServerEngine())
            return admintest::scalar(repair() + QStringLiteral("/Tables.sqlite"), sql);
        // A separate session, so that the repair folder is not opened as a database in the session
        // under test.
        Session reader;
        reader.OpenDatabase(QStringLiteral("repair"), repair());
        return admintest::joined(reader, sql, QStringLiteral("repair"));
    }

    kyxtest::ScratchDir dir;
    Session session{QStringLiteral("repair")};
};

TEST_F(RepairTest, SoundTablesAreLeftAloneAndTheRepairFolderEmptied)
{
    const TTableRepairResult result = fix();
    EXPECT_TRUE(result.Ok) << result.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.Checked, 1); // OLD_ tables are skipped
    EXPECT_EQ(result.Rebuilt, 0);
    EXPECT_TRUE(QDir(repair()).exists());
    // The marker written in SetUp is gone, while the folder itself remains.
    EXPECT_TRUE(QDir(repair()).entryList(QDir::Files).isEmpty());
}

TEST_F(RepairTest, AChangedLayoutIsRebuiltKeepingTheRows)
{
    // The template is changed and the company left as it was, so the company's Regt now lacks the
    // column Added.
    DropTable(session, QStringLiteral("template"), QStringLiteral("Regt"));
    CreateTable(session, QStringLiteral("template"), QStringLiteral("Regt"),
                fields({QStringLiteral("Control"), QStringLiteral("Added")}), kById);
    const TTableRepairResult result = fix();
    EXPECT_TRUE(result.Ok) << result.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.Rebuilt, 1);
    // Id, Control and Added: the rebuilt table has the template's columns, and the query below
    // shows that the old rows came along.
    EXPECT_EQ(TableColumns(session, Session::dbCompany, QStringLiteral("Regt")).size(), 3);
    EXPECT_EQ(joined(QStringLiteral("SELECT Control FROM Regt ORDER BY Id")), QStringLiteral("A1,A2"));
}

TEST_F(RepairTest, RowsWithRepeatedKeysAreKeptCountedAndTheFolderKept)
{
    // Row 3 repeats the 'A1' of row 1. Rows 4 and 5 both hold NULL, which a unique index does not
    // treat as a repeat, so they must not be taken out.
    session.ExecSQL(QStringLiteral("INSERT INTO Regt (Id, Control) VALUES(3, 'A1'), (4, NULL), (5, NULL)"), {}, Session::dbCompany);
    DropTable(session, QStringLiteral("template"), QStringLiteral("Regt"));
    // The columns stay the same and just the unique index is new; that difference alone has to
    // cause the rebuild which brings the repeated key to light.
    CreateTable(session, QStringLiteral("template"), QStringLiteral("Regt"), fields({QStringLiteral("Control")}),
                kById + IndexDefList{IndexDef{QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}});
    const TTableRepairResult result = fix();
    EXPECT_TRUE(result.Ok) << result.Errors.join(QLatin1Char('\n')).toStdString();
    // Of five rows, 1, 2, 4 and 5 go into the rebuilt table. Row 3 comes after row 1 with the same
    // key and is moved to KEYVIOL_Regt in the repair folder instead of being dropped. The run
    // still counts as Ok.
    EXPECT_EQ(result.KeptRows, 1);
    EXPECT_EQ(joined(QStringLiteral("SELECT Id FROM Regt ORDER BY Id")), QStringLiteral("1,2,4,5"));
    EXPECT_EQ(keptRows(QStringLiteral("SELECT Id FROM KEYVIOL_Regt")), QStringLiteral("3"));
    EXPECT_TRUE(result.LogLines.join(QLatin1Char('\n')).contains(QStringLiteral("1 row(s) with a repeated key")));
}

TEST_F(RepairTest, ADamagedTableWithoutTemplateFailsAndIsReported)
{
    KYX_SQLITE_ONLY("it damages a page of the data folder's file");
    // Notes is made in the company alone, so the template has no layout from which it could be
    // rebuilt.
    CreateTable(session, Session::dbCompany, QStringLiteral("Notes"), fields({QStringLiteral("Text")}), kById);
    // 400 texts of 18 characters are 7200 bytes, more than one 4096-byte page holds, so the
    // table's root becomes an interior page that points to leaves.
    for (int i = 0; i < 400; ++i)
        session.ExecSQL(QStringLiteral("INSERT INTO Notes VALUES(?, ?)"), {i, QString(18, QLatin1Char('n'))},
                        Session::dbCompany);
    // The page number has to be read while the database is still open and sound.
    const int root = value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Notes'")).toInt();
    // Both databases are closed before the file is written behind the engine's back. Opening the
    // company again makes it read the damaged bytes rather than pages it had cached.
    session.CloseDatabase(QStringLiteral("template"));
    session.CloseDatabase(Session::dbCompany);
    QFile file(company() + QStringLiteral("/Tables.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1, so page n starts at (n - 1) * 4096. A root on page 5, for
    // example, is written from byte 16384 + 8 = 16392.
    file.seek(qint64(root - 1) * 4096 + 8); // the interior page's cell pointers
    file.write(QByteArray(64, '\xff'));
    file.close();
    session.OpenDatabase(Session::dbCompany, company());
    const TTableRepairResult result = fix();
    EXPECT_FALSE(result.Ok);
    ASSERT_FALSE(result.Errors.isEmpty());
    EXPECT_TRUE(result.Errors.first().startsWith(QStringLiteral("Notes is damaged")));
    EXPECT_TRUE(QFileInfo::exists(repair() + QStringLiteral("/old-work.txt"))); // kept for inspection
}

TEST_F(RepairTest, ADamagedPageLosesOnlyItsRowsWhichAreCountedLoggedAndKept)
{
    KYX_SQLITE_ONLY("it damages a page of the data folder's file");
    // Here the template lacks Notes too, but the damage is limited to one leaf, so the table can
    // be salvaged instead of given up. The second index gives the table more than its own pages to
    // clean up.
    CreateTable(session, Session::dbCompany, QStringLiteral("Notes"), fields({QStringLiteral("Text")}),
                kById + IndexDefList{IndexDef{QStringLiteral("ByText"), QStringLiteral("Text"), {}}});
    // The number is padded to 12 places, so each text has 17 characters and the 400 rows again
    // need several pages.
    for (int i = 0; i < 400; ++i)
        session.ExecSQL(QStringLiteral("INSERT INTO Notes VALUES(?, ?)"), {i, QStringLiteral("note %1").arg(i, 12)},
                        Session::dbCompany);
    // dbstat lists the pages of each table. OFFSET 1 takes the second leaf by page number, and
    // toInt gives 0 when there is no such page.
    const int leaf = value(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'Notes' AND pagetype = 'leaf' "
                                          "ORDER BY pageno LIMIT 1 OFFSET 1"))
                         .toInt();
    // With 0 the seek below would go to a negative position, so the test stops here.
    ASSERT_GT(leaf, 0);
    session.CloseDatabase(QStringLiteral("template"));
    session.CloseDatabase(Session::dbCompany);
    QFile file(company() + QStringLiteral("/Tables.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The 16 bytes cover the leaf's 8-byte header and the start of its cell pointers, which makes
    // this page unreadable while the other leaves stay intact. Leaf 7, for example, starts at byte
    // 24576.
    file.seek(qint64(leaf - 1) * 4096); // the leaf's page header
    file.write(QByteArray(16, '\xff'));
    file.close();
    session.OpenDatabase(Session::dbCompany, company());

    const TTableRepairResult result = fix();
    ASSERT_TRUE(result.Ok) << result.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.Salvaged, 1);
    const int saved = value(QStringLiteral("SELECT count(*) FROM Notes")).toInt();
    EXPECT_GT(result.LostRows, 0);
    // The number of lost rows depends on how many fitted on the page, so the test checks the sum:
    // a row is either saved or counted as lost.
    EXPECT_EQ(saved + result.LostRows, 400);
    EXPECT_EQ(value(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok")); // no page of it is left behind
    // The undamaged table in the same file keeps its two rows.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Regt")), QStringLiteral("2"));
    EXPECT_TRUE(result.LogLines.join(QLatin1Char('\n')).contains(QStringLiteral("could not be read")));
    // A copy of the damaged file stays in the repair folder, so the lost rows can still be looked
    // for later.
    EXPECT_TRUE(QFileInfo::exists(repair() + QStringLiteral("/Damaged-Tables.sqlite")));
    EXPECT_TRUE(QFileInfo::exists(repair() + QStringLiteral("/old-work.txt"))); // the folder is not emptied
}

TEST_F(RepairTest, NoTemplateCompanyAborts)
{
    // This folder is never created. FixAll must throw before it touches a table, as the row count
    // afterwards shows.
    TTableRepair repairer(session, company(), dir.file(QStringLiteral("nowhere")), repair());
    EXPECT_THROW(repairer.FixAll(), std::runtime_error);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Regt")), QStringLiteral("2"));
}

} // namespace

namespace
{
// The index name becomes part of the name of the full-text table, Regt$ixControlContains, which
// the last queries read directly.
const IndexDef kControlContains{QStringLiteral("ixControlContains"), QStringLiteral("Control"), ixContains};
}

// A contains-index's own tables are no tables of their own to check or rebuild; a table rebuilt to its template's
// layout gets the template's contains-index, holding the rows kept.
TEST_F(RepairTest, ContainsIndexesAreNoTablesOfTheirOwnAndComeBackWithARebuiltTable)
{
    KYX_SQLITE_ONLY("the contains-index's own tables are the embedded engine's full-text tables");
    // The index is added on both sides, so the layouts still agree and the first run must rebuild
    // nothing. Checked stays 1 although the index has brought tables of its own into the file.
    CreateIndex(session, QStringLiteral("template"), QStringLiteral("Regt"), kControlContains);
    CreateIndex(session, Session::dbCompany, QStringLiteral("Regt"), kControlContains);
    TTableRepairResult result = fix();
    EXPECT_TRUE(result.Ok) << result.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.Checked, 1);
    EXPECT_EQ(result.Rebuilt, 0);

    // The company's Regt is made again without the contains-index. The missing index is the one
    // difference from the template, and it has to lead to a rebuild.
    DropTable(session, Session::dbCompany, QStringLiteral("Regt"));
    CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), fields({QStringLiteral("Control")}), kById);
    session.ExecSQL(QStringLiteral("INSERT INTO Regt VALUES(1, 'AAA1'), (2, 'BBB2')"), {}, Session::dbCompany);
    result = fix();
    EXPECT_TRUE(result.Ok) << result.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.Rebuilt, 1);
    EXPECT_TRUE(TableIndexes(session, Session::dbCompany, QStringLiteral("Regt")).contains(kControlContains));
    // Added after the repair, to show that the index also follows new rows and does not just hold
    // the ones it was built from.
    session.ExecSQL(QStringLiteral("INSERT INTO Regt VALUES(3, 'BBB22')"), {}, Session::dbCompany);
    // The inner double quotes make BB2 a full-text string. It occurs in 'BBB2' (row 2) and 'BBB22'
    // (row 3), while AAA occurs in 'AAA1' (row 1) alone.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(rowid) FROM \"Regt$ixControlContains\"('\"BB2\"')")),
              QStringLiteral("2,3"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(rowid) FROM \"Regt$ixControlContains\"('\"AAA\"')")),
              QStringLiteral("1"));
}
