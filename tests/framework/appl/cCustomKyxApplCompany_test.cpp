// The application object's current company, loaded at start from the data folder's company table.
#include "framework/cAppFolders.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

FieldDefList CompanyLayout()
{
    FieldDefList f{{QStringLiteral("Id"), ftSmallint, 0, false},
                   {QStringLiteral("CompType"), ftString, 1, false},
                   {QStringLiteral("XOQCode"), ftString, 8, false},
                   {QStringLiteral("DMVCode"), ftString, 9, false},
                   {QStringLiteral("DMVLicense"), ftString, 11, false}};
    for (const char* name : {"Name1", "Name2", "Address1", "Address2"})
        f << FieldDef{QString::fromLatin1(name), ftString, 30, false};
    for (const char* name : {"City", "County"})
        f << FieldDef{QString::fromLatin1(name), ftString, 20, false};
    f << FieldDef{QStringLiteral("State"), ftString, 2, false} << FieldDef{QStringLiteral("ZIP"), ftString, 12, false}
      << FieldDef{QStringLiteral("Contact"), ftString, 25, false};
    for (const char* name : {"Phone", "PhoneFax", "PhoneModem"})
        f << FieldDef{QString::fromLatin1(name), ftString, 15, false};
    f << FieldDef{QStringLiteral("MaxPrice"), ftString, 8, false};
    for (const char* name : {"OvernightDone", "UseAutoControl", "UseInqAutoControl"})
        f << FieldDef{QString::fromLatin1(name), ftBoolean, 0, false};
    for (int n = 1; n <= 8; ++n)
        f << FieldDef{QStringLiteral("CompS%1").arg(n), ftString, 2, false};
    for (int n = 1; n <= 3; ++n)
        f << FieldDef{QStringLiteral("CompM%1").arg(n), ftString, 20, false};
    f << FieldDef{QStringLiteral("CompL1"), ftString, 80, false}
      << FieldDef{QStringLiteral("CompL2"), ftString, 80, false};
    return f;
}

class ApplCompanyTest : public ::testing::Test
{
protected:
    kyxtest::ScratchDir scratch;
    QString common, data;
    QStringList boxes;

    void SetUp() override
    {
        common = scratch.file(QStringLiteral("common"));
        data = common + QStringLiteral("/XOQKYX/DATA/");
        QDir().mkpath(data);
        qputenv("KYX_COMMON_APPDATA", common.toLocal8Bit());
        SetProgramFilePath(scratch.file(QStringLiteral("prog/XOQKYX")));
        scratch.write(QStringLiteral("prog/XOQKYX.ini"), "[Project]\r\nStateCode=PA\r\nStateName=Pennsylvania\r\n");
        scratch.write(QStringLiteral("prog/PAKYXSR.ini"), "[Strings]\r\n19002=KYX 1.0a\r\n19007=1\r\n");
        ReleaseConfigINI();
        TDialogService::Instance().Reset();
        TDialogService::Instance().SetUnansweredHandler([this](const QString& s) { boxes.append(s); });
    }
    void TearDown() override
    {
        ReleaseConfigINI();
        SetProgramFilePath(QString());
        qunsetenv("KYX_COMMON_APPDATA");
        TDialogService::Instance().SetUnansweredHandler({});
    }
    void MakeCompanyTable()
    {
        Session session;
        session.OpenDatabase(Session::dbData, data);
        CreateTable(session, Session::dbData, QStringLiteral("Company.db"), CompanyLayout(),
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});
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
        return app.Start({[](const QString&) { return false; }}) == TCustomKYXApplication::TStartResult::Started;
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
        ASSERT_TRUE(Start(app));
        EXPECT_TRUE(Session::Default()->IsOpen(Session::dbData));
        EXPECT_EQ(QDir::cleanPath(Session::Default()->Folder(Session::dbData)), QDir::cleanPath(data));
    }
    EXPECT_EQ(Session::Default(), nullptr);
}
