// The first start on an empty data root: every table of every folder is created, the tables of a folder together.
#include "DictionaryFixture.h"
#include "support/ShownBoxes.h"

#include <sqlite3.h>

using namespace ddtest;

namespace
{

// More tables of the folder DATA, each with a few fields.
struct MoreDataTables {
    QByteArray tables, fields;
};

MoreDataTables DataTables(int count)
{
    MoreDataTables more;
    for (int i = 1; i <= count; ++i) {
        const QByteArray name = "Extra" + QByteArray::number(i);
        more.tables += name + "," + name + ".db,DATA,\n";
        more.fields += name + ",Id,,0,Id,3,0,\n" + name + ",Code,,10,Code,1,10,\n" + name +
                       ",\"__Index Primary\",Id,9900,Primary,P,0,\n";
    }
    return more;
}

int CountCommit(void* count)
{
    ++*static_cast<int*>(count);
    return 0; // the commit goes ahead
}

class FirstStart : public DictionaryFixture
{
protected:
    // A first start on an empty data root with the dictionary given; the commits its session made.
    int CommitsOfAFirstStart(const MoreDataTables& more)
    {
        session.reset();
        QDir(dir.path() + QStringLiteral("/XOQKYX")).removeRecursively();
        for (const QString& f : {folders.TblsPath, folders.DataPath, folders.UpdatePath})
            QDir().mkpath(f);
        WriteTbls(QStringLiteral("ddTables.csv"), QByteArray(kTablesCsv) + more.tables);
        WriteTbls(QStringLiteral("ddFields.csv"), QByteArray(kFieldsCsv) + more.fields);
        OpenSession();
        int commits = 0;
        sqlite3_commit_hook(session->Handle(), CountCommit, &commits);
        const bool started = Start();
        sqlite3_commit_hook(session->Handle(), nullptr, nullptr);
        EXPECT_TRUE(started) << errors.join(u'\n').toStdString();
        return commits;
    }

    bool Exists(const QString& folder, const QString& table)
    {
        return session->TableExists(session->ResolveDatabase(QDir::cleanPath(folder)), table);
    }
};

} // namespace

// Each commit syncs the file and its journal to disk: a folder of many tables is committed once, not per table.
TEST_F(FirstStart, TheCommitsDoNotGrowWithTheTablesOfAFolder)
{
    KYX_SQLITE_ONLY("the commits are counted with the embedded engine's commit hook");
    const int few = CommitsOfAFirstStart({});
    const int many = CommitsOfAFirstStart(DataTables(6));
    EXPECT_EQ(many, few);
    for (const QString& folder : {folders.DataPath, folders.BaseDataPath})
        for (int i = 1; i <= 6; ++i)
            EXPECT_TRUE(Exists(folder, QStringLiteral("Extra%1").arg(i))) << i << " in " << folder.toStdString();
}

// A table whose definition SQLite refuses is reported and left out; the tables made with it in the same
// transaction stay, and the next start tries it again.
TEST_F(FirstStart, ATableThatCannotBeMadeIsLeftOutAndTheOthersOfItsFolderStay)
{
    kyxtest::ShownBoxes boxes; // the clerk is told of the failure
    MoreDataTables more = DataTables(3);
    more.tables += "Broken,Broken.db,DATA,\n";
    more.fields += "Broken,Id,,0,Id,3,0,\nBroken,Code,,10,Code,1,10,\nBroken,Code2,,20,Code,1,10,\n";
    session.reset();
    WriteTbls(QStringLiteral("ddTables.csv"), QByteArray(kTablesCsv) + more.tables);
    WriteTbls(QStringLiteral("ddFields.csv"), QByteArray(kFieldsCsv) + more.fields);
    OpenSession();
    EXPECT_FALSE(Start());
    EXPECT_TRUE(LogHas(errors, QStringLiteral("Broken.db"))) << errors.join(u'\n').toStdString();
    for (const QString& folder : {folders.DataPath, folders.BaseDataPath}) {
        EXPECT_FALSE(Exists(folder, QStringLiteral("Broken"))) << folder.toStdString();
        for (const char* table : {"Owner", "Company", "Extra1", "Extra2", "Extra3"})
            EXPECT_TRUE(Exists(folder, QLatin1String(table))) << table << " in " << folder.toStdString();
    }
    EXPECT_TRUE(Exists(CompanyFolder(1), QStringLiteral("Regt")));
    errors.clear();
    EXPECT_FALSE(Start());
    EXPECT_TRUE(LogHas(errors, QStringLiteral("Broken.db"))) << errors.join(u'\n').toStdString();
}
