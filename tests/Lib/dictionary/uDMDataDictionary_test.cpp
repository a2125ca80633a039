// The start-up pass of the data dictionary module over a whole data root.
#include "DictionaryFixture.h"
#include "Lib/dictionary/DDSchemaLock.h"
#include "support/ShownBoxes.h"
#include "platform/db/Schema.h"

#include <QDirIterator>

using namespace ddtest;
using kyx::db::Session;

namespace
{

// The dictionary with one more field in Owner ("Phone") and Regt's Control widened to 12.
QByteArray ChangedFields()
{
    // Both replacements must hit: the tests that use this text count on Owner and Regt each having
    // something to rebuild.
    QByteArray f = kFieldsCsv;
    f.replace("Owner,Favorite,,30,Favorite,1,1,\n", "Owner,Favorite,,30,Favorite,1,1,\nOwner,Phone,,40,Phone,1,15,\n");
    f.replace("Regt,Control,,10,Control,1,8,", "Regt,Control,,10,Control,1,12,");
    return f;
}

// The names come in the order the table gives them, so comparing the whole list checks the order
// of the columns as well as their presence.
QStringList Columns(Session& s, const QString& folder, const QString& table)
{
    QStringList names;
    for (const auto& f : kyx::db::TableColumns(s, s.ResolveDatabase(QDir::cleanPath(folder)), table))
        names << f.Name;
    return names;
}

// The part of each path after `from` is appended to `to` as it stands, so both must end in a slash
// or neither. With from "/a/XOQKYX/" the file "/a/XOQKYX/DATA/x" gives "DATA/x". QFile::copy does
// not overwrite, so the target should be a new folder.
void CopyFolderDataDictionary(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

} // namespace

// The Company table has no rows yet at this point, so the folder "Company 1" comes from the active
// company that the host names.
TEST_F(DictionaryFixture, AFreshDataRootGetsEveryTableInEveryFolder)
{
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    // the folders it opened for the work are closed again
    EXPECT_EQ(session->DatabaseNames(), QStringList{Session::dbData});
    struct Where {
        QString folder;
        const char* table;
    };
    // A DATA table is expected in the data folder and in its base template, a COMPANY table in the
    // company's folder and in the base company template, and a TBLS table in the one TBLS folder.
    const Where expected[] = {{folders.DataPath, "Owner"},       {folders.DataPath, "Company"},
                              {folders.BaseDataPath, "Owner"},   {CompanyFolder(1), "Regt"},
                              {folders.BaseCompanyPath, "Regt"}, {folders.TblsPath, "Lookup"}};
    for (const Where& w : expected)
        EXPECT_TRUE(session->TableExists(session->ResolveDatabase(QDir::cleanPath(w.folder)), QLatin1String(w.table)))
            << w.table << " in " << w.folder.toStdString();
    EXPECT_EQ(Columns(*session, folders.DataPath, QStringLiteral("Owner")),
              (QStringList{"Id", "Name", "Migration", "Favorite"}));
    EXPECT_TRUE(QDir(CompanyFolder(1)).exists());
}

// Tables of the same name in different folders must not be one table. The rows get different Ids,
// so if two folders led to the same table both inserts would succeed and each read would show two
// rows instead of one.
TEST_F(DictionaryFixture, TheDataFolderAndTheBaseDataFolderKeepRowsOfTheirOwn)
{
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (1, 'SHARED')"));
    Exec(folders.BaseDataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (2, 'TEMPLATE')"));
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")), QStringList{"1|SHARED"});
    EXPECT_EQ(Rows(folders.BaseDataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")),
              QStringList{"2|TEMPLATE"});
    // The base company template is apart from every company too.
    Exec(CompanyFolder(1), QStringLiteral("INSERT INTO Regt (Id, Control) VALUES (3, 'C1')"));
    EXPECT_TRUE(Rows(folders.BaseCompanyPath, QStringLiteral("Regt"), QStringLiteral("Id")).isEmpty());
}

TEST_F(DictionaryFixture, ASecondStartFindsNothingToDo)
{
    ASSERT_TRUE(Start());
    // The first start logs its work, so its lines must go before the second is judged. The errors
    // are not cleared: the check at the end covers both starts.
    infos.clear();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(infos.isEmpty()) << infos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DictionaryFixture, ANewTableIsSeededFromTheReferenceFolder)
{
    // The file lies in TBLS before the first start, when the Lookup table does not exist yet. Its
    // first line is a remark and the header comes second; two rows in the result show that neither
    // was taken for data, and ALLEGHENY COUNTY arrives without its quotes.
    WriteTbls(QStringLiteral("Lookup.csv"), "# counties of PA\nTableName,Code,Description\n"
                                            "COUNTY,01,ADAMS\nCOUNTY,02,\"ALLEGHENY COUNTY\"\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Rows(folders.TblsPath, QStringLiteral("Lookup"), QStringLiteral("Code, Description")),
              (QStringList{"01|ADAMS", "02|ALLEGHENY COUNTY"}));
}

TEST_F(DictionaryFixture, AChangedTableKeepsItsRowsAndIds)
{
    ASSERT_TRUE(Start());
    // The Ids have gaps and are inserted out of order, so a rebuild that numbered the rows afresh
    // would give 1, 2, 3 instead of 2, 5, 9.
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (9, 'NINE'), (2, 'TWO'), (5, 'FIVE')"));
    Exec(CompanyFolder(1), QStringLiteral("INSERT INTO Regt (Id, Control, Fee1) VALUES (3, 'A0000001', 12500)"));
    // This changes both tables at once: Owner gains a column and Regt's Control grows from 8 to
    // 12, so the rows of each have to survive.
    WriteUpdate(QStringLiteral("ddFields.csv"), ChangedFields());
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")),
              (QStringList{"2|TWO", "5|FIVE", "9|NINE"}));
    EXPECT_TRUE(Columns(*session, folders.DataPath, QStringLiteral("Owner")).contains(QStringLiteral("Phone")));
    EXPECT_EQ(Rows(CompanyFolder(1), QStringLiteral("Regt"), QStringLiteral("Id, Control, Fee1")),
              (QStringList{"3|A0000001|12500"}));
    // the update copy went into TBLS and was set aside
    EXPECT_TRUE(QFile::exists(folders.UpdatePath + QStringLiteral("ddFields.old")));
    EXPECT_FALSE(QFile::exists(folders.UpdatePath + QStringLiteral("ddFields.csv")));
    EXPECT_EQ(dir.read(QStringLiteral("XOQKYX/TBLS/ddFields.csv")), ChangedFields());
}

TEST_F(DictionaryFixture, ABrokenDictionaryLineKeepsTheDictionaryAndTheTables)
{
    kyxtest::ShownBoxes boxes; // the clerk is told of the failure
    ASSERT_TRUE(Start());
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (1, 'ONE')"));
    // The broken text is built on the changed dictionary, not on the original one. Had any of it
    // been applied, Owner would have Phone, which the column check below would show.
    QByteArray broken = ChangedFields();
    broken.replace("Owner,Phone,,40,Phone,1,15,", "Owner,Phone,\"unclosed,40,Phone,1,15,");
    WriteUpdate(QStringLiteral("ddFields.csv"), broken);
    EXPECT_FALSE(Start());
    EXPECT_TRUE(LogHas(errors, QStringLiteral("line 6"))) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("line 6")));
    EXPECT_EQ(Columns(*session, folders.DataPath, QStringLiteral("Owner")),
              (QStringList{"Id", "Name", "Migration", "Favorite"}));
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")), QStringList{"1|ONE"});
    // A refused update is not used up: it keeps its name in UPDATES, and TBLS keeps the former
    // dictionary byte for byte.
    EXPECT_TRUE(QFile::exists(folders.UpdatePath + QStringLiteral("ddFields.csv")));
    EXPECT_EQ(dir.read(QStringLiteral("XOQKYX/TBLS/ddFields.csv")), QByteArray(kFieldsCsv));
}

TEST_F(DictionaryFixture, AnUpdateFileReachesEveryCompany)
{
    ASSERT_TRUE(Start());
    // Companies 1 to 3 have a code and company 4 has NULL, which is the case checked at the end.
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Company (Id, XOQCode) VALUES (1, 'C1'), (2, 'C2'), (3, 'C3'), "
                                          "(4, NULL)"));
    // These starts with company 2 and then 3 active leave each of them with a folder and a Regt
    // table; the insert into company 2 below needs its table to exist.
    for (int id : {2, 3}) {
        activeCompany = id;
        ASSERT_TRUE(Start());
    }
    Exec(CompanyFolder(2), QStringLiteral("INSERT INTO Regt (Id, Control) VALUES (7, 'OLD00007')"));
    WriteUpdate(QStringLiteral("Regt.csv"), "Id,Control,Fee1\n1,UPD00001,5\n");
    // Only company 2 is active when the update is taken in, yet companies 1 and 3 must receive the
    // row too.
    activeCompany = 2;
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    for (int id : {1, 2, 3})
        EXPECT_TRUE(Rows(CompanyFolder(id), QStringLiteral("Regt"), QStringLiteral("Control"))
                        .contains(QStringLiteral("UPD00001")))
            << "company " << id;
    // An update to a company table adds to what is there: the new row 1 comes in and the company's
    // own row 7 stays. For a reference table like Lookup, an update replaces the rows instead.
    EXPECT_EQ(Rows(CompanyFolder(2), QStringLiteral("Regt"), QStringLiteral("Id, Control")),
              (QStringList{"1|UPD00001", "7|OLD00007"}));
    EXPECT_FALSE(QDir(CompanyFolder(4)).exists()); // a company without a host code is not examined
    EXPECT_TRUE(QFile::exists(folders.UpdatePath + QStringLiteral("Regt.old")));
    EXPECT_FALSE(QFile::exists(folders.UpdatePath + QStringLiteral("Regt.csv")));
}

TEST_F(DictionaryFixture, AnUpdateFileForAnUnknownTableIsLoggedAndLeftAlone)
{
    WriteUpdate(QStringLiteral("NoSuchTable.csv"), "Id,Name\n1,X\n");
    // The start still answers true: a file that matches no table is an error in the log, not a
    // reason to fail.
    ASSERT_TRUE(Start());
    EXPECT_TRUE(LogHas(errors, QStringLiteral("NoSuchTable.csv"))) << errors.join(QLatin1Char('\n')).toStdString();
    // It keeps its .csv name, whereas an update that was taken in is renamed to .old.
    EXPECT_TRUE(QFile::exists(folders.UpdatePath + QStringLiteral("NoSuchTable.csv")));
}

TEST_F(DictionaryFixture, AFailingMigrationStatementKeepsItsTableAndTheOthersGoOn)
{
    kyxtest::ShownBoxes boxes; // the clerk is told of the failure
    ASSERT_TRUE(Start());
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (1, 'ONE')"));
    // Each line is a table name, an equals sign and the query that picks the rows to carry over.
    // This one reads a table that does not exist, so it fails when Owner is rebuilt.
    WriteTbls(QStringLiteral("MigrationSQL.txt"), "Owner=select * from NoSuchTable\n");
    // The changed dictionary gives both Owner and Regt a reason to be rebuilt. Without a second
    // table to change, the test could not tell whether the work went on after the failure.
    WriteUpdate(QStringLiteral("ddFields.csv"), ChangedFields());
    EXPECT_FALSE(Start());
    // The message names the table's folder as the examination had it, and the table.
    EXPECT_TRUE(LogHas(errors, QStringLiteral("Migration of table failed: ( ") + folders.DataPath +
                                   QStringLiteral(" ) Owner.db: ")))
        << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("Migration of table failed: (")));
    EXPECT_EQ(Columns(*session, folders.DataPath, QStringLiteral("Owner")),
              (QStringList{"Id", "Name", "Migration", "Favorite"}));
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")), QStringList{"1|ONE"});
    // Regt was rebuilt all the same; the statements stay for the next start
    EXPECT_EQ(kyx::db::TableColumns(*session, session->ResolveDatabase(QDir::cleanPath(CompanyFolder(1))),
                                    QStringLiteral("Regt"))
                  .at(1)
                  .Size,
              12);
    EXPECT_TRUE(QFile::exists(folders.TblsPath + QStringLiteral("MigrationSQL.txt")));
}

TEST_F(DictionaryFixture, AMigrationStatementChoosesTheRowsAndIsUsedOnce)
{
    ASSERT_TRUE(Start());
    // Row 1 has NULL in Migration, and a comparison of NULL with 'Y' is not true, so the query
    // below leaves it out as surely as a row with another letter. That gives the "kept 1 of the 2
    // old rows" in the log.
    Exec(folders.DataPath,
         QStringLiteral("INSERT INTO Owner (Id, Name, Migration) VALUES (1, 'VENDOR', NULL), (2, 'MINE', 'Y')"));
    WriteTbls(QStringLiteral("MigrationSQL.txt"), "Owner=select * from Owner where Migration = 'Y'\n");
    WriteUpdate(QStringLiteral("ddFields.csv"), ChangedFields());
    ASSERT_TRUE(Start());
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")), QStringList{"2|MINE"});
    EXPECT_TRUE(LogHas(infos, QStringLiteral("kept 1 of the 2 old rows")))
        << infos.join(QLatin1Char('\n')).toStdString();
    // Once the rebuild has succeeded the file is gone, so the same filter cannot drop rows again
    // at a later rebuild. After a failure it stays, as the test before this one shows.
    EXPECT_FALSE(QFile::exists(folders.TblsPath + QStringLiteral("MigrationSQL.txt")));
}

TEST_F(DictionaryFixture, AFullDiskDuringARestructureLeavesTheTableAsItWas)
{
    KYX_SQLITE_ONLY("a full disk is made with the file's page limit");
    kyxtest::ShownBoxes boxes; // the clerk is told of the failure
    ASSERT_TRUE(Start());
    // The rows are there to make the copy of the table need more room than the single spare page
    // allowed below. arg replaces both places of %1, so Id and name carry the same number.
    for (int n = 1; n <= 200; ++n)
        Exec(folders.DataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (%1, 'OWNER NUMBER %1')").arg(n));
    const qint64 pages = session->SelectValue(QStringLiteral("PRAGMA main.page_count")).toLongLong();
    // SQLite holds this limit for the connection, not in the file. It works here because the
    // module is given this same session; a second connection would not meet it.
    session->SelectValue(QStringLiteral("PRAGMA main.max_page_count = %1").arg(pages + 1));
    WriteUpdate(QStringLiteral("ddFields.csv"), ChangedFields());
    EXPECT_FALSE(Start());
    EXPECT_TRUE(LogHas(errors, QStringLiteral("Owner.db"))) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("Owner.db")));
    // All 200 rows and the old columns must still be there: the half-made copy may not have taken
    // the place of the table.
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id")).size(), 200);
    EXPECT_FALSE(Columns(*session, folders.DataPath, QStringLiteral("Owner")).contains(QStringLiteral("Phone")));
    // The limit has to be lifted on the same session, or the next start would run into it again.
    session->SelectValue(QStringLiteral("PRAGMA main.max_page_count = 1073741823"));
    ASSERT_TRUE(Start()); // room again: the next start finishes the work
    EXPECT_TRUE(Columns(*session, folders.DataPath, QStringLiteral("Owner")).contains(QStringLiteral("Phone")));
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id")).size(), 200);
}

TEST_F(DictionaryFixture, AProgramKilledInARestructureLeavesTheOldTableAndTheNextStartFinishes)
{
    KYX_SQLITE_ONLY("the kill is a copy of the files with their rollback journal");
    kyxtest::ShownBoxes boxes; // the clerk is told of the failure
    ASSERT_TRUE(Start());
    Exec(folders.DataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (1, 'ONE'), (2, 'TWO')"));
    WriteUpdate(QStringLiteral("ddFields.csv"), ChangedFields());
    // The files as a kill would leave them: taken while the rebuild's transaction is open.
    const QString crash = dir.path() + QStringLiteral("/crash/XOQKYX/");
    TDDHost host = Host();
    bool killed = false;
    // The hook runs inside the module's work, while the change to Owner is not yet committed, so
    // the copy holds the database together with its rollback journal. The exception then ends this
    // start in the original root; only the copy stands for the killed program.
    host.StepHook = [&](const QString& table, const QString& step) {
        // Owner exists in the data folder and in the base data folder, so the step can come more
        // than once. The flag keeps the copy to the first time.
        if (!killed && table == QLatin1String("Owner") && step == QLatin1String("replaced")) {
            killed = true;
            CopyFolderDataDictionary(folders.ExePath, crash);
            throw std::runtime_error("killed");
        }
    };
    // The answer is not looked at. The text "killed" in the box shows that the hook was reached
    // and threw.
    Start(host);
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("killed")));
    // Without the journal the copy would not have been taken inside the transaction, and the
    // checks that follow would prove nothing about a kill.
    ASSERT_TRUE(QFile::exists(crash + QStringLiteral("DATA/Tables.sqlite-journal")));
    // The killed program's lock file names a process that is gone.
    QByteArray lock = dir.read(QStringLiteral("crash/XOQKYX/SCHEMA.LCK"));
    // Only the first line, the process number, is exchanged: "1234\nrest" becomes "2147480\nrest".
    // The copied file names the running test itself, a process that still exists, so the lock
    // would otherwise look held.
    lock = "2147480\n" + lock.mid(lock.indexOf('\n') + 1);
    Write(crash + QStringLiteral("SCHEMA.LCK"), lock);
    // From here on Start, Rows and Columns work on the copy, since the test hands them paths from
    // folders. The session still points to the former data folder, which is why it is opened anew
    // afterwards.
    folders = TDDFolders{crash,
                         crash + QStringLiteral("TBLS/"),
                         crash + QStringLiteral("DATA/"),
                         crash + QStringLiteral("DATA/BASE/"),
                         crash + QStringLiteral("DATA/BASE/COMPANY"),
                         crash + QStringLiteral("DATA/BASE/DATA"),
                         crash + QStringLiteral("UPDATES/"),
                         QString()};
    OpenSession();
    // These two checks come before any start on the copy. SQLite rolls the journal back when the
    // database is first read, so the old columns and rows must be there without the module's help.
    EXPECT_EQ(Columns(*session, folders.DataPath, QStringLiteral("Owner")),
              (QStringList{"Id", "Name", "Migration", "Favorite"}));
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")),
              (QStringList{"1|ONE", "2|TWO"}));
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Columns(*session, folders.DataPath, QStringLiteral("Owner")).contains(QStringLiteral("Phone")));
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")),
              (QStringList{"1|ONE", "2|TWO"}));
}

TEST_F(DictionaryFixture, AnotherWorkstationsLockIsWaitedOnThenReported)
{
    // This lock is held until the end of the test, so the start can never get it. Acquire(0) does
    // not need to wait, as nobody else uses this scratch folder.
    TDDSchemaLock other(folders.ExePath);
    ASSERT_TRUE(other.Acquire(0));
    std::unique_ptr<TdmDataDictionary> module;
    kyxtest::ShownBoxes boxes;
    EXPECT_FALSE(Start(Host()));
    const QStringList shown = boxes.Texts();
    // One box, not one for each table or folder, and below it no Owner table: without the lock the
    // start gave up before making any.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("another workstation")));
    EXPECT_FALSE(session->TableExists(Session::dbData, QStringLiteral("Owner")));
}

TEST_F(DictionaryFixture, AReferenceTableKeepsItsRowsWithoutAnUpdateAndTakesAnUpdateWhole)
{
    ASSERT_TRUE(Start());
    Exec(folders.TblsPath, QStringLiteral("INSERT INTO Lookup (TableName, Code) VALUES ('STATECODE', 'PA')"));
    QByteArray wider = kFieldsCsv;
    // Code grows from 10 to 12, so Lookup has to change although no Lookup.csv has come; the row
    // PA must survive that.
    wider.replace("Lookup,Code,,10,Code,1,10,", "Lookup,Code,,10,Code,1,12,");
    WriteUpdate(QStringLiteral("ddFields.csv"), wider);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Rows(folders.TblsPath, QStringLiteral("Lookup"), QStringLiteral("Code")), QStringList{"PA"});
    WriteUpdate(QStringLiteral("Lookup.csv"), "TableName,Code\nSTATECODE,NJ\n");
    ASSERT_TRUE(Start());
    // PA is gone, not joined by NJ: the update is the whole content of a reference table.
    EXPECT_EQ(Rows(folders.TblsPath, QStringLiteral("Lookup"), QStringLiteral("Code")), QStringList{"NJ"});
}

// A row whose name is one character too long for its column is refused and named, never stored cut.
TEST_F(DictionaryFixture, ImportTextFileNumbersEmptyIdsAndGoesOnAfterABadRow)
{
    kyxtest::ShownBoxes boxes; // the clerk is told of the failure
    ASSERT_TRUE(Start());
    auto module = Module(Host());
    // The header's ID meets the column Id in spite of the case, and Unknown has no column and is
    // passed over. FIRST and THIRD have no Id and get 1 and 3, their places among the data rows,
    // not 8 as the next after 7. The second 7 is refused as a duplicate, and the last name has 21
    // letters for a column of 20.
    const QString csv = dir.write(QStringLiteral("owners.csv"), "ID,Name,Unknown\n,FIRST,x\n7,SECOND\n,THIRD\n"
                                                                "7,DUPLICATE\n8,ABCDEFGHIJKLMNOPQRSTU\n");
    module->ImportTextFile(csv, folders.DataPath + QStringLiteral("Owner.db"), nullptr);
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Owner"), QStringLiteral("Id, Name")),
              (QStringList{"1|FIRST", "3|THIRD", "7|SECOND"}));
    // The message gives the values of the refused row one below the other, so the clerk can find
    // it in the file.
    EXPECT_TRUE(LogHas(errors, QStringLiteral("Error saving record: 7\nDUPLICATE")));
    EXPECT_TRUE(LogHas(errors, QStringLiteral("Error saving record: 8\nABCDEFGHIJKLMNOPQRSTU")));
    // A missing file is reported in the log and in a box, and the call returns without throwing.
    module->ImportTextFile(dir.file(QStringLiteral("none.csv")), folders.DataPath + QStringLiteral("Owner.db"),
                           nullptr);
    EXPECT_TRUE(LogHas(errors, QStringLiteral("Missing file ")));
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("Missing file ")));
}

TEST_F(DictionaryFixture, AOneTimeMigrationFillsEachCompanyFromTheOlderInstallation)
{
    // The older installation: its company table and one table of every company's registrations. Its folder has a
    // name of its own: on the server a folder's schema is named after the folder's last part, and an older
    // installation's "DATA" would be this one's, its Company table in the place of this Company table.
    const QString old = dir.path() + QStringLiteral("/old");
    QDir().mkpath(old + QStringLiteral("/OLDDATA"));
    {
        // The block closes this session before the start, so the older installation's files are
        // not held open when the module reads them.
        Session oldSession;
        oldSession.OpenDatabase(QStringLiteral("OldData"), old + QStringLiteral("/OLDDATA"));
        const QString in = QStringLiteral("OldData");
        oldSession.ExecSQL(QStringLiteral("CREATE TABLE Company (CompanyId INTEGER, Name TEXT)"), {}, in);
        oldSession.ExecSQL(QStringLiteral("INSERT INTO Company VALUES (5, 'FIVE'), (6, 'SIX')"), {}, in);
        oldSession.ExecSQL(QStringLiteral("CREATE TABLE RegtAll (Id INTEGER, Control TEXT, CompanyId INTEGER)"), {}, in);
        oldSession.ExecSQL(QStringLiteral("INSERT INTO RegtAll VALUES (1, 'A5', 5), (2, 'B5', 5), (3, 'A6', 6)"), {}, in);
    }
    // Root replaces the mark (Root), in either spelling, in table locations and queries. The
    // numbered lines under [Regt] make up one query, and FilterFields names the column that
    // divides its rows among the companies: CompanyId 5 takes A5 and B5, CompanyId 6 takes A6.
    Write(
        folders.ExePath + QStringLiteral("OneTimeMigrationSQL.Ini"),
        "[Config]\nRoot=" + old.toUtf8() +
            "\n[Company Table]\nTableLoc=(Root)OLDDATA\nKeyField=CompanyId\nTableName=Company.db\n"
            "[Regt]\n1=select Id, Control\n2=from \"(ROOT)OLDDATA/RegtAll.db\"\n[Regt Config]\nFilterFields=CompanyId\n");
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(CompanyFolder(5), QStringLiteral("Regt"), QStringLiteral("Id, Control")),
              (QStringList{"1|A5", "2|B5"}));
    EXPECT_EQ(Rows(CompanyFolder(6), QStringLiteral("Regt"), QStringLiteral("Id, Control")), QStringList{"3|A6"});
    // the file is set aside (under a name with the time) and not taken for a one-time file again
    EXPECT_FALSE(QFile::exists(folders.ExePath + QStringLiteral("OneTimeMigrationSQL.Ini")));
}

TEST_F(DictionaryFixture, AOneTimeMigrationWhoseOlderInstallationCannotBeReadSaysSo)
{
    // The root does not exist, so the list of companies cannot be read. This is logged, but the
    // start goes on and still answers true.
    Write(folders.ExePath + QStringLiteral("OneTimeMigrationSQL.Ini"),
          "[Config]\nRoot=/nowhere\n[Company Table]\nTableLoc=(Root)DATA\nKeyField=CompanyId\nTableName=Company.db\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(LogHas(errors, QStringLiteral("one-time migration cannot read")))
        << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(session->TableExists(Session::dbData, QStringLiteral("Owner"))); // the normal checks ran
}

TEST_F(DictionaryFixture, EditorServicesGiveTheirTexts)
{
    // These are static and need no module or data root. The two spaces before char are part of the
    // expected text.
    EXPECT_EQ(TdmDataDictionary::SQLDataType(QStringLiteral("ftString"), 20), QStringLiteral("  char(20)"));
    EXPECT_EQ(TdmDataDictionary::SQLDataType(QStringLiteral("ftFloat"), 8), QStringLiteral("numeric(8,2)"));
    EXPECT_EQ(TdmDataDictionary::SQLDataType(QStringLiteral("ftMemo"), 0), QStringLiteral("BLOB(0,1)"));
    EXPECT_EQ(TdmDataDictionary::setNotation(QString()), QStringLiteral("[]"));
    EXPECT_EQ(TdmDataDictionary::setNotation(QStringLiteral("ab")), QStringLiteral("['a','b']"));
}

// An index the dictionary declares since the last start is made on the table where it stands: its rows are not
// copied (on a million deals a copy takes minutes), and the next start finds nothing to do.
TEST_F(DictionaryFixture, ADeclaredIndexIsAddedToAnExistingTableInPlace)
{
    ASSERT_TRUE(Start());
    Exec(CompanyFolder(1), QStringLiteral("INSERT INTO Regt (Id, Control, Fee1) VALUES (3, 'A0000001', 12500)"));
    QByteArray fields = kFieldsCsv;
    fields.replace("Regt,\"__Index ixControl\",Control,9901,ixControl,,0,\n",
                   "Regt,\"__Index ixControl\",Control,9901,ixControl,,0,\n"
                   "Regt,\"__Index ixFee1\",Fee1,9902,ixFee1,,0,\n");
    WriteUpdate(QStringLiteral("ddFields.csv"), fields);
    // Cleared so that the log checked below holds the lines of this start alone; the first start's
    // work on Regt must not be mixed in.
    infos.clear();
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    const QString db = session->ResolveDatabase(QDir::cleanPath(CompanyFolder(1)));
    QStringList names;
    for (const kyx::db::IndexDef& index : kyx::db::TableIndexes(*session, db, QStringLiteral("Regt")))
        names << index.Name;
    EXPECT_TRUE(names.contains(QStringLiteral("ixFee1"))) << names.join(u' ').toStdString();
    // The index that was there before has to remain beside the new one.
    EXPECT_TRUE(names.contains(QStringLiteral("ixControl")));
    EXPECT_EQ(Rows(CompanyFolder(1), QStringLiteral("Regt"), QStringLiteral("Id, Control, Fee1")),
              (QStringList{"3|A0000001|12500"}));
    const QString log = infos.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QLatin1String("Indexes added to Regt"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Rebuilt Regt"))) << log.toStdString();
    infos.clear();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(infos.isEmpty()) << infos.join(QLatin1Char('\n')).toStdString();
}
