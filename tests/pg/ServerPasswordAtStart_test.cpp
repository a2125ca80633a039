// The database server's password in the workstation INI is sealed with the installation's field key, and the
// start needs it before the data dictionary loads that key: a sealed password reaches the server, and one
// written in clear reaches it too and is sealed in place.
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/encryption/CDVSecretSealer.h"
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "framework/cSecretSettings.h"
#include "platform/ui/DialogService.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

// The text is Se:cret\1'x with a single backslash; the colon, backslash and quote are characters
// that a settings file, a connection string or SQL could mangle on the way.
const QString kPasswordServerPasswordAtStart = QStringLiteral("Se:cret\\1'x");

// A file that cannot be opened reads as empty, which the check below for the sealed prefix then
// reports as a failure.
QString ReadTextServerPasswordAtStart(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(ServerPasswordAtStart, ASealedPasswordAndOneInClearBothReachTheServerAndNeitherStaysInClear)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    QString why;
    // The same password as an SQL literal, so its quote is doubled while the backslash stays as it
    // is.
    ASSERT_TRUE(
        cluster->Sql(QStringLiteral("postgres"),
                     QStringLiteral("DROP ROLE IF EXISTS start_clerk; CREATE ROLE start_clerk LOGIN PASSWORD %1;")
                         .arg(QStringLiteral("'Se:cret\\1''x'")),
                     nullptr, &why))
        << why.toStdString();
    kyxtest::ScratchDir scratch;
    const QString common = scratch.file(QStringLiteral("common"));
    const QString dataRoot = common + QStringLiteral("/XOQKYX");
    QDir().mkpath(dataRoot);
    qputenv("KYX_COMMON_APPDATA", common.toLocal8Bit());
    SetProgramFilePath(scratch.file(QStringLiteral("prog/XOQKYX")));
    scratch.write(QStringLiteral("prog/XOQKYX.ini"), "[Project]\r\nStateCode=PA\r\n");
    scratch.write(QStringLiteral("prog/PAKYXSR.ini"),
                  "[Strings]\r\n19002=KYX 24.1a\r\n19003=1.0.0.12345\r\n19005=3.2\r\n19007=0042\r\n");
    // The key comes from the folder that also holds XOCONFIG.INI, so the value sealed here is one
    // that the application's start can open with the installation's own key.
    TCDVEncBase installation;
    ASSERT_TRUE(installation.LoadInstallationKey(dataRoot));
    const QString sealed =
        kyx::secrets::kSealedPrefix + installation.EncryptString(kPasswordServerPasswordAtStart).toString();

    struct Case {
        const char* what;
        QString stored;
    };
    const Case cases[] = {
        {"sealed with the installation's key", sealed},
        {"written in clear", kPasswordServerPasswordAtStart},
    };
    for (const Case& c : cases) {
        const QString database = QStringLiteral("kyxsealed");
        ASSERT_TRUE(cluster->CreateDatabase(database, &why)) << why.toStdString();
        // Owning the database gives start_clerk the right to create a schema in it, which the
        // check after the start relies on.
        ASSERT_TRUE(cluster->Sql(QStringLiteral("postgres"),
                                 QStringLiteral("ALTER DATABASE kyxsealed OWNER TO start_clerk;"), nullptr, &why))
            << why.toStdString();
        // The port is filled in first, then the name and password in one call, so a percent sign
        // followed by a digit inside either of those two would not be taken for another
        // placeholder.
        const QString ini = scratch.write(
            QStringLiteral("common/XOQKYX/XOCONFIG.INI"),
            QStringLiteral(
                "[Database]\r\nHost=127.0.0.1\r\nPort=%1\r\nDatabase=%2\r\nUser=start_clerk\r\nPassword=%3\r\n")
                .arg(cluster->Port())
                .arg(database, c.stored)
                .toUtf8());
        ReleaseConfigINI();
        // The sealer is process-wide. Emptying it in each round makes the start obtain one through
        // the loader set below, and keeps the second case from passing on what the first left
        // behind.
        kyx::secrets::SetSealer({});
        TDialogService& dialogs = TDialogService::Instance();
        dialogs.Reset();
        dialogs.QueueAnswer(mrOk); // whatever the start has to say once it is on the server
        {
            TCustomKYXApplication app;
            TCustomKYXApplication::TStartOptions options;
            options.otherInstanceRunning = [](const QString&) { return false; };
            app.SetFieldKeyLoader(RegisterInstallationSealer);
            // The result is not looked at, since the start may stop later for reasons that have
            // nothing to do with the password; the error text and the schema on the server decide.
            app.Start(options);
            EXPECT_FALSE(app.StartError().contains(QLatin1String("password")))
                << c.what << ": " << app.StartError().toStdString();
        }
        // The workstation logged on: its data schema was made on the server.
        QString schemas;
        ASSERT_TRUE(cluster->Sql(database, QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'data';"),
                                 &schemas, &why))
            << why.toStdString();
        EXPECT_EQ(schemas.trimmed(), QStringLiteral("1")) << c.what;
        const QString settings = ReadTextServerPasswordAtStart(ini);
        EXPECT_TRUE(settings.contains(QStringLiteral("Password=") + kyx::secrets::kSealedPrefix)) << c.what;
        // The search uses only the part before the backslash and quote, so it would still find the
        // password if those two had been written in an escaped form.
        EXPECT_FALSE(settings.contains(QStringLiteral("Se:cret"))) << c.what << ": the password is in clear";
        dialogs.Reset();
        ReleaseConfigINI();
    }
    // The sealer, program path and environment variable belong to the whole process, so they are
    // put back for the tests that follow.
    kyx::secrets::SetSealer({});
    SetProgramFilePath(QString());
    qunsetenv("KYX_COMMON_APPDATA");
}

} // namespace
