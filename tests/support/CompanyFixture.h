#pragma once
// The company table as the company maintenance query declares it, and a workstation in a scratch folder that
// the application object starts from. Header-only: the suites that include it already link the framework.
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kyxtest
{

// Every column of the company table.
inline kyx::db::FieldDefList CompanyLayout()
{
    using namespace kyx::db;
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

// Creates the empty company table "Company.db" in the session's data database.
inline void CreateCompanyTable(kyx::db::Session& session)
{
    using namespace kyx::db;
    CreateTable(session, Session::dbData, QStringLiteral("Company.db"), CompanyLayout(),
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});
}

// A Pennsylvania workstation in a scratch folder: the common application data folder with its DATA folder
// (data), and the program's folder with its product INI and string resource.
class ProgramFolderTest : public ::testing::Test
{
protected:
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
    }
    void TearDown() override
    {
        ReleaseConfigINI();
        SetProgramFilePath(QString());
        qunsetenv("KYX_COMMON_APPDATA");
    }

    // Starts the application object, declining every question asked on the way.
    static TCustomKYXApplication::TStartResult StartDeclining(TCustomKYXApplication& app)
    {
        return app.Start({[](const QString&) { return false; }});
    }

    ScratchDir scratch;
    QString common, data;
};

} // namespace kyxtest
