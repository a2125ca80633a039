// The application object's current company, loaded at start from the data folder's company table.
#include "framework/cCompany.h"
#include "support/CompanyFixture.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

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
        TDialogService::Instance().SetUnansweredHandler({});
    }
    void MakeCompanyTable()
    {
        Session session;
        session.OpenDatabase(Session::dbData, data);
        kyxtest::CreateCompanyTable(session);
        session.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, DMVCode, XOQCode, CompType) "
                                       "values (2, 'Keystone Auto', 'D12345', 'KEY00002', 'D')"),
                        {}, Session::dbData);
    }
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
    EXPECT_TRUE(QFileInfo(data + "Company 2/Printer").isDir());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(ApplCompanyTest, AnUnknownCompanyIdIsForgotten)
{
    MakeCompanyTable();
    SetActiveCompany(7);
    TCustomKYXApplication app;
    ASSERT_TRUE(Start(app));
    EXPECT_FALSE(app.HasCompany());
    EXPECT_EQ(app.GetActiveCompanyId(), 0);
    EXPECT_EQ(app.CurrentCompanyFolder(), "");
}

TEST_F(ApplCompanyTest, WithoutTheCompanyTableTheStoredIdIsKept)
{
    SetActiveCompany(1);
    TCustomKYXApplication app;
    ASSERT_TRUE(Start(app));
    EXPECT_FALSE(app.HasCompany());
    EXPECT_EQ(app.GetActiveCompanyId(), 1);
    EXPECT_NE(Session::Default(), nullptr); // the program's databases are installed
}

TEST_F(ApplCompanyTest, TheProgramsDatabasesGoWithTheObject)
{
    {
        TCustomKYXApplication app;
        EXPECT_EQ(app.DatabaseSession(), nullptr); // none before the start
        ASSERT_TRUE(Start(app));
        ASSERT_NE(app.DatabaseSession(), nullptr);
        EXPECT_TRUE(app.DatabaseSession()->IsOpen(Session::dbData));
        EXPECT_EQ(app.DatabaseSession(), Session::Default());
        EXPECT_EQ(QDir::cleanPath(Session::Default()->Folder(Session::dbData)), QDir::cleanPath(data));
    }
    EXPECT_EQ(Session::Default(), nullptr);
}
