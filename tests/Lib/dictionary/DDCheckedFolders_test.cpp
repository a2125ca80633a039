// A start looks at a folder's tables one by one only when something changed since a look found it in line.
#include "DictionaryFixture.h"
#include "Lib/dictionary/DDSchemaLock.h"
#include "platform/db/Engine.h"
#include "platform/db/Schema.h"
#include "support/ShownBoxes.h"

#include <functional>

using namespace ddtest;
using kyx::db::Session;

namespace
{

// Regt's Control widened to 12.
QByteArray WiderControl()
{
    // The search text must match the fixture's row exactly. If that row is reworded there, nothing
    // is replaced, the width stays 8 and the cases that wait for 12 fail.
    QByteArray f = kFieldsCsv;
    f.replace("Regt,Control,,10,Control,1,8,", "Regt,Control,,10,Control,1,12,");
    return f;
}

QString Clean(const QString& folder)
{
    // Some folder paths end in a slash and others do not. Cleaning gives both one form, so that
    // paths can be compared as text and the same folder is resolved to the same database.
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

class CheckedFoldersTest : public DictionaryFixture
{
protected:
    // The embedded files give their table definitions in one statement; the server is checked in full every time.
    bool Embedded() const { return session->GetEngine().EngineKind() == kyx::db::Engine::Kind::Sqlite; }

    QStringList lookedAt; // "ALIAS clean-folder" of every folder looked at table by table

    // Starts the module with a hook that notes each folder looked at table by table. The list is
    // emptied first, so after the call it tells about this one start and not about earlier ones.
    bool StartWatched()
    {
        lookedAt.clear();
        TDDHost host = Host();
        host.TableByTable = [this](const QString& alias, const QString& folder) {
            lookedAt << alias + u' ' + Clean(folder);
        };
        return Start(host);
    }

    QString Looked(const QString& alias, const QString& folder) const { return alias + u' ' + Clean(folder); }

    // Every folder a start with company 1 current looks at.
    QStringList EveryFolder() const
    {
        // The order counts: the main test compares its first watched start with this list
        // unsorted. The paths are read at the time of the call, so after a move of the data root
        // they name the new place.
        return {Looked(QStringLiteral("DATA"), folders.DataPath), Looked(QStringLiteral("COMPANY"), CompanyFolder(1)),
                Looked(QStringLiteral("COMPANY"), folders.BaseCompanyPath),
                Looked(QStringLiteral("DATA"), folders.BaseDataPath), Looked(QStringLiteral("TBLS"), folders.TblsPath)};
    }

    // A data root of its own under the scratch folder, with the small dictionary, and a session on it.
    void UseDataRoot(const QString& name)
    {
        // The old session goes before the paths change, and the new one is opened last, when the
        // folders and the dictionary's CSV files are in place.
        session.reset();
        PointAt(name);
        for (const QString& f : {folders.TblsPath, folders.DataPath, folders.UpdatePath})
            QDir().mkpath(f);
        WriteTbls(QStringLiteral("ddTables.csv"), kTablesCsv);
        WriteTbls(QStringLiteral("ddFields.csv"), kFieldsCsv);
        // One case switches to company 2, so the next data root has to be set back to company 1.
        activeCompany = 1;
        // The main test ends each case by expecting no errors, so messages from the case before
        // must not remain.
        errors.clear();
        infos.clear();
        OpenSession();
    }

    // The folders of the data root under the scratch folder's `name`.
    void PointAt(const QString& name)
    {
        // The base company and base data paths have no closing slash, unlike the others, which is
        // one reason the comparisons go through Clean.
        const QString root = dir.path() + u'/' + name + QStringLiteral("/XOQKYX/");
        folders.ExePath = root;
        folders.TblsPath = root + QStringLiteral("TBLS/");
        folders.DataPath = root + QStringLiteral("DATA/");
        folders.BasePath = root + QStringLiteral("DATA/BASE/");
        folders.BaseCompanyPath = root + QStringLiteral("DATA/BASE/COMPANY");
        folders.BaseDataPath = root + QStringLiteral("DATA/BASE/DATA");
        folders.UpdatePath = root + QStringLiteral("UPDATES/");
    }

    // The data root moved (its files stay the same files) or copied (every file a new one) under another name.
    void MoveDataRoot(const QString& from, const QString& to, bool copy)
    {
        // The session is closed before the files are renamed or copied, so that no database file
        // is open under its old path. It is opened again only when the paths point at the new
        // root.
        session.reset();
        const QString source = dir.path() + u'/' + from, target = dir.path() + u'/' + to;
        if (copy)
            CopyTree(source, target);
        else
            ASSERT_TRUE(QDir().rename(source, target));
        PointAt(to);
        OpenSession();
    }

    static void CopyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        // Leaving out the dot entries keeps the recursion from entering the same folder again or
        // climbing to its parent. Hidden files are asked for so that the copy is complete.
        for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isDir())
                CopyTree(entry.filePath(), to + u'/' + entry.fileName());
            else
                ASSERT_TRUE(QFile::copy(entry.filePath(), to + u'/' + entry.fileName()));
        }
    }

    static QByteArray ReadFile(const QString& path)
    {
        // A file that cannot be opened and an empty file both give an empty array, so a caller
        // that depends on the content has to check for that.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The quoted schema name of a folder's database (opened for it when it was not).
    QString Schema(const QString& folder)
    {
        // The name is quoted because callers put it straight into the text of SQL statements,
        // where it cannot be bound as a value.
        return kyx::db::QuoteIdent(session->Schema(session->ResolveDatabase(Clean(folder))));
    }

    // The engine's count of changes to the definitions in the folder's database file.
    qlonglong SchemaVersion(const QString& folder)
    {
        kyx::db::Statement version(*session, QStringLiteral("PRAGMA %1.schema_version").arg(Schema(folder)));
        return version.Step() ? version.ColumnInt64(0) : -1;
    }

    QString DatabaseFile(const QString& folder) const { return QDir(folder).filePath(Session::DatabaseFileName); }

    // Returns -1 for a column that is not there, so a missing column fails a check for 12 just as
    // a wrong width does.
    int ColumnSize(const QString& folder, const QString& table, const QString& column)
    {
        for (const auto& f : kyx::db::TableColumns(*session, session->ResolveDatabase(Clean(folder)), table)) {
            if (f.Name == column)
                return f.Size;
        }
        return -1;
    }

    QStringList Columns(const QString& folder, const QString& table)
    {
        QStringList names;
        for (const auto& f : kyx::db::TableColumns(*session, session->ResolveDatabase(Clean(folder)), table))
            names << f.Name;
        return names;
    }
};

} // namespace

// Each case has a data root of its own and runs through six starts or more. The first makes the
// tables, the second looks at every folder, and the third looks at none. Then the case makes its
// change, the fourth start must look at exactly the folders named, and after two more starts
// nothing may be looked at again.
TEST_F(CheckedFoldersTest, TheTableByTableLookIsSkippedOnlyWhereNothingChanged)
{
    if (!Embedded())
        GTEST_SKIP() << "the server's folders are looked at table by table at every start";
    // The expected folders come from a function and not from a ready list, because the table of
    // cases is built before the loop sets the paths, and some changes move the root or switch the
    // company.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<QStringList()> lookedAt;
        std::function<void()> after; // what the look put right
    };
    // The lambdas hold this by reference, so they read the number the loop has reached and not the
    // 0 it has while the table is built.
    int n = 0; // the case's number, which names its data root
    // The company's registrations have their control number's index again.
    const auto controlIndexBack = [this] {
        const QString db = session->ResolveDatabase(Clean(CompanyFolder(1)));
        QStringList names;
        // The engine's list gives the index name without its table, so ixControl is looked for
        // here, while the SQL that drops it has to say Regt$ixControl.
        for (const auto& index : kyx::db::TableIndexes(*session, db, QStringLiteral("Regt")))
            names << index.Name;
        EXPECT_TRUE(names.contains(QStringLiteral("ixControl"))) << names.join(u',').toStdString();
    };
    const Case cases[] = {
        {"unchanged", [] {}, [] { return QStringList(); },
         [] {}},
        {"rows written in every folder",
         [this] {
             // Rows are written to the data, company and reference folders while no definition
             // changes. The Lookup rows lie in the same database as the dictionary, so a write
             // there must not pass for a change of the dictionary.
             Exec(folders.DataPath, QStringLiteral("INSERT INTO Owner (Id, Name) VALUES (1, 'ONE'), (2, 'TWO')"));
             Exec(CompanyFolder(1), QStringLiteral("INSERT INTO Regt (Id, Control) VALUES (1, 'A1')"));
             Exec(folders.TblsPath, QStringLiteral("INSERT INTO Lookup (TableName, Code) VALUES ('COUNTY', '01')"));
             Exec(CompanyFolder(1), QStringLiteral("DELETE FROM Regt"));
         },
         [] { return QStringList(); },
         [] {}},
        {"the dictionary's rows changed in its table by hand",
         [this] {
             // The width goes from 8 to 12 in the dictionary's own table, with no update file
             // involved. The dictionary governs all folders, so a look at every one is expected
             // although only Regt differs.
             Exec(folders.TblsPath, QStringLiteral("UPDATE ddFields SET DbFieldLen = 12 WHERE TableName = 'Regt' AND "
                                                   "\"Field Idea\" = 'Control'"));
         },
         [this] { return EveryFolder(); },
         [this] {
             EXPECT_EQ(ColumnSize(CompanyFolder(1), QStringLiteral("Regt"), QStringLiteral("Control")), 12);
         }},
        {"dictionary file changed",
         [this] { WriteUpdate(QStringLiteral("ddFields.csv"), WiderControl()); },
         [this] { return EveryFolder(); },
         [this] {
             EXPECT_EQ(ColumnSize(CompanyFolder(1), QStringLiteral("Regt"), QStringLiteral("Control")), 12);
         }},
        {"a column dropped by hand",
         [this] {
             // The dictionary stays as it was and one database differs from it, so the look must
             // stay with the data folder and bring the column back.
             Exec(folders.DataPath, QStringLiteral("ALTER TABLE \"Owner\" DROP COLUMN \"Favorite\""));
         },
         [this] { return QStringList{Looked(QStringLiteral("DATA"), folders.DataPath)}; },
         [this] {
             EXPECT_TRUE(Columns(folders.DataPath, QStringLiteral("Owner")).contains(QStringLiteral("Favorite")));
         }},
        {"the data root moved to another path",
         [this, &n] { MoveDataRoot(QStringLiteral("case%1").arg(n), QStringLiteral("case%1-moved").arg(n), false); },
         [] { return QStringList(); },
         [] {}},
        {"the data root copied to another path",
         [this, &n] { MoveDataRoot(QStringLiteral("case%1").arg(n), QStringLiteral("case%1-copied").arg(n), true); },
         [] { return QStringList(); },
         [] {}},
        {"the data root moved, and a column dropped by hand there",
         [this, &n] {
             // The move alone causes no look, as the case above shows, so the one folder expected
             // here is due to the dropped column. Its path is the one after the move.
             MoveDataRoot(QStringLiteral("case%1").arg(n), QStringLiteral("case%1-moved").arg(n), false);
             Exec(folders.DataPath, QStringLiteral("ALTER TABLE \"Owner\" DROP COLUMN \"Favorite\""));
         },
         [this] { return QStringList{Looked(QStringLiteral("DATA"), folders.DataPath)}; },
         [this] {
             EXPECT_TRUE(Columns(folders.DataPath, QStringLiteral("Owner")).contains(QStringLiteral("Favorite")));
         }},
        {"another database with as many changes to its definitions written over a file",
         [this] {
             // a copy of company 1's file without the index, its schema cookie set back to the original's
             const QString file = DatabaseFile(CompanyFolder(1));
             const QString other = dir.path() + QStringLiteral("/other");
             QDir().mkpath(other);
             ASSERT_TRUE(QFile::copy(file, DatabaseFile(other)));
             const qlonglong cookie = SchemaVersion(CompanyFolder(1));
             kyx::db::Statement(*session, QStringLiteral("DROP INDEX %1.\"Regt$ixControl\"").arg(Schema(other))).Exec();
             ASSERT_NE(SchemaVersion(other), cookie);
             kyx::db::Statement(*session, QStringLiteral("PRAGMA %1.schema_version = %2").arg(Schema(other)).arg(cookie))
                 .Exec();
             ASSERT_EQ(SchemaVersion(other), cookie);
             // Both databases are closed before the bytes are read and written directly, so that
             // the session holds neither file open while the content is replaced.
             session->CloseDatabase(session->ResolveDatabase(Clean(other)));
             session->CloseDatabase(session->ResolveDatabase(Clean(CompanyFolder(1))));
             QFile target(file); // written over as it stands: the same file, the same inode
             ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // The file object closes when the lambda ends, which writes out what is still
             // buffered before the next start opens the database.
             target.write(ReadFile(DatabaseFile(other)));
         },
         [this] { return QStringList{Looked(QStringLiteral("COMPANY"), CompanyFolder(1))}; },
         controlIndexBack},
        {"an index dropped by hand",
         [this] { Exec(CompanyFolder(1), QStringLiteral("DROP INDEX \"Regt$ixControl\"")); },
         [this] { return QStringList{Looked(QStringLiteral("COMPANY"), CompanyFolder(1))}; },
         controlIndexBack},
        {"a new company folder", [this] { activeCompany = 2; },
         [this] { return QStringList{Looked(QStringLiteral("COMPANY"), CompanyFolder(2))}; },
         [this] {
             // Company 2 has no tables until this start makes them. Company 1 and the base folders
             // were found in line before, so they are not expected in the list.
             EXPECT_TRUE(session->TableExists(session->ResolveDatabase(Clean(CompanyFolder(2))),
                                                QStringLiteral("Regt")));
         }},
        {"an update file for a reference table",
         [this] {
             // The file brings rows for Lookup and leaves the dictionary alone, so the look is
             // limited to the reference folder.
             WriteUpdate(QStringLiteral("Lookup.csv"), "TableName,Code,Description\nCOUNTY,01,ADAMS\n");
         },
         [this] { return QStringList{Looked(QStringLiteral("TBLS"), folders.TblsPath)}; },
         [this] {
             EXPECT_EQ(Rows(folders.TblsPath, QStringLiteral("Lookup"), QStringLiteral("Code")),
                       QStringList{"01"});
         }},
        {"a database file put back from a backup taken under the older dictionary",
         [this] {
             const QString file = DatabaseFile(CompanyFolder(1));
             // The backup is taken while Control is still 8 wide. The first start afterwards
             // widens it to 12 and the second finds it in line, so the state remembered last
             // belongs to the new dictionary when the old content returns.
             const QByteArray backup = ReadFile(file);
             ASSERT_FALSE(backup.isEmpty());
             WriteUpdate(QStringLiteral("ddFields.csv"), WiderControl());
             ASSERT_TRUE(Start());
             ASSERT_TRUE(Start()); // found in line under the new dictionary
             ASSERT_EQ(ColumnSize(CompanyFolder(1), QStringLiteral("Regt"), QStringLiteral("Control")), 12);
             session->CloseDatabase(session->ResolveDatabase(Clean(CompanyFolder(1))));
             // Removing the file first means the backup goes in as a new file, unlike the case
             // above that writes over the existing one.
             ASSERT_TRUE(QFile::remove(file));
             Write(file, backup);
         },
         [this] { return QStringList{Looked(QStringLiteral("COMPANY"), CompanyFolder(1))}; },
         [this] {
             EXPECT_EQ(ColumnSize(CompanyFolder(1), QStringLiteral("Regt"), QStringLiteral("Control")), 12);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number is raised before it is used, so the first case runs in case1, and the move in
        // the sixth case goes from case6 to case6-moved.
        UseDataRoot(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StartWatched()); // the first look after the tables were made finds them in line
        EXPECT_EQ(lookedAt.join(u'\n').toStdString(), EveryFolder().join(u'\n').toStdString());
        ASSERT_TRUE(StartWatched());
        EXPECT_TRUE(lookedAt.isEmpty()) << lookedAt.join(u'\n').toStdString();
        c.change();
        ASSERT_TRUE(StartWatched()) << errors.join(u'\n').toStdString();
        // After a change only the set of folders matters, not the order of the looks, so both
        // lists are sorted before they are compared.
        lookedAt.sort();
        QStringList expected = c.lookedAt();
        expected.sort();
        EXPECT_EQ(lookedAt.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        c.after();
        // what was put right is found in line by the look that follows, and then no longer looked at
        ASSERT_TRUE(StartWatched());
        ASSERT_TRUE(StartWatched());
        EXPECT_TRUE(lookedAt.isEmpty()) << lookedAt.join(u'\n').toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
}

// A file that is no database any more stops the start as before, however recently its folder was found in line.
TEST_F(CheckedFoldersTest, ADamagedDatabaseFileIsStillFound)
{
    if (!Embedded())
        GTEST_SKIP() << "a database file of the embedded engine";
    kyxtest::ShownBoxes boxes;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StartWatched());
    // An empty list here proves that the folder counted as settled before the damage, so the
    // failure below cannot come from an ordinary first look.
    ASSERT_TRUE(lookedAt.isEmpty());
    const QString file = DatabaseFile(CompanyFolder(1));
    ASSERT_TRUE(QFile::remove(file));
    // SQLite files begin with a fixed header text, which 8192 letters x do not have, so the engine
    // cannot take this for a database.
    Write(file, QByteArray(8192, 'x'));
    // The module is made directly because the test needs its failure text as well as the result of
    // the start.
    auto module = Module(Host());
    EXPECT_FALSE(module->DataModuleCreate());
    EXPECT_TRUE(module->StartFailure().contains(QStringLiteral("could not be checked")))
        << module->StartFailure().toStdString();
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("is damaged or is not a database")));
}

// A unique index that rows contradict is tried again at every start, not taken as the folder's settled state.
TEST_F(CheckedFoldersTest, AUniqueIndexRowsContradictIsTriedAgainAtEveryStart)
{
    kyxtest::ShownBoxes boxes;
    ASSERT_TRUE(Start());
    // Two rows may share A1 as long as the index is not unique. They must be in the table before
    // the dictionary asks for a unique index, or the second row could be turned away.
    Exec(CompanyFolder(1), QStringLiteral("INSERT INTO Regt (Id, Control) VALUES (1, 'A1'), (2, 'A1')"));
    QByteArray fields = kFieldsCsv;
    // The U in the type column turns ixControl into a unique index, which the two equal control
    // numbers rule out.
    fields.replace("Regt,\"__Index ixControl\",Control,9901,ixControl,,0,",
                   "Regt,\"__Index ixControl\",Control,9901,ixControl,U,0,");
    WriteUpdate(QStringLiteral("ddFields.csv"), fields);
    ASSERT_TRUE(Start());
    // Two rounds show that the first failed try is not remembered as settled. The errors are
    // cleared in each round, so the message must come from that very start.
    for (int start = 0; start < 2; ++start) {
        errors.clear();
        ASSERT_TRUE(StartWatched());
        EXPECT_TRUE(lookedAt.contains(Looked(QStringLiteral("COMPANY"), CompanyFolder(1)))) << start;
        EXPECT_TRUE(LogHas(errors, QStringLiteral("more than one row holds the same"))) << start;
    }
}

// A start that has nothing to change does not wait for another workstation's lock; one that has something to change
// waits for it as before.
TEST_F(CheckedFoldersTest, OnlyAStartWithSomethingToChangeWaitsForTheLock)
{
    if (!Embedded())
        GTEST_SKIP() << "the server's folders are looked at table by table at every start, under the lock";
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Start());
    {
        // The lock is held until the end of the inner block. Within it, a start with nothing to
        // change succeeds, and after the column is dropped the next one fails.
        TDDSchemaLock other(folders.ExePath);
        ASSERT_TRUE(other.Acquire(0));
        ASSERT_TRUE(StartWatched()) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(lookedAt.isEmpty()) << lookedAt.join(u'\n').toStdString();
        Exec(folders.DataPath, QStringLiteral("ALTER TABLE \"Owner\" DROP COLUMN \"Favorite\""));
        kyxtest::ShownBoxes boxes;
        EXPECT_FALSE(StartWatched());
        EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("another workstation")));
        // The refused start must not have touched the table, so the column is still missing.
        EXPECT_FALSE(Columns(folders.DataPath, QStringLiteral("Owner")).contains(QStringLiteral("Favorite")));
    }
    // With the other lock gone, the same start succeeds, looks at the data folder alone and
    // restores the column. The start after it looks at nothing.
    ASSERT_TRUE(StartWatched());
    EXPECT_EQ(lookedAt, QStringList{Looked(QStringLiteral("DATA"), folders.DataPath)});
    EXPECT_TRUE(Columns(folders.DataPath, QStringLiteral("Owner")).contains(QStringLiteral("Favorite")));
    ASSERT_TRUE(StartWatched());
    EXPECT_TRUE(lookedAt.isEmpty());
}
