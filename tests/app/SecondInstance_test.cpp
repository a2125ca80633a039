// Two real starts of the program: the second hands over to the first and ends without writing a file.
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace
{

// Copies the program and the files beside it into folder, with a product INI naming a state of its own, so
// that the test's instances never meet a program someone else is running.
bool InstallProgram(const QString& folder, const QString& stateName)
{
    const QDir bin(kyxtest::programDir());
    QDir().mkpath(folder);
    for (const QString& name : bin.entryList(QDir::Files)) {
        if (name.compare(QLatin1String("XOQKYX.ini"), Qt::CaseInsensitive) == 0)
            continue;
        if (!QFile::copy(bin.filePath(name), folder + QLatin1Char('/') + name))
            return false;
    }
    QFile ini(folder + QStringLiteral("/XOQKYX.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[Project]\r\nStateCode=PA\r\nStateName=" + stateName.toLatin1() + "\r\n");
    return QFile::setPermissions(folder + QStringLiteral("/XOQKYX"),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment EnvWithData(const QString& common)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KYX_COMMON_APPDATA"), common);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

bool WaitFor(const std::function<bool()>& condition, int ms)
{
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + ms;
    while (QDateTime::currentMSecsSinceEpoch() < end) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

} // namespace

TEST(SecondInstance, SecondStartEndsAndLeavesTheFirstRunning)
{
    kyxtest::ScratchDir scratch;
    const QString prog = scratch.file(QStringLiteral("prog"));
    const QString state = QStringLiteral("Test") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!QFileInfo::exists(kyxtest::programDir() + QStringLiteral("/XOQKYX")))
        GTEST_SKIP() << "the program is not built";
    ASSERT_TRUE(InstallProgram(prog, state));
    const QString common1 = scratch.file(QStringLiteral("common1"));
    const QString common2 = scratch.file(QStringLiteral("common2"));
    QDir().mkpath(common1);
    QDir().mkpath(common2);

    QProcess first;
    first.setProcessEnvironment(EnvWithData(common1));
    first.start(prog + QStringLiteral("/XOQKYX"), {QStringLiteral("--demo")});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The demo log-on writes the user id once the first instance holds its name and is up.
    ASSERT_TRUE(WaitFor(
        [&] {
            QFile ini(common1 + QStringLiteral("/XOQKYX/XOCONFIG.INI"));
            return ini.open(QIODevice::ReadOnly) && ini.readAll().contains("UserID=CLERK1");
        },
        20000))
        << first.readAllStandardError().constData();

    QProcess second;
    second.setProcessEnvironment(EnvWithData(common2));
    second.start(prog + QStringLiteral("/XOQKYX"), {QStringLiteral("--demo")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QDir(common2).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "the second start wrote into its data folder";
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(10000);
}
