// The move command as an administrator runs it: the password comes from the environment, the tables go to the
// server, and the workstation INI names the server with the password sealed, never in clear; a second
// workstation with the installation's key file is pointed at the same server without copying anything.
#include "Lib/encryption/CDVKeyFile.h"
#include "framework/cAppFolders.h"
#include "framework/cIniFiles.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

const char* const kPassword = "M0ve:it\\now";

struct CommandRun {
    int exitCode = -1;
    QString errors;
    QString output;
};

// The command on database "moved" as role "mover"; an empty `ini` leaves --ini out, and a `commonAppData` is
// the common application-data folder the administrator names.
CommandRun Pgmove(const kyxtest::PgTestCluster& cluster, const QString& root, const QString& ini, const char* password,
           const QStringList& extra = {}, const QString& commonAppData = {})
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
    if (!commonAppData.isEmpty())
        env.insert(QStringLiteral("KYX_COMMON_APPDATA"), commonAppData);
    proc.setProcessEnvironment(env);
    QStringList args{QStringLiteral("--data-root"), root, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("--port"), QString::number(cluster.Port()), QStringLiteral("--database"),
                     QStringLiteral("moved"), QStringLiteral("--user"), QStringLiteral("mover")};
    if (!ini.isEmpty())
        args << QStringLiteral("--ini") << ini;
    proc.start(kyxtest::programDir() + QStringLiteral("/pgmove"), args + extra);
    CommandRun run;
    if (proc.waitForFinished(120000) && proc.exitStatus() == QProcess::NormalExit)
        run.exitCode = proc.exitCode();
    run.errors = QString::fromUtf8(proc.readAllStandardError());
    run.output = QString::fromUtf8(proc.readAllStandardOutput());
    return run;
}

bool MakeMoveTarget(const kyxtest::PgTestCluster& cluster)
{
    QString why;
    const bool made = cluster.Sql(QStringLiteral("postgres"),
                                  QStringLiteral("DROP DATABASE IF EXISTS moved; DROP ROLE IF EXISTS mover;"
                                                 "CREATE ROLE mover LOGIN PASSWORD 'M0ve:it\\now'; "
                                                 "CREATE DATABASE moved OWNER mover;"),
                                  nullptr, &why);
    EXPECT_TRUE(made) << why.toStdString();
    return made;
}

// The INI the workstation program reads at its start with this common application-data folder.
QString ProgramsIni(const QString& commonAppData)
{
    const QByteArray saved = qgetenv("KYX_COMMON_APPDATA");
    qputenv("KYX_COMMON_APPDATA", QFile::encodeName(commonAppData));
    SetProgramFilePath(kyxtest::programDir() + QStringLiteral("/XOQKYX"));
    const QString ini = WorkstationIniFileName();
    SetProgramFilePath(QString());
    qputenv("KYX_COMMON_APPDATA", saved);
    return ini;
}

void MakeDataRoot(const QString& root)
{
    QDir().mkpath(root + QStringLiteral("/DATA/Company 1"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(root + QStringLiteral("/DATA/Company 1/Tables.sqlite")).constData(), &db),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Deals (DealNo INTEGER, Fee CURRENCY); INSERT INTO Deals VALUES (1, 50000);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

QString ReadText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(PgMoveCommand, MovesTheTablesAndSealsThePasswordInTheWorkstationSettings)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    QString why;
    ASSERT_TRUE(cluster->Sql(QStringLiteral("postgres"),
                             QStringLiteral("DROP DATABASE IF EXISTS moved; DROP ROLE IF EXISTS mover;"
                                            "CREATE ROLE mover LOGIN PASSWORD 'M0ve:it\\now'; "
                                            "CREATE DATABASE moved OWNER mover;"),
                             nullptr, &why))
        << why.toStdString();
    kyxtest::ScratchDir dir;
    const QString first = dir.file(QStringLiteral("first"));
    MakeDataRoot(first);
    ASSERT_TRUE(LoadOrCreateFieldKey(first).Ok());

    // Refused before anything is written: a wrong password, a workstation without the installation's key.
    const QString refusedIni = dir.file(QStringLiteral("refused.ini"));
    EXPECT_EQ(Pgmove(*cluster, first, refusedIni, "wrong").exitCode, 1);
    EXPECT_EQ(Pgmove(*cluster, dir.file(QStringLiteral("nokey")), refusedIni, kPassword,
                     {QStringLiteral("--settings-only")})
                  .exitCode,
              1);
    EXPECT_FALSE(QFile::exists(refusedIni));

    const QString firstIni = dir.file(QStringLiteral("first.ini"));
    const CommandRun moved = Pgmove(*cluster, first, firstIni, kPassword);
    ASSERT_EQ(moved.exitCode, 0) << moved.errors.toStdString();
    QString out;
    ASSERT_TRUE(cluster->Sql(QStringLiteral("moved"), QStringLiteral("SELECT fee FROM company_1.deals;"), &out));
    EXPECT_EQ(out, QStringLiteral("50000")); // money in ten-thousandths, as the server engine keeps it
    const QString settings = ReadText(firstIni);
    for (const char* line : {"[Database]", "Host=127.0.0.1", "Database=moved", "User=mover", "Password=sealed:"})
        EXPECT_TRUE(settings.contains(QLatin1String(line))) << line << " in\n" << settings.toStdString();
    EXPECT_FALSE(settings.contains(QStringLiteral("M0ve"))) << "the password is in clear";

    // A second workstation: the installation's key copied over, nothing moved again.
    const QString second = dir.file(QStringLiteral("second"));
    QDir().mkpath(second);
    ASSERT_TRUE(QFile::copy(first + QLatin1Char('/') + kFieldKeyFileName, second + QLatin1Char('/') + kFieldKeyFileName));
    const QString secondIni = dir.file(QStringLiteral("second.ini"));
    const CommandRun pointed = Pgmove(*cluster, second, secondIni, kPassword, {QStringLiteral("--settings-only")});
    ASSERT_EQ(pointed.exitCode, 0) << pointed.errors.toStdString();
    EXPECT_TRUE(ReadText(secondIni).contains(QStringLiteral("Password=sealed:")));
    // The move itself is not repeated into a database that holds the installation.
    EXPECT_EQ(Pgmove(*cluster, first, dir.file(QStringLiteral("again.ini")), kPassword).exitCode, 1);
}

// Set up as the administrator's guide tells it: no --ini, the common application-data folder named. Each
// workstation's own program then reads the server's settings, and the command says which file it wrote.
TEST(PgMoveCommand, WithoutAnIniTheWorkstationProgramsOwnSettingsNameTheServer)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(MakeMoveTarget(*cluster));
    kyxtest::ScratchDir dir;
    const QString firstCommon = dir.file(QStringLiteral("first")), secondCommon = dir.file(QStringLiteral("second"));
    const QString first = firstCommon + QStringLiteral("/XOQKYX"), second = secondCommon + QStringLiteral("/XOQKYX");
    MakeDataRoot(first);
    ASSERT_TRUE(LoadOrCreateFieldKey(first).Ok());
    QDir().mkpath(second);
    ASSERT_TRUE(QFile::copy(first + QLatin1Char('/') + kFieldKeyFileName, second + QLatin1Char('/') + kFieldKeyFileName));

    const CommandRun moved = Pgmove(*cluster, first, {}, kPassword, {}, firstCommon);
    ASSERT_EQ(moved.exitCode, 0) << moved.errors.toStdString();
    const CommandRun pointed = Pgmove(*cluster, second, {}, kPassword, {QStringLiteral("--settings-only")}, secondCommon);
    ASSERT_EQ(pointed.exitCode, 0) << pointed.errors.toStdString();

    for (const auto& [common, run] : {std::pair{firstCommon, moved}, std::pair{secondCommon, pointed}}) {
        const QString ini = ProgramsIni(common);
        const QString settings = ReadText(ini);
        for (const char* line : {"[Database]", "Database=moved", "User=mover", "Password=sealed:"})
            EXPECT_TRUE(settings.contains(QLatin1String(line))) << line << " in " << ini.toStdString();
        EXPECT_TRUE(run.output.contains(ini)) << run.output.toStdString();
        EXPECT_FALSE(QFileInfo(ini).permissions() & QFileDevice::ReadOther) << "other users may read " << ini.toStdString();
        EXPECT_FALSE(QFileInfo::exists(common + QStringLiteral("/pgmove"))) << "a settings file of the tool's own";
    }
}
