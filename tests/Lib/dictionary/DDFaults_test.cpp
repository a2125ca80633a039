// The data dictionary's start-up pass under faults: a kill during the pass over every company, an older
// dictionary reappearing in the program folder, a full disk while a shipped file is installed, bad bytes in an
// update file.
#include "DictionaryFixture.h"
#include "support/ShownBoxes.h"
#include "platform/db/Schema.h"
#include "platform/text/SafeFile.h"
#include "support/ServerTestDatabase.h"

#include <QDirIterator>

using namespace ddtest;
using kyx::db::Session;

namespace
{

QByteArray WiderControlFaults()
{
    QByteArray f = kFieldsCsv;
    f.replace("Regt,Control,,10,Control,1,8,", "Regt,Control,,10,Control,1,12,");
    return f;
}

QByteArray WithPhone()
{
    QByteArray f = kFieldsCsv;
    f.replace("Owner,Favorite,,30,Favorite,1,1,\n", "Owner,Favorite,,30,Favorite,1,1,\nOwner,Phone,,40,Phone,1,15,\n");
    return f;
}

void CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

class DDFaults : public DictionaryFixture
{
protected:
    kyxtest::ShownBoxes boxes; // each fault here is also told to the clerk
    int ControlWidth(int company)
    {
        for (const auto& f : kyx::db::TableColumns(*session, session->ResolveDatabase(QDir::cleanPath(CompanyFolder(company))),
                                                   QStringLiteral("Regt")))
            if (f.Name == QLatin1String("Control"))
                return f.Size;
        return -1;
    }
    void UseRoot(const QString& root)
    {
        folders = ddtest::DataRootFolders(root, folders.ShippedPath);
        OpenSession();
    }
    QString Marker() const { return folders.ExePath + QStringLiteral("AllCompanyUpdate.pending"); }
};

} // namespace

// Killed while the new layout was being taken to the second of two companies, the next start (with the first
// company current) finishes the pass: the marker, not the update file, drives it.
TEST_F(DDFaults, AKillDuringThePassOverEveryCompanyIsFinishedAtTheNextStart)
{
    KYX_SQLITE_ONLY("the kill is a copy of the files with their rollback journal");
    ASSERT_TRUE(Start());
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Company (Id, XOQCode) VALUES (1, 'C1'), (2, 'C2')"));
    activeCompany = 2;
    ASSERT_TRUE(Start());
    Exec(CompanyFolder(2), QStringLiteral("INSERT INTO Regt (Id, Control) VALUES (7, 'OLD00007')"));
    WriteUpdate(QStringLiteral("ddFields.csv"), WiderControlFaults());

    const QString crash = dir.path() + QStringLiteral("/crash/XOQKYX/");
    TDDHost host = Host();
    int regtRebuilds = 0; // base company, company 1, company 2
    host.StepHook = [&](const QString& table, const QString& step) {
        if (table == QLatin1String("Regt") && step == QLatin1String("replaced") && ++regtRebuilds == 3) {
            CopyFolder(folders.ExePath, crash); // the files as a kill leaves them
            throw std::runtime_error("killed");
        }
    };
    activeCompany = 1;
    Start(host);
    ASSERT_EQ(regtRebuilds, 3);
    QFile::remove(crash + QStringLiteral("SCHEMA.LCK")); // the killed program's lock is gone with it
    UseRoot(crash);
    EXPECT_TRUE(QFile::exists(Marker()));
    EXPECT_FALSE(QFile::exists(folders.UpdatePath + QStringLiteral("ddFields.csv"))); // already set aside
    EXPECT_EQ(ControlWidth(2), 8);

    infos.clear();
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ControlWidth(1), 12);
    EXPECT_EQ(ControlWidth(2), 12);
    EXPECT_EQ(Rows(CompanyFolder(2), QStringLiteral("Regt"), QStringLiteral("Id, Control")), QStringList{"7|OLD00007"});
    EXPECT_TRUE(LogHas(infos, QStringLiteral("did not reach every company"))) << infos.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(Marker()));
}

TEST_F(DDFaults, ACompanyThatBecomesCurrentHasItsTablesChecked)
{
    ASSERT_TRUE(Start());
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Company (Id, XOQCode) VALUES (1, 'C1'), (3, '')"));
    auto module = Module(Host());
    ASSERT_TRUE(module->DataModuleCreate());
    EXPECT_FALSE(QDir(CompanyFolder(3)).exists()); // no host code: not in the pass over every company
    module->CheckCompanyBecameCurrent(CompanyFolder(3));
    EXPECT_EQ(ControlWidth(3), 8);
}

// A dictionary placed only in UPDATES is applied; the program folder's older copy must not undo it at the next
// start, with or without the record of what the program folder last gave.
TEST_F(DDFaults, AnOlderShippedDictionaryNeverDropsAColumnThatHoldsValues)
{
    for (const bool forgetRecord : {false, true}) {
        SCOPED_TRACE(forgetRecord ? "no record of the shipped copy" : "shipped copy recorded");
        // Each round is an installation of its own: on the server its tables are in the one test database.
        session.reset();
        kyxtest::ClearServerTestDatabase();
        UseRoot(dir.path() + (forgetRecord ? QStringLiteral("/b/XOQKYX/") : QStringLiteral("/a/XOQKYX/")));
        WriteTbls(QStringLiteral("ddTables.csv"), kTablesCsv);
        WriteTbls(QStringLiteral("ddFields.csv"), kFieldsCsv);
        folders.ShippedPath = dir.path() + QStringLiteral("/prog");
        Write(folders.ShippedPath + QStringLiteral("/ddFields.csv"), kFieldsCsv);
        Write(folders.ShippedPath + QStringLiteral("/ddTables.csv"), kTablesCsv);
        ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
        WriteUpdate(QStringLiteral("ddFields.csv"), WithPhone());
        ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
        Exec(folders.DataPath, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                              "1000) INSERT INTO Owner (Id, Name, Phone) SELECT i, 'N', '555-' || i "
                                              "FROM n"));
        if (forgetRecord)
            QFile::remove(folders.TblsPath + QStringLiteral("Shipped.ini"));
        errors.clear();
        ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(Start());
        EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Phone")).size(), 1000);
        EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Phone")).last(), "555-1000");
        EXPECT_EQ(dir.read(folders.TblsPath.mid(dir.path().size() + 1) + QStringLiteral("ddFields.csv")), WithPhone());
        int warnings = 0;
        for (const QString& e : errors)
            warnings += e.contains(folders.ShippedPath + QStringLiteral("/ddFields.csv")) ? 1 : 0;
        EXPECT_EQ(warnings, 1) << errors.join(u'\n').toStdString(); // said once, naming the file
    }
}

TEST_F(DDFaults, AFullDiskWhileAShippedFileIsInstalledKeepsTheOldCopyAndSaysSo)
{
    folders.ShippedPath = dir.path() + QStringLiteral("/prog");
    Write(folders.ShippedPath + QStringLiteral("/reference/Lookup.csv"), "TableName,Code\nSTATE,PA\nSTATE,NJ\n");
    WriteTbls(QStringLiteral("Lookup.csv"), "TableName,Code\nSTATE,PA\n");
    kyx::SetWriteFault([](const QString& path) {
        return path.endsWith(QLatin1String("/Lookup.csv")) ? QStringLiteral("No space left on device") : QString();
    });
    Start();
    kyx::SetWriteFault({});
    EXPECT_EQ(dir.read(QStringLiteral("XOQKYX/TBLS/Lookup.csv")), QByteArray("TableName,Code\nSTATE,PA\n"));
    EXPECT_FALSE(QFile::exists(folders.UpdatePath + QStringLiteral("Lookup.csv")));
    EXPECT_TRUE(LogHas(errors, QStringLiteral("Lookup.csv was not installed"))) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(LogHas(errors, QStringLiteral("No space left on device")));
    EXPECT_FALSE(LogHas(infos, QStringLiteral("Installed Lookup.csv")));
}

// One NUL byte in an update file once hung every start; now the file is refused, named with its line, and the
// tables and the dictionary stay as they were.
TEST_F(DDFaults, ANulByteInAnUpdateFileIsRefusedWithFileAndLine)
{
    ASSERT_TRUE(Start());
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (1, 'ONE')"));
    for (const char* name : {"ddFields.csv", "ddTables.csv", "Owner.csv"}) {
        SCOPED_TRACE(name);
        errors.clear();
        QByteArray bytes = QByteArray(name) == "ddFields.csv" ? WithPhone() : QByteArray(kTablesCsv);
        if (QByteArray(name) == "Owner.csv")
            bytes = "Id,Name\n2,TWO\n";
        bytes.insert(bytes.indexOf('\n') + 3, '\0'); // on line 2
        WriteUpdate(QString::fromLatin1(name), bytes);
        EXPECT_FALSE(Start());
        EXPECT_TRUE(LogHas(errors, folders.UpdatePath + QString::fromLatin1(name) +
                                       QStringLiteral(" line 2: control character 0x00")))
            << errors.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QString::fromLatin1(name) +
                                                        QStringLiteral(" line 2: control character 0x00")));
        boxes.Clear();
        EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")), QStringList{"1|ONE"});
        QFile::remove(folders.UpdatePath + QString::fromLatin1(name));
    }
}
