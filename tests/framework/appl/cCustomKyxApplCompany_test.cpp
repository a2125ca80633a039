// The application object's current company, loaded at start from the data folder's company table.
#include "framework/cCompany.h"
#include "support/CompanyFixture.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// Fixture for starting the application object on a scratch data folder. Dialog texts with no
// queued answer collect in boxes, so a test can require that the start raised none.
class ApplCompanyTest : public kyxtest::ProgramFolderTest
{
protected:
    QStringList boxes;

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        TDialogService::Instance().SetUnansweredHandler([this](const QString& s) { boxes.append(s); });
    }
    void TearDown() override
    {
        ProgramFolderTest::TearDown();
        // The dialog service is one shared instance and its handler captures this fixture, so a
        // handler left in place would append to a destroyed list in a later test.
        TDialogService::Instance().SetUnansweredHandler({});
    }
    // The local session ends on return, before the application object opens the same folder with a
    // session of its own.
    void MakeCompanyTable()
    {
        Session session;
        session.OpenDatabase(Session::dbData, data);
        MakeCompanyTable(session, QStringLiteral("Keystone Auto"));
    }
    // Expects dbData to be open on the session already. The row has Id 2 and OvernightDone 0,
    // values the tests below rely on.
    static void MakeCompanyTable(Session& session, const QString& name)
    {
        kyxtest::CreateCompanyTable(session);
        session.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, DMVCode, XOQCode, CompType, OvernightDone) "
                                       "values (2, :Name, 'D12345', 'KEY00002', 'D', 0)"),
                        {name}, Session::dbData);
    }
    // Must run before Start, which takes the id from this file: 2 gives the line ActiveCompanyId=2
    // under [APPLICATION].
    void SetActiveCompany(int id)
    {
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"),
                      "[APPLICATION]\r\nActiveCompanyId=" + QByteArray::number(id) + "\r\n");
    }
    static bool Start(TCustomKYXApplication& app)
    {
        return StartDeclining(app) == TCustomKYXApplication::TStartResult::Started;
    }
};

} // namespace

TEST_F(ApplCompanyTest, TheCompanyTheWorkstationNamesIsCurrentAfterStart)
{
    MakeCompanyTable();
    SetActiveCompany(2);
    TCustomKYXApplication app;
    ASSERT_TRUE(Start(app));
    ASSERT_TRUE(app.HasCompany());
    EXPECT_EQ(app.CurrentCompanyId(), 2);
    EXPECT_EQ(app.GetCompany()->Name(), "Keystone Auto");
    EXPECT_EQ(app.CurrentCompanyFolder(), data + "Company 2");
    EXPECT_EQ(app.getDefaultCompanyPath(), data + "Company 2");
    // No step of the test makes this folder, so the start must have created it.
    EXPECT_TRUE(QFileInfo(data + "Company 2/Printer").isDir());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(ApplCompanyTest, AnUnknownCompanyIdIsForgotten)
{
    MakeCompanyTable();
    // The table's one row has Id 2, so 7 matches nothing and the active id drops to 0.
    SetActiveCompany(7);
    TCustomKYXApplication app;
    ASSERT_TRUE(Start(app));
    EXPECT_FALSE(app.HasCompany());
    EXPECT_EQ(app.GetActiveCompanyId(), 0);
    EXPECT_EQ(app.CurrentCompanyFolder(), "");
}

TEST_F(ApplCompanyTest, WithoutTheCompanyTableTheStoredIdIsKept)
{
    // With no table made, there is nothing to check the id against, so 1 survives, unlike the 7
    // above that a present table disproves.
    SetActiveCompany(1);
    TCustomKYXApplication app;
    ASSERT_TRUE(Start(app));
    EXPECT_FALSE(app.HasCompany());
    EXPECT_EQ(app.GetActiveCompanyId(), 1);
    ASSERT_NE(app.DatabaseSession(), nullptr); // the program's databases are open all the same
    EXPECT_TRUE(app.DatabaseSession()->IsOpen(Session::dbData));
}

TEST_F(ApplCompanyTest, TheProgramsDatabasesGoWithTheObject)
{
    {
        TCustomKYXApplication app;
        EXPECT_EQ(app.DatabaseSession(), nullptr); // none before the start
        ASSERT_TRUE(Start(app));
        ASSERT_NE(app.DatabaseSession(), nullptr);
        EXPECT_TRUE(app.DatabaseSession()->IsOpen(Session::dbData));
        EXPECT_EQ(QDir::cleanPath(app.DatabaseSession()->Folder(Session::dbData)), QDir::cleanPath(data));
    }
}

// A session handed to the object is the one it works on: its data database (already open on another folder)
// is kept, the company is read from it and written through it, and it outlives the object.
TEST_F(ApplCompanyTest, TheCompanyOpensOnTheSessionTheObjectIsHanded)
{
    // Both tables hold a company with Id 2, so just the name shows which one was read: Keystone
    // Auto from the data folder, Handed Motors from the handed session.
    MakeCompanyTable(); // the data folder's own table names another company
    SetActiveCompany(2);
    const QString handedFolder = scratch.file(QStringLiteral("handed"));
    QDir().mkpath(handedFolder);
    Session handed;
    handed.OpenDatabase(Session::dbData, handedFolder);
    MakeCompanyTable(handed, QStringLiteral("Handed Motors"));
    {
        // The inner block destroys the application object first, so the checks after it run on a
        // session that has outlived it.
        TCustomKYXApplication app(&handed);
        ASSERT_TRUE(Start(app));
        EXPECT_EQ(app.DatabaseSession(), &handed);
        EXPECT_EQ(QDir::cleanPath(handed.Folder(Session::dbData)), QDir::cleanPath(handedFolder));
        ASSERT_TRUE(app.HasCompany());
        EXPECT_EQ(app.GetCompany()->Name(), "Handed Motors");
        ASSERT_TRUE(app.GetCompany()->SetOvernightDone(true));
    }
    EXPECT_TRUE(handed.IsOpen(Session::dbData));
    // The row was inserted with 0, so reading 1 here shows that SetOvernightDone wrote through the
    // handed session.
    EXPECT_EQ(
        handed.SelectValue(QStringLiteral("select OvernightDone from Company.db where Id = 2"), {}, Session::dbData)
            .toInt(),
        1);
}
