#include "platform/text/SafeFile.h"
#include "support/SmallFilesystem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using kyx::ReadTextFileBytes;
using kyx::WriteFileSafely;

namespace
{

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class SafeFileTest : public ::testing::Test
{
protected:
    kyxtest::ScratchDir dir;
    void TearDown() override { kyx::SetWriteFault({}); }
};

} // namespace

TEST_F(SafeFileTest, WritesTheWholeFileAndReplacesTheOldOne)
{
    const QString target = dir.write(QStringLiteral("a.ini"), "old");
    QString why;
    ASSERT_TRUE(WriteFileSafely(target, "new content", &why)) << why.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("a.ini")), QByteArray("new content"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.ini")});
}

TEST_F(SafeFileTest, AFailureAtTheFileLayerKeepsTheOldContentAndSaysWhy)
{
    const QString target = dir.write(QStringLiteral("a.ini"), "old content");
    kyx::SetWriteFault([&](const QString& path) {
        return path == target ? QStringLiteral("No space left on device") : QString();
    });
    QString why;
    EXPECT_FALSE(WriteFileSafely(target, QByteArray(20000, 'n'), &why));
    EXPECT_EQ(dir.read(QStringLiteral("a.ini")), QByteArray("old content"));
    EXPECT_TRUE(why.contains(target) && why.contains(QStringLiteral("No space left"))) << why.toStdString();
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.ini")}); // no temporary file left behind
}

TEST_F(SafeFileTest, AFolderThatCannotTakeTheFileIsReported)
{
    dir.write(QStringLiteral("plain"), "a file, not a folder");
    QString why;
    EXPECT_FALSE(WriteFileSafely(dir.file(QStringLiteral("plain/a.ini")), "x", &why));
    EXPECT_FALSE(why.isEmpty());
}

// On a real full filesystem the old file survives (QSaveFile alone renames a file whose buffered bytes never
// reached the disk).
TEST_F(SafeFileTest, OnAFullFilesystemTheOldFileSurvives)
{
    const QString mnt = dir.file(QStringLiteral("small"));
    kyxtest::SmallFilesystem fs(mnt);
    if (!fs.mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << fs.why().toStdString()
                     << "); the full-disk case runs only where the test may mount one";
    const QString target = mnt + QStringLiteral("/XOCONFIG.INI");
    const QByteArray old = "[APPLICATION]\r\nActiveCompanyId=1\r\nUserID=CLERK1\r\n";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    fs.fill();
    const QByteArray bigger = old + QByteArray(8000, 'v');
    QString why;
    EXPECT_FALSE(WriteFileSafely(target, bigger, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("space"))) << why.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(Entries(mnt), (QStringList{QStringLiteral("XOCONFIG.INI"), QStringLiteral("filler")}));

}

// A full disk (no space, or no quota left) is said as a full disk; any other failed write in the system's words,
// whatever room the file's own file system reports (the process's memory file reports none).
TEST(WriteFailure, AFullDiskIsToldFromAnotherWriteError)
{
    const auto failedWrite = [](const char* path) {
        auto file = std::make_unique<QFile>(QString::fromLatin1(path));
        if (file->open(QIODevice::WriteOnly)) {
            file->write(QByteArray(4096, 'x'));
            file->flush();
        }
        return file;
    };
    const auto full = failedWrite("/dev/full");
    ASSERT_NE(full->error(), QFileDevice::NoError);
    EXPECT_EQ(kyx::WriteFailure(*full), QStringLiteral("the disk is full"));
    const auto memory = failedWrite("/proc/self/mem"); // its first page is never mapped: an I/O error
    ASSERT_NE(memory->error(), QFileDevice::NoError) << "the write did not fail";
    EXPECT_EQ(kyx::WriteFailure(*memory), QString::fromLocal8Bit(std::strerror(EIO)));

    const QFile plain(QStringLiteral("/tmp/written"));
    const struct {
        int systemError;
        QString said;
    } cases[] = {{ENOSPC, QStringLiteral("the disk is full")},
                 {EDQUOT, QStringLiteral("the disk is full")},
                 {EIO, QString::fromLocal8Bit(std::strerror(EIO))},
                 {EFAULT, QString::fromLocal8Bit(std::strerror(EFAULT))}};
    for (const auto& c : cases)
        EXPECT_EQ(kyx::WriteFailure(plain, c.systemError), c.said) << c.systemError;
}

TEST_F(SafeFileTest, ControlBytesAreFoundWithTheirLine)
{
    struct Case {
        QByteArray bytes;
        QString found;
    };
    const Case cases[] = {
        {"plain text\r\nwith\ttabs\n", QString()},
        {"caf\xe9 and \x80 in Windows-1252\r\n", QString()},
        {QByteArray("a\nb\nc", 5) + '\0' + "d", QStringLiteral("line 3: control character 0x00")},
        {"\x1b[31m", QStringLiteral("line 1: control character 0x1b")},
        {"one\r\ntwo\x7f", QStringLiteral("line 2: control character 0x7f")},
        {"x\x1a", QStringLiteral("line 1: control character 0x1a")},
        // Long lines: the control byte anywhere within a run of plain text, past many whole words.
        {QByteArray(45, 'a') + "\r\n" + QByteArray(37, 'b') + "\r\n" + QByteArray(19, 'c') + '\x01' +
             QByteArray(30, 'd'),
         QStringLiteral("line 3: control character 0x01")},
        {QByteArray(64, 'e') + '\x7f' + QByteArray(7, 'f'), QStringLiteral("line 1: control character 0x7f")},
        {QByteArray(200, '~') + "\t\xff\xa0\r\n" + QByteArray(63, ' '), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kyx::FindControlByte(c.bytes), c.found) << c.bytes.toHex().constData();
}

TEST_F(SafeFileTest, AReaderRefusesControlBytesAndFilesBeyondItsBound)
{
    QByteArray bytes;
    QString why;
    const QString nul = dir.write(QStringLiteral("ddFields.csv"), QByteArray("a,b\n1,") + '\0' + "2\n");
    EXPECT_FALSE(ReadTextFileBytes(nul, &bytes, &why));
    EXPECT_TRUE(why.startsWith(nul + QStringLiteral(" line 2: control character 0x00"))) << why.toStdString();
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(ReadTextFileBytes(nul, &bytes, &why, kyx::kMaxTextFileBytes, false)); // asked not to look

    const QString big = dir.write(QStringLiteral("big.txt"), QByteArray(1001, 'a'));
    EXPECT_FALSE(ReadTextFileBytes(big, &bytes, &why, 1000));
    EXPECT_TRUE(why.contains(QStringLiteral("larger than 1000 bytes"))) << why.toStdString();
    EXPECT_TRUE(ReadTextFileBytes(big, &bytes, &why, 1001));
    EXPECT_EQ(bytes.size(), 1001);

    EXPECT_FALSE(ReadTextFileBytes(dir.file(QStringLiteral("none.txt")), &bytes, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("cannot be read")));
}

// The buffer follows the file, not the bound: a settings file of a few kilobytes must not cost an allocation
// of the largest file allowed; a file that reports no size (as those of /proc) is still read whole.
TEST_F(SafeFileTest, AReaderTakesABufferOfTheFilesSize)
{
    QByteArray bytes;
    QString why;
    const QByteArray text = QByteArray("[APPLICATION]\r\n").repeated(500); // 7.5 KB
    ASSERT_TRUE(ReadTextFileBytes(dir.write(QStringLiteral("XOQKYX.ini"), text), &bytes, &why));
    EXPECT_EQ(bytes, text);
    EXPECT_LT(bytes.capacity(), 64 * 1024);

    // Some kilobytes a processor on most machines, more than the first step of the buffer.
    const QString cpus = QStringLiteral("/proc/cpuinfo");
    QFile file(cpus);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    ASSERT_TRUE(ReadTextFileBytes(cpus, &bytes, &why));
    // The clock figures move between two reads; the lines are all there.
    EXPECT_EQ(bytes.count('\n'), expected.count('\n'));
    EXPECT_GT(bytes.size(), 0);
}
