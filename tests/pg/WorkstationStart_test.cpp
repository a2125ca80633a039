// A workstation whose settings name a database server that answers starts on it: its session is the server's and
// its data folder is a schema there (a server that does not answer: the framework's ApplTest).
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

// The program folder, the strings and the workstation INI naming the server at the given port.
void WriteWorkstation(kyxtest::ScratchDir& scratch, int port)
{
    const QString common = scratch.file(QStringLiteral("common"));
    QDir().mkpath(common);
    qputenv("KYX_COMMON_APPDATA", common.toLocal8Bit());
    SetProgramFilePath(scratch.file(QStringLiteral("prog/XOQKYX")));
    scratch.write(QStringLiteral("prog/XOQKYX.ini"), "[Project]\r\nStateCode=PA\r\n");
    scratch.write(QStringLiteral("prog/PAKYXSR.ini"),
                  "[Strings]\r\n19002=KYX 24.1a\r\n19003=1.0.0.12345\r\n19005=3.2\r\n19007=0042\r\n");
    scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"),
                  QStringLiteral("[Database]\r\nHost=127.0.0.1\r\nPort=%1\r\nDatabase=kyxstart\r\nUser=%2\r\n")
                      .arg(port)
                      .arg(kyxtest::PgTestCluster::Role())
                      .toUtf8());
    ReleaseConfigINI();
}

void ForgetWorkstation()
{
    TDialogService::Instance().Reset();
    ReleaseConfigINI();
    SetProgramFilePath(QString());
    qunsetenv("KYX_COMMON_APPDATA");
}

TEST(WorkstationStart, AServerThatAnswersIsWhereTheWorkstationWorks)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("kyxstart")));
    kyxtest::ScratchDir scratch;
    WriteWorkstation(scratch, cluster->Port());
    TDialogService& dialogs = TDialogService::Instance();
    dialogs.Reset();
    dialogs.SetMode(TDialogService::Mode::Scripted);
    {
        TCustomKYXApplication app;
        EXPECT_EQ(app.Start({[](const QString&) { return false; }}), TCustomKYXApplication::TStartResult::Started)
            << app.StartError().toStdString();
        ASSERT_NE(app.DatabaseSession(), nullptr);
        EXPECT_EQ(app.DatabaseSession()->GetEngine().EngineKind(), kyx::db::Engine::Kind::Postgres);
        EXPECT_TRUE(app.DatabaseSession()->IsOpen(kyx::db::Session::dbData));
        EXPECT_TRUE(app.StartError().isEmpty()) << app.StartError().toStdString();
    }
    QString schemas;
    ASSERT_TRUE(cluster->Sql(QStringLiteral("kyxstart"),
                             QStringLiteral("select count(*) from pg_namespace where nspname = 'data'"), &schemas));
    EXPECT_EQ(schemas.trimmed(), QStringLiteral("1"));
    ForgetWorkstation();
}

} // namespace
