/*
 * Checks that one program title can run once per folder, and that a second start hands its title
 * to the first and is turned away. The other side is a separate probe program that prints FIRST,
 * SECOND or ACTIVATED with the title; it exits with 3 when it was the second and with 4 when it
 * was the first and ran its time. Some tests use probes on both sides, others make the test
 * process itself the first or the second through DoIExistIn. A first instance holds a lock and a
 * socket in the folder, and in this process also the channel that TInstanceChannel::Current()
 * returns until ReleaseInstanceChannel.
 */
#include "framework/CPrevn32.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{

// Waits for the end of a probe (which may have ended already, seen while a signal spy ran the event loop).
bool finished(QProcess& p)
{
    // The state is asked first because waitForFinished returns false for a process that is no
    // longer running.
    return p.state() == QProcess::NotRunning || p.waitForFinished(10000);
}

QString probePath()
{
    // The probe is expected in the same folder as the test program.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kyx_single_instance_probe");
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A probe may still be running when a test stops early, so each is killed and waited for
        // before its object is deleted. The channel belongs to the process, not to the fixture,
        // and would otherwise carry over into the next test.
        for (QProcess* p : running) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
        ReleaseInstanceChannel();
    }

    // Starts a probe that stays; returns it once it has said whether it is the first.
    QProcess* start(const QString& title, bool stay = false)
    {
        auto* p = new QProcess;
        // Entered in the list before it is started, so that TearDown cleans it up even if the
        // start fails.
        running << p;
        QStringList args{dir.path(), title, QStringLiteral("20000")};
        if (stay)
            args << QStringLiteral("stay");
        p->start(probePath(), args);
        EXPECT_TRUE(p->waitForStarted(5000));
        // Waits for a whole line, since output can arrive in pieces. The loop also ends when the
        // probe has ended, and the caller's check of the line then fails.
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(5000);
        return p;
    }

    // Runs a probe to its end; returns its exit code and puts its output into out.
    int runToEnd(const QString& title, QByteArray& out)
    {
        QProcess p;
        p.start(probePath(), {dir.path(), title, QStringLiteral("200")});
        EXPECT_TRUE(p.waitForFinished(15000));
        // Read after the end of the process, so out holds its complete output.
        out = p.readAllStandardOutput();
        return p.exitCode();
    }

    QStringList folderState() const
    {
        // Name, size and modification time of each entry, sorted by name so that two lists can be
        // compared directly. Sockets are listed through the System filter and dot files through
        // Hidden.
        QStringList state;
        for (const QFileInfo& f :
             QDir(dir.path())
                 .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            state << f.fileName() + QLatin1Char(' ') + QString::number(f.size()) + QLatin1Char(' ') +
                         f.lastModified().toString(Qt::ISODateWithMs);
        return state;
    }

    // A folder of its own for each test keeps its locks and sockets apart from those of other
    // tests.
    kyxtest::ScratchDir dir;
    QList<QProcess*> running;
};

TEST_F(SingleInstanceTest, ASecondStartIsRefusedAndBringsTheFirstForward)
{
    ASSERT_TRUE(QFileInfo::exists(probePath())) << probePath().toStdString();
    // This probe must live on after the request so that the folder can be compared, hence stay.
    // The last test starts one without it and waits for it to end once activated.
    QProcess* first = start(QStringLiteral("XOQ Pennsylvania KYX"), true);
    ASSERT_EQ(first->readLine(), QByteArray("FIRST\n"));
    // Taken after FIRST was read, when the first instance has set up its files; a list taken
    // earlier could differ for that reason alone.
    const QStringList before = folderState();
    ASSERT_FALSE(before.isEmpty());

    QByteArray out;
    EXPECT_EQ(runToEnd(QStringLiteral("XOQ Pennsylvania KYX"), out), 3);
    EXPECT_EQ(out, QByteArray("SECOND\n"));
    // Reads on until a whole line is there, and gives up after ten seconds without new output.
    while (!first->canReadLine() && first->waitForReadyRead(10000)) {
    }
    EXPECT_EQ(first->readLine(), QByteArray("ACTIVATED XOQ Pennsylvania KYX\n"));
    EXPECT_EQ(folderState(), before) << "the second start wrote a file";

    first->terminate();
    ASSERT_TRUE(finished(*first));

    // With the first gone, the same title in the same folder is free, so this probe becomes the
    // first itself.
    EXPECT_EQ(runToEnd(QStringLiteral("XOQ Pennsylvania KYX"), out), 4) << "the first has ended";
    EXPECT_EQ(out, QByteArray("FIRST\n"));
}

TEST_F(SingleInstanceTest, AnotherTitleIsAnotherProgram)
{
    QProcess* first = start(QStringLiteral("XOQ Pennsylvania KYX"));
    ASSERT_EQ(first->readLine(), QByteArray("FIRST\n"));
    QByteArray out;
    // Both probes share the folder, so the title alone keeps them apart.
    EXPECT_EQ(runToEnd(QStringLiteral("XOQ Ohio KYX"), out), 4);
    EXPECT_EQ(out, QByteArray("FIRST\n"));
}

TEST_F(SingleInstanceTest, WhatACrashedInstanceLeftDoesNotBlockANewStart)
{
    QProcess* crashed = start(QStringLiteral("XOQ Crash KYX"));
    ASSERT_EQ(crashed->readLine(), QByteArray("FIRST\n"));
    crashed->kill(); // SIGKILL: no clean-up of the lock or the socket
    ASSERT_TRUE(finished(*crashed));
    // Makes sure that something was left behind; with an empty folder the start below would prove
    // nothing.
    ASSERT_GE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 1);

    QByteArray out;
    EXPECT_EQ(runToEnd(QStringLiteral("XOQ Crash KYX"), out), 4);
    EXPECT_EQ(out, QByteArray("FIRST\n"));
}

TEST_F(SingleInstanceTest, ThisProcessAsTheFirstHearsTheRequest)
{
    ASSERT_FALSE(DoIExistIn(dir.path(), QStringLiteral("XOQ Test KYX"), QStringLiteral("XOQ Test KYX")));
    ASSERT_NE(TInstanceChannel::Current(), nullptr);
    // The channel exists once DoIExistIn has returned false, so the spy can be attached no
    // earlier.
    QSignalSpy spy(TInstanceChannel::Current(), &TInstanceChannel::activationRequested);
    QProcess second;
    second.start(probePath(), {dir.path(), QStringLiteral("XOQ Test KYX")});
    // The wait also runs the event loop in which this process hears the probe; the probe must
    // therefore not be waited for first.
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("XOQ Test KYX"));
    ASSERT_TRUE(finished(second));
    EXPECT_EQ(second.exitCode(), 3);

    // Releasing frees the title while this process goes on running, as the probe's exit code 4
    // then shows.
    ReleaseInstanceChannel();
    EXPECT_EQ(TInstanceChannel::Current(), nullptr);
    QByteArray out;
    EXPECT_EQ(runToEnd(QStringLiteral("XOQ Test KYX"), out), 4) << "the name is free again";
}

// A caller that connects and says nothing (or not all) holds nobody up: the next start is still heard at once,
// and the channel is open to this user only.
TEST_F(SingleInstanceTest, ACallerThatSaysNothingDoesNotHoldTheFirstInstance)
{
    const QString title = QStringLiteral("XOQ Quiet KYX");
    ASSERT_FALSE(DoIExistIn(dir.path(), title, title));
    const QFileInfoList sockets = QDir(dir.path()).entryInfoList({QStringLiteral("*.sock")}, QDir::System);
    ASSERT_EQ(sockets.size(), 1);
    // The owner's read and write bits are masked out and nothing may remain. Qt reports the
    // current user's rights as separate User bits, so those are masked too.
    EXPECT_EQ(sockets.at(0).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    QLocalSocket silent;
    silent.connectToServer(sockets.at(0).filePath());
    ASSERT_TRUE(silent.waitForConnected(2000));
    QLocalSocket halfway;
    halfway.connectToServer(sockets.at(0).filePath());
    ASSERT_TRUE(halfway.waitForConnected(2000));
    // Only the beginning of a title, with the connection left open. Both callers are connected
    // before the probe starts, so a channel that waited for one caller to finish would not hear
    // the probe in time.
    halfway.write("XOQ Quiet");
    ASSERT_TRUE(halfway.waitForBytesWritten(2000));

    QSignalSpy spy(TInstanceChannel::Current(), &TInstanceChannel::activationRequested);
    QProcess second;
    second.start(probePath(), {dir.path(), title});
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.at(0).at(0).toString(), title);
    ASSERT_TRUE(finished(second));
    EXPECT_EQ(second.exitCode(), 3);
}

// Whether the folder is the user's own (the socket is bound in place) or one others may enter (it is bound in a
// private folder and moved), the socket is open to this user only, a second start is heard through it, and
// nothing else is left in the folder.
TEST_F(SingleInstanceTest, TheChannelIsThisUsersOnlyInAnyFolder)
{
    const struct {
        const char* name;
        QFile::Permissions folder;
    } cases[] = {
        {"own folder", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner},
        {"shared folder", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.file(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Set explicitly, because the mode of a new folder otherwise depends on the umask of the
        // process.
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        const QString title = QStringLiteral("XOQ Folder KYX");
        ASSERT_FALSE(DoIExistIn(folder, title, title));
        const QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString(); // the lock and the socket
        const QFileInfo socket(folder + QLatin1Char('/') + left.filter(QStringLiteral(".sock")).value(0));
        EXPECT_EQ(socket.permissions() &
                      ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFile::Permissions());

        QSignalSpy spy(TInstanceChannel::Current(), &TInstanceChannel::activationRequested);
        QProcess second;
        second.start(probePath(), {folder, title});
        ASSERT_TRUE(spy.wait(10000));
        EXPECT_EQ(spy.at(0).at(0).toString(), title);
        ASSERT_TRUE(finished(second));
        EXPECT_EQ(second.exitCode(), 3);
        // Each case begins without a channel, so the next folder has to set up its own. If a check
        // leaves the loop early, TearDown does this instead.
        ReleaseInstanceChannel();
    }
}

TEST_F(SingleInstanceTest, ThisProcessAsTheSecondIsToldToEnd)
{
    QProcess* first = start(QStringLiteral("XOQ Other KYX"));
    ASSERT_EQ(first->readLine(), QByteArray("FIRST\n"));
    // True means another instance is running; this process then opens no channel of its own.
    EXPECT_TRUE(DoIExistIn(dir.path(), QStringLiteral("XOQ Other KYX"), QStringLiteral("XOQ Other KYX")));
    EXPECT_EQ(TInstanceChannel::Current(), nullptr);
    ASSERT_TRUE(finished(*first));
    // The FIRST line was read above, so the request is the one thing left in the output.
    EXPECT_EQ(first->readAll(), QByteArray("ACTIVATED XOQ Other KYX\n"));
}

} // namespace
