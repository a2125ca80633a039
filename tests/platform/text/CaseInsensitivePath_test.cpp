/*
 * Checks path lookup that ignores case, against a small folder tree that the fixture writes anew
 * for each test. findPathIgnoringCase must give the path as the disk spells it, or an empty string
 * when some part does not exist; resolvePathIgnoringCase corrects the leading parts that exist and
 * keeps the rest as asked. The listing functions get a folder made inside their own test. Expected
 * paths are compared in full, so one wrongly cased folder name is enough to fail.
 */
#include "platform/text/CaseInsensitivePath.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using kyx::findPathIgnoringCase;
using kyx::resolvePathIgnoringCase;

class CaseInsensitivePathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("Data/Company 1/ConfdAgree.ini"), "x");
        dir.write(QStringLiteral("Data/XOCONFIG.INI"), "x");
        // Two names that differ only in case: an exact match is taken first.
        dir.write(QStringLiteral("Twins/file.txt"), "lower");
        // Needs a file system that tells case apart; on one that does not, this write would land
        // in file.txt and the two Twins rows could not both hold.
        dir.write(QStringLiteral("Twins/FILE.TXT"), "upper");
    }
    QString p(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    kyxtest::ScratchDir dir;
};

TEST_F(CaseInsensitivePathTest, FindsExistingEntriesWhateverTheirCase)
{
    struct Case {
        const char* asked;
        const char* found; // nullptr: not found
    };
    const Case cases[] = {
        {"Data/XOCONFIG.INI", "Data/XOCONFIG.INI"},
        {"data/xoconfig.ini", "Data/XOCONFIG.INI"},
        {"DATA/company 1/CONFDAGREE.INI", "Data/Company 1/ConfdAgree.ini"},
        {"data/COMPANY 1", "Data/Company 1"},
        {"data/company 1/", "Data/Company 1/"},
        {"Twins/file.txt", "Twins/file.txt"},
        {"Twins/FILE.TXT", "Twins/FILE.TXT"},
        {"data/missing.ini", nullptr},
        {"nowhere/XOCONFIG.INI", nullptr},
    };
    for (const Case& c : cases) {
        // QString compares a null string equal to an empty one, so a missing path passes with
        // either.
        const QString expected = c.found ? p(QString::fromUtf8(c.found)) : QString();
        EXPECT_EQ(findPathIgnoringCase(p(QString::fromUtf8(c.asked))), expected) << c.asked;
    }
}

TEST_F(CaseInsensitivePathTest, ResolvesTheExistingPartAndKeepsTheRest)
{
    // XOCONFIG.INI exists and shares the first letters, but only a whole name may match: the
    // folder is corrected, the file name stays as asked.
    EXPECT_EQ(resolvePathIgnoringCase(p(QStringLiteral("DATA/XOCONFIGDUQ.INI"))),
              p(QStringLiteral("Data/XOCONFIGDUQ.INI")));
    // New is the first part missing from the disk, so everything from there on is kept.
    EXPECT_EQ(resolvePathIgnoringCase(p(QStringLiteral("data/New/Sub/f.ini"))),
              p(QStringLiteral("Data/New/Sub/f.ini")));
    EXPECT_EQ(resolvePathIgnoringCase(p(QStringLiteral("Data/XOCONFIG.INI"))), p(QStringLiteral("Data/XOCONFIG.INI")));
}

TEST_F(CaseInsensitivePathTest, RelativePathsStayRelative)
{
    // The current folder belongs to the whole process, so it is put back for later tests; EXPECT
    // rather than ASSERT lets a failed check still reach that line.
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(findPathIgnoringCase(QStringLiteral("data/xoconfig.ini")), QStringLiteral("Data/XOCONFIG.INI"));
    EXPECT_EQ(findPathIgnoringCase(QStringLiteral("./data/xoconfig.ini")), QStringLiteral("./Data/XOCONFIG.INI"));
    QDir::setCurrent(old);
}

// The listings by the start or the end of a name find what the name filters "prefix*" and "*suffix" find: names in
// any case, of the kinds asked for, never "." or "..".
TEST_F(CaseInsensitivePathTest, ListsEntriesByTheStartOrTheEndOfTheirNameWhateverTheirCase)
{
    dir.write(QStringLiteral("Ref/Fees.csv"), "x");
    dir.write(QStringLiteral("Ref/COUNTY.CSV"), "x");
    // Holds ".csv" in the middle only, so matching anywhere in the name would wrongly list it.
    dir.write(QStringLiteral("Ref/notes.csv.old"), "x");
    dir.write(QStringLiteral("Ref/fees.txt"), "x");
    // A folder with a file's ending: it may appear only when QDir::Dirs is among the filters.
    QDir().mkpath(p(QStringLiteral("Ref/archive.csv")));
    const auto names = [](const QFileInfoList& entries) {
        QStringList list;
        for (const QFileInfo& entry : entries)
            list << entry.fileName();
        // The order of the listing is not under test. This sort is case sensitive, which puts
        // "archive.csv" after "Fees.csv" in the expected lists.
        list.sort();
        return list;
    };
    struct Case {
        bool byEnd;
        const char* part;
        QDir::Filters filters;
        QStringList expected;
    };
    const Case cases[] = {
        {true, ".csv", QDir::Files, {QStringLiteral("COUNTY.CSV"), QStringLiteral("Fees.csv")}},
        {true,
         ".csv",
         QDir::Files | QDir::Dirs,
         {QStringLiteral("COUNTY.CSV"), QStringLiteral("Fees.csv"), QStringLiteral("archive.csv")}},
        {true, ".xls", QDir::Files, {}},
        {false, "fees", QDir::Files, {QStringLiteral("Fees.csv"), QStringLiteral("fees.txt")}},
        {false, "FEES.", QDir::Files, {QStringLiteral("Fees.csv"), QStringLiteral("fees.txt")}},
        {false, "arch", QDir::Dirs, {QStringLiteral("archive.csv")}},
    };
    const QString folder = p(QStringLiteral("Ref"));
    for (const Case& c : cases) {
        const QLatin1String part(c.part);
        const QFileInfoList found = c.byEnd ? kyx::entriesEndingWith(folder, part, c.filters)
                                            : kyx::entriesStartingWith(folder, part, c.filters);
        EXPECT_EQ(names(found), c.expected) << c.part;
    }
    EXPECT_TRUE(kyx::entriesEndingWith(p(QStringLiteral("Nowhere")), QLatin1String(".csv"), QDir::Files).isEmpty());
}

TEST(CaseInsensitivePath, EmptyPath)
{
    EXPECT_TRUE(findPathIgnoringCase(QString()).isEmpty());
    EXPECT_TRUE(resolvePathIgnoringCase(QString()).isEmpty());
}
