#include "DemoSetup.h"
#include "framework/cCompany.h"
#include "support/CompanyFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

class DemoSetupTest : public kyxtest::ProgramFolderTest
{
protected:
    std::unique_ptr<TCustomKYXApplication> app;

    void TearDown() override
    {
        app.reset();
        ProgramFolderTest::TearDown();
    }
    void Start()
    {
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
    }
};

} // namespace

TEST_F(DemoSetupTest, WithACompanyTableTheDemoCompanyIsARowAndCurrent)
{
    {
        Session session;
        session.OpenDatabase(Session::dbData, data);
        kyxtest::CreateCompanyTable(session);
        session.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1) values (1, 'Taken')"), {}, Session::dbData);
    }
    Start();
    SetUpDemoCompany(*app);
    ASSERT_TRUE(app->HasCompany());
    EXPECT_EQ(app->CurrentCompanyId(), 2);
    EXPECT_EQ(app->GetCompany()->Name(), kDemoCompanyName);
    EXPECT_EQ(app->GetActiveCompanyId(), 2);
    EXPECT_EQ(app->GetUserId(), kDemoUserId);
}

TEST_F(DemoSetupTest, WithoutACompanyTableTheDemoIsTheStoredCompanyAndItsFolder)
{
    Start();
    SetUpDemoCompany(*app);
    EXPECT_FALSE(app->HasCompany());
    EXPECT_EQ(app->GetActiveCompanyId(), 1);
    EXPECT_EQ(app->GetUserId(), kDemoUserId);
    EXPECT_TRUE(QFileInfo(data + "Company 1").isDir());
}
