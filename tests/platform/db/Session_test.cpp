#include "DbTestFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>

using namespace kyx::db;

namespace
{

class SessionTest : public kyxtest::DbFixture
{
};

TEST_F(SessionTest, HoldsTheThreeFoldersAsSchemasOfOneConnection)
{
    KYX_SQLITE_ONLY("the schema names of the attached files and the file in each folder");
    CreatePeople(*session);
    AddPerson(*session, 1, QStringLiteral("Ann"), QStringLiteral("PHL"));
    CreateTable(*session, Session::dbTbls, QStringLiteral("Cities.db"),
                {{QStringLiteral("Code"), ftString, 3, false}, {QStringLiteral("City"), ftString, 30, false}}, {});
    session->ExecSQL(QStringLiteral("insert into :TBLS:Cities.db values ('PHL', 'Philadelphia')"));
    // The join spans two folders, which works only while both are schemas of one connection. It
    // also mixes spellings: a quoted name with its macro inside, and :tbls:cities.db for the table
    // created as Cities.db. Ann's City 'PHL' meets the Code 'PHL' and gives Philadelphia.
    const QVariant city = session->SelectValue(
        QStringLiteral("select c.City from \":DATA:People.db\" p join :tbls:cities.db c on c.Code = p.City"));
    EXPECT_EQ(city.toString(), QStringLiteral("Philadelphia"));
    // Database names are looked up without regard to case. The data folder is the connection's
    // main schema, the others are attached under names of their own.
    EXPECT_EQ(session->Schema(QStringLiteral("DBDATA")), QStringLiteral("main"));
    EXPECT_EQ(session->Schema(QStringLiteral("dbtbls")), QStringLiteral("tbls"));
    EXPECT_EQ(session->ResolveDatabase(data + QStringLiteral("/")), Session::dbData);
    EXPECT_TRUE(QFileInfo::exists(QDir(company).filePath(Session::DatabaseFileName)));
}

TEST_F(SessionTest, EveryFileUsesTheRollbackJournalAndFullSync)
{
    KYX_SQLITE_ONLY("the journal and sync pragmas of the files");
    for (const QString& schema : {QStringLiteral("main"), QStringLiteral("tbls"), QStringLiteral("company")}) {
        EXPECT_EQ(session->SelectValue(QStringLiteral("PRAGMA \"%1\".journal_mode").arg(schema)).toString(),
                  QStringLiteral("delete"))
            << schema.toStdString();
        // SQLite reports synchronous as a number, and 2 is FULL.
        EXPECT_EQ(session->SelectValue(QStringLiteral("PRAGMA \"%1\".synchronous").arg(schema)).toInt(), 2)
            << schema.toStdString();
    }
}

TEST_F(SessionTest, RepointingTheCompanyClosesItsDatasetsAndReadsTheNewFolder)
{
    const QString company2 = dir.file(QStringLiteral("DATA/Company 2"));
    QDir().mkpath(company2);
    CreatePeople(*session, Session::dbCompany);
    session->ExecSQL(QStringLiteral("insert into :COMPANY:People.db (Id, Name) values (1, 'first company')"));
    Table people(session.get(), Session::dbCompany, QStringLiteral("People.db"));
    bool closed = false;
    // The flag shows that the session closes the dataset through its ordinary close, events
    // included, so code listening to AfterClose hears of it.
    people.AfterClose = [&](Dataset&) { closed = true; };
    people.Open();
    ASSERT_EQ(people.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("first company"));

    {
        // A folder cannot be re-pointed inside a transaction. The block ends the transaction
        // before the next attempt, which would otherwise be refused as well.
        Transaction tx(*session);
        EXPECT_THROW(session->OpenDatabase(Session::dbCompany, company2), DbError);
    }
    session->OpenDatabase(Session::dbCompany, company2);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(people.Active());
    // The new folder starts without the table, so a session still reading the first company would
    // be caught here.
    EXPECT_FALSE(session->TableExists(Session::dbCompany, QStringLiteral("People.db")));
    CreatePeople(*session, Session::dbCompany);
    session->ExecSQL(QStringLiteral("insert into :COMPANY:People.db (Id, Name) values (1, 'second company')"));
    // The same Table object is opened again: it finds its table by database name at each Open and
    // so reads the second company's row.
    people.Open();
    EXPECT_EQ(people.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("second company"));
}

TEST_F(SessionTest, RepointingTheMainDatabaseKeepsTheOthersAttached)
{
    KYX_SQLITE_ONLY("the main file re-pointed under its schema name, the file in the new folder");
    // This table goes into an attached database first, so that its survival can be checked once
    // the main one has moved.
    CreatePeople(*session, Session::dbTbls);
    const QString data2 = dir.file(QStringLiteral("DATA2"));
    QDir().mkpath(data2);
    session->OpenDatabase(Session::dbData, data2);
    // The session reports a folder by its canonical path, with links and dot parts resolved, so
    // the expected path is put in the same form.
    EXPECT_EQ(session->Folder(Session::dbData), QFileInfo(data2).canonicalFilePath());
    EXPECT_TRUE(session->TableExists(Session::dbTbls, QStringLiteral("People")));
    EXPECT_EQ(session->Schema(Session::dbCompany), QStringLiteral("company"));
    CreatePeople(*session);
    EXPECT_TRUE(QFileInfo::exists(QDir(data2).filePath(Session::DatabaseFileName)));
}

// Releasing the data folder (a restore replaces its file) leaves the other databases and their open datasets
// working; the data folder comes back under its own name.
TEST_F(SessionTest, ClosingTheMainDatabaseKeepsTheOthersAndTheirDatasetsOpen)
{
    KYX_SQLITE_ONLY("the main file's stand-in and the files moved under the open connection");
    CreatePeople(*session);
    AddPerson(*session, 1, QStringLiteral("Ann"), QStringLiteral("PHL"));
    CreatePeople(*session, Session::dbCompany);
    // Two rows are needed: the cursor stands on the first when the data folder is closed and must
    // still be able to step to the second.
    session->ExecSQL(QStringLiteral("insert into :COMPANY:People.db (Id, Name) values (1, 'in company'), (2, 'next')"));
    Table dataPeople(session.get(), Session::dbData, QStringLiteral("People.db"));
    Table companyPeople(session.get(), Session::dbCompany, QStringLiteral("People.db"));
    dataPeople.Open();
    companyPeople.Open();

    // Only the dataset on the data folder closes with it; the company's keeps its rows, its place
    // and its schema name.
    session->CloseDatabase(Session::dbData);
    EXPECT_FALSE(dataPeople.Active());
    EXPECT_FALSE(session->IsOpen(Session::dbData));
    ASSERT_TRUE(companyPeople.Active());
    EXPECT_EQ(session->Schema(Session::dbCompany), QStringLiteral("company"));
    EXPECT_EQ(session->Schema(Session::dbTbls), QStringLiteral("tbls"));
    companyPeople.Next();
    EXPECT_EQ(companyPeople.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("next"));
    // The data folder's file is free: it can be replaced while the session lives on.
    const QString file = QDir(data).filePath(Session::DatabaseFileName);
    // The old file has to be moved away first, because QFile::copy does not overwrite an existing
    // file.
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".old")));
    ASSERT_TRUE(QFile::copy(QDir(company).filePath(Session::DatabaseFileName), file));
    // A transaction over the two remaining files still commits both.
    CreatePeople(*session, Session::dbTbls);
    {
        Transaction tx(*session);
        session->ExecSQL(QStringLiteral("insert into :COMPANY:People.db (Id, Name) values (3, 'third')"));
        session->ExecSQL(QStringLiteral("insert into :TBLS:People.db (Id, Name) values (3, 'third')"));
        tx.Commit();
    }
    // The company had two rows and gains one, giving 3; the tables folder had none and now has 1.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from :COMPANY:People.db")).toInt(), 3);
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from :TBLS:People.db")).toInt(), 1);

    session->OpenDatabase(Session::dbData, data);
    dataPeople.Open();
    // The file in the data folder is now a copy of the company's, so Id 1 reads 'in company'.
    // Reading 'Ann' would mean the old file was still in use.
    EXPECT_EQ(dataPeople.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("in company"));
    // The folder was the schema main before it was closed; opened again on the living connection
    // it is attached as data, so SQL must take the schema name from the session and not assume
    // main.
    EXPECT_EQ(session->Schema(Session::dbData), QStringLiteral("data"));

    // Closing every database ends the connection, stand-in file included.
    companyPeople.Close();
    dataPeople.Close();
    for (const QString& name : session->DatabaseNames())
        session->CloseDatabase(name);
    EXPECT_EQ(session->Handle(), nullptr);
    // The process id in the pattern keeps the check to files of this run, so another test process
    // working at the same time cannot fail it.
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("kyx-session-%1-*").arg(QCoreApplication::applicationPid())}),
              QStringList());
}

TEST_F(SessionTest, ACorruptFileOrAMissingFolderIsReportedByName)
{
    KYX_SQLITE_ONLY("a damaged file in the data folder (the server keeps no file there)");
    // 4096 bytes of 'x' lack the header that every SQLite database file begins with, so the engine
    // cannot take this for a database.
    const QString broken = dir.write(QStringLiteral("BROKEN/") + Session::DatabaseFileName, QByteArray(4096, 'x'));
    try {
        session->OpenDatabase(QStringLiteral("dbBroken"), dir.file(QStringLiteral("BROKEN")));
        FAIL() << "a corrupt file opened";
    } catch (const CorruptDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(broken)) << e.message().toStdString();
    }
    // A failed open must leave nothing registered under the name.
    EXPECT_FALSE(session->IsOpen(QStringLiteral("dbBroken")));
    EXPECT_THROW(session->OpenDatabase(QStringLiteral("dbNone"), dir.file(QStringLiteral("NONE"))), DbError);
    CreatePeople(*session); // the session is still usable
}

TEST_F(SessionTest, ALockHeldByAnotherWorkstationIsWaitedOnBrieflyThenReported)
{
    CreatePeople(*session);
    auto other = OpenWorkstation();
    Transaction hold(*session, QStringLiteral("Holding"));
    AddPerson(*session, 1, QStringLiteral("Ann"), QStringLiteral("PHL"));

    Table people(other.get(), Session::dbData, QStringLiteral("People"));
    people.Open(); // reading is not blocked by a pending write
    people.Append();
    // The embedded files lock the whole database written, the server the rows written: there the record waits on
    // the key the other workstation wrote.
    people.FieldByName(QStringLiteral("Id"))->SetAsInteger(kyxtest::OnServerEngine() ? 1 : 2);
    QElapsedTimer timer;
    timer.start();
    try {
        people.Post();
        FAIL() << "posted while another workstation held the lock";
    } catch (const LockError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("People"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("locked"))) << e.message().toStdString();
    }
    // The lower bound shows that the post waited for the lock and did not fail at once; the upper
    // bound shows that the user is not kept waiting long.
    EXPECT_GE(timer.elapsed(), 100);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(people.State(), dsInsert); // the record is still there to post again

    hold.Commit();
    // Id 1 is now committed by the other session, so the retry uses 2 on both engines; the final
    // count of 2 is Ann and this record.
    people.FieldByName(QStringLiteral("Id"))->SetAsInteger(2);
    people.Post();
    EXPECT_EQ(other->SelectValue(QStringLiteral("select count(*) from People")).toInt(), 2);
}

TEST_F(SessionTest, TransactionsRollBackUnlessCommittedAndNotifyOnlyAfterTheOuterCommit)
{
    CreatePeople(*session);
    int notified = 0;
    {
        Transaction outer(*session);
        AddPerson(*session, 1, QStringLiteral("Kept"), {});
        // Each callback adds a different amount, so the total tells which of them ran: 1 is the
        // outer alone, 101 would mean the undone inner one also ran, and 11 the dropped one.
        session->AfterCommit([&] { ++notified; });
        {
            Transaction inner(*session);
            AddPerson(*session, 2, QStringLiteral("Undone"), {});
            session->AfterCommit([&] { notified += 100; });
        } // rolled back
        EXPECT_EQ(notified, 0);
        outer.Commit();
    }
    EXPECT_EQ(notified, 1);
    {
        Transaction dropped(*session);
        AddPerson(*session, 3, QStringLiteral("Dropped"), {});
        session->AfterCommit([&] { notified += 10; });
    }
    EXPECT_EQ(notified, 1);
    // A single name proves two things at once: the outer row was committed, and neither the inner
    // nor the dropped row stayed.
    EXPECT_EQ(session->SelectValue(QStringLiteral("select group_concat(Name) from People")).toString(),
              QStringLiteral("Kept"));
}

TEST_F(SessionTest, ARollbackMakesTheDatasetsThatWroteReReadTheirRows)
{
    CreatePeople(*session);
    Table people(session.get(), Session::dbData, QStringLiteral("People"));
    people.Open();
    {
        Transaction tx(*session);
        people.Append();
        people.FieldByName(QStringLiteral("Id"))->SetAsInteger(7);
        people.Post();
        EXPECT_EQ(people.RecordCount(), 1);
    }
    // No Refresh is called: the rollback itself must make the dataset drop the row it had posted.
    EXPECT_EQ(people.RecordCount(), 0);
}

TEST_F(SessionTest, StatementErrorsNameTheirCause)
{
    EXPECT_THROW(session->ExecSQL(QStringLiteral("select * from Missing.db")), MissingTableError);
    CreatePeople(*session);
    EXPECT_THROW(session->ExecSQL(QStringLiteral("select Nope from People")), MissingFieldError);
    // One call carries one statement. The pair is refused, and the table's presence on the next
    // line shows that the drop did not run.
    EXPECT_THROW(session->ExecSQL(QStringLiteral("delete from People; drop table People")), DbError);
    EXPECT_TRUE(session->TableExists(Session::dbData, QStringLiteral("People.DB")));
    AddPerson(*session, 1, QStringLiteral("Ann"), {});
    EXPECT_THROW(AddPerson(*session, 1, QStringLiteral("Again"), {}), KeyViolationError);
}

TEST_F(SessionTest, AFolderPathOpensItsOwnDatabase)
{
    KYX_SQLITE_ONLY("the schema name the embedded engine gives a folder (on the server it is the folder's own name)");
    const QString base = dir.file(QStringLiteral("BASE/COMPANY"));
    QDir().mkpath(base);
    const QString name = session->ResolveDatabase(base);
    // The folder's last part is COMPANY, but the schema name company already belongs to the
    // session's own company folder, so this one must get another.
    EXPECT_NE(session->Schema(name), QStringLiteral("company"));
    CreatePeople(*session, base);
    EXPECT_TRUE(session->TableExists(base, QStringLiteral("People")));
    // The path and the company name are separate databases: a table made through one must not
    // appear in the other.
    EXPECT_FALSE(session->TableExists(Session::dbCompany, QStringLiteral("People")));
}

} // namespace
