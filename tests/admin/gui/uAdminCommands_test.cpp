/*
 * Drives the backup, restore and backup-list commands from the outside, with a real application
 * object and a company database in a scratch folder. Each test first queues what the clerk would
 * do, a file choice, a dialog result or an answer to a message, then calls the command, which uses
 * up the queue as its dialogs appear. The environment object supplies the callbacks for closing
 * and reopening the program, so a test can make one of them fail. Results are checked in the
 * return value, the files on disk, the last backup folder and the database rows.
 */
#include "admin/AdminEnvironment.h"
#include "admin/daily/AdminProgram.h"
#include "admin/gui/uAdminCommands.h"
#include "admin/gui/udlgPassword.h"
#include "support/CompanyFixture.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QTreeWidget>
#include <memory>
#include <gtest/gtest.h>

namespace
{
using namespace kyx::db;

class AdminCommandsTest : public kyxtest::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the database, the scratch folder and the application
        // below all build on it. The inner block ends the session before the application starts
        // and opens the data for itself.
        ProgramFolderTest::SetUp();
        {
            Session session;
            session.OpenDatabase(Session::dbData, data);
            kyxtest::CreateCompanyTable(session);
            session.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, XOQCode, CompType) "
                                           "values (2, 'Keystone Auto', 'KEY00002', 'D')"),
                            {}, Session::dbData);
        }
        // The active company id must be the Id of the row inserted above, 2, or the application
        // would start without that company.
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), "[APPLICATION]\r\nActiveCompanyId=2\r\n");
        app = std::make_unique<TCustomKYXApplication>();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use app and
        // its company without checking them again.
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        ASSERT_TRUE(app->HasCompany());
        // These callbacks report success and close nothing. A test replaces just the one it wants
        // to behave otherwise.
        env.KillAll = [] { return true; };
        env.CloseData = [] { return true; };
        env.ReopenData = [] { return true; };
    }
    void TearDown() override
    {
        // The application is dropped before the queue is reset and the base class tears down, so
        // it never outlives the set-up it was started on.
        app.reset();
        TDialogService::Instance().Reset();
        ProgramFolderTest::TearDown();
    }
    // The next file dialog chooses path.
    static void Choose(const QString& path)
    {
        // The path is captured by value because the lambda runs later, when a command opens its
        // dialog and Choose has long returned. The cast to a reference throws if a dialog of
        // another kind comes up, so a wrong order of dialogs cannot pass unnoticed.
        TDialogService::Instance().QueueDialog([path](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    std::unique_ptr<TCustomKYXApplication> app;
    // What the commands close and reopen of the program.
    TAdminEnvironment env;
};

TEST_F(AdminCommandsTest, ABackupToAnotherFolderBecomesTheLastBackupFolder)
{
    const QString folder = scratch.file(QStringLiteral("archives"));
    QDir().mkpath(folder);
    Choose(folder + QStringLiteral("/mine.zip"));
    // Only the fixed start of the message is given here, since the path of the archive follows it.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Backup Completed Successfully to "));
    EXPECT_TRUE(BackupCommand(app.get(), env));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/mine.zip")));
    // The last backup folder is kept with its closing slash and without the file name: choosing
    // archives/mine.zip leaves archives/.
    EXPECT_EQ(app->GetLastBackupDir(), folder + QStringLiteral("/"));
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

// The clerk's choice of folder is kept even when the backup could not be written there.
TEST_F(AdminCommandsTest, AChosenFileThatCannotBeWrittenIsToldAndReturnsFalse)
{
    // The failure comes from the windows, not from the disk: KillAll reports false, the clerk is
    // told, and the command returns false. The folder has been remembered by then.
    env.KillAll = [] { return false; };
    const QString folder = scratch.file(QStringLiteral("archives"));
    QDir().mkpath(folder);
    Choose(folder + QStringLiteral("/mine.zip"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Other windows could not be closed"));
    EXPECT_FALSE(BackupCommand(app.get(), env));
    EXPECT_EQ(app->GetLastBackupDir(), folder + QStringLiteral("/"));
}

TEST_F(AdminCommandsTest, RestoreWithoutTheCodeOfTheDayDoesNothing)
{
    bool asked = false;
    // The result 2 ends the restore at the password form, while the full restore test below
    // returns 1 to go on. No file choice or message is queued, because the command should get no
    // further than this form.
    TDialogService::Instance().QueueDialog([&](QDialog& d) {
        asked = dynamic_cast<TPasswordDialogForm*>(&d) != nullptr;
        return 2;
    });
    EXPECT_FALSE(RestoreCommand(app.get(), env));
    EXPECT_TRUE(asked);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

} // namespace

namespace
{

TEST_F(AdminCommandsTest, TheBackupListShowsTheChosenArchivesMembers)
{
    // The archive goes into the company's own Backup folder, because that is where the list window
    // finds it.
    const QString backups = CurrentBackupScope(app.get()).CompanyFolder + QStringLiteral("/Backup");
    Choose(backups + QStringLiteral("/20240101pre.zip"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Backup Completed Successfully to "));
    ASSERT_TRUE(BackupCommand(app.get(), env));
    QStringList listed, members;
    TDialogService::Instance().QueueDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Backup Report Selection"));
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lstBackups"));
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // The new archive is the sole entry, so row 0 is the one whose members the next dialog
        // shows.
        list->setCurrentRow(0);
        return int(QDialog::Accepted);
    });
    TDialogService::Instance().QueueDialog([&](QDialog& d) {
        auto* tree = d.findChild<QTreeWidget*>(QStringLiteral("lvMembers"));
        // Column 6 holds the member's folder and column 0 its name; joined with a slash they give
        // a path such as DATA/Tables.sqlite, which can be compared with the expected member.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            members << tree->topLevelItem(i)->text(6) + QLatin1Char('/') + tree->topLevelItem(i)->text(0);
        return int(QDialog::Accepted);
    });
    DisplayBackupFileCommand(app.get());
    EXPECT_EQ(listed, QStringList{QStringLiteral("20240101pre")});
    // The tables travel as the engine keeps them: the data folder's file, or the server's copy of its tables.
    const QString tables = kyxtest::OnServerEngine() ? kPgDumpMember : QStringLiteral("DATA/Tables.sqlite");
    EXPECT_TRUE(members.contains(tables)) << members.join(u',').toStdString();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

// The clerk's whole road through the Backup window: a backup, changes, and the restore of that backup with the
// code of the day bring back the company's row and its saved report, on the engine the workstation works on.
TEST_F(AdminCommandsTest, ARestoreFromTheWindowBringsBackTheRowsAndTheSavedReportsOfTheBackup)
{
    // The fixture does not set these two callbacks; a restore that runs to its end needs them as
    // well.
    env.CheckDictionary = [] { return true; };
    env.ReloadCompany = [] { return true; };
    const TBackupScope scope = CurrentBackupScope(app.get());
    const QString report = scope.CompanyFolder + QStringLiteral("/Printer/20240101.ndr");
    QDir().mkpath(QFileInfo(report).absolutePath());
    // Truncate makes each call replace the whole report. The file is closed when the lambda
    // returns, so the text is on disk before a backup or restore reads it.
    auto writeReport = [&](const QByteArray& text) {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    auto companyValue = [&](const char* column) {
        Session session; // a session of its own: the restore replaced what the program's had open
        session.OpenDatabase(Session::dbData, data);
        return session
            .SelectValue(QStringLiteral("select %1 from Company.db where Id = 2").arg(QLatin1String(column)), {},
                         Session::dbData)
            .toString();
    };
    auto companyName = [&] { return companyValue("Name1"); };
    auto setCounter = [&](const char* number) {
        Session session;
        session.OpenDatabase(Session::dbData, data);
        session.ExecSQL(QStringLiteral("update Company.db set CompM1 = ? where Id = 2"), {QLatin1String(number)},
                        Session::dbData);
    };
    // The counter and the name are meant to part ways. The backup holds A0100 and 'Keystone Auto';
    // afterwards they become A0105 and 'Changed Since'. The restore must bring the old name back
    // but leave the counter at A0105.
    setCounter("A0100");
    writeReport("as backed up");
    const QString zipName = scope.CompanyFolder + QStringLiteral("/Backup/mine.zip");
    Choose(zipName);
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Backup Completed Successfully to "));
    ASSERT_TRUE(BackupCommand(app.get(), env));
    {
        Session session;
        session.OpenDatabase(Session::dbData, data);
        session.ExecSQL(QStringLiteral("update Company.db set Name1 = 'Changed Since' where Id = 2"), {},
                        Session::dbData);
    }
    writeReport("changed since");
    setCounter("A0105"); // five numbers issued since: the host knows them
    ASSERT_EQ(companyName(), QStringLiteral("Changed Since"));

    // The queue follows the order of the restore: the password form first, then the file dialog,
    // then the three messages.
    TDialogService::Instance().QueueDialog([](QDialog&) { return 1; }); // the code of the day
    Choose(zipName);
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Restore Completed Successfully from "));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The data is now as it was on"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The replaced files were kept in"));
    EXPECT_TRUE(RestoreCommand(app.get(), env));
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(companyName(), QStringLiteral("Keystone Auto"));
    EXPECT_EQ(companyValue("CompM1"), QStringLiteral("A0105")) << "the numbers the host knows are not issued again";
    QFile restored(report);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), QByteArray("as backed up"));
}

} // namespace
