// A workstation whose settings name a database server that answers still does not start on it while the data
// dictionary cannot shape its tables there: it says so, and the server is left as it was.
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

TEST(WorkstationStart, AServerThatAnswersIsRefusedUntilTheTablesCanLiveThere)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("kyxstart")));
    kyxtest::ScratchDir scratch;
    const QString common = scratch.file(QStringLiteral("common"));
    QDir().mkpath(common);
    qputenv("KYX_COMMON_APPDATA", common.toLocal8Bit());
    SetProgramFilePath(scratch.file(QStringLiteral("prog/XOQKYX")));
    scratch.write(QStringLiteral("prog/XOQKYX.ini"), "[Project]\r\nStateCode=PA\r\n");
    scratch.write(QStringLiteral("prog/PAKYXSR.ini"),
                  "[Strings]\r\n19002=KYX 24.1a\r\n19003=1.0.0.12345\r\n19005=3.2\r\n19007=0042\r\n");
    scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"),
                  QStringLiteral("[Database]\r\nHost=127.0.0.1\r\nPort=%1\r\nDatabase=kyxstart\r\nUser=%2\r\n")
                      .arg(cluster->Port())
                      .arg(kyxtest::PgTestCluster::Role())
                      .toUtf8());
    ReleaseConfigINI();
    TDialogService& dialogs = TDialogService::Instance();
    dialogs.Reset();
    dialogs.SetMode(TDialogService::Mode::Scripted);
    dialogs.QueueAnswer(mrOk, QStringLiteral("cannot keep its tables on a database server yet"));
    {
        TCustomKYXApplication app;
        EXPECT_EQ(app.Start({[](const QString&) { return false; }}), TCustomKYXApplication::TStartResult::Failed);
        EXPECT_TRUE(app.StartError().contains(QLatin1String("[Database]"))) << app.StartError().toStdString();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(kyx::db::Session::Default(), nullptr);
    QString tables;
    ASSERT_TRUE(cluster->Sql(QStringLiteral("kyxstart"),
                             QStringLiteral("select count(*) from information_schema.tables where table_schema "
                                            "not in ('pg_catalog', 'information_schema')"),
                             &tables));
    EXPECT_EQ(tables.trimmed(), QStringLiteral("0"));
    dialogs.Reset();
    ReleaseConfigINI();
    SetProgramFilePath(QString());
    qunsetenv("KYX_COMMON_APPDATA");
}

} // namespace
