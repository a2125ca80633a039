// Every writer that rewrites a file in place, at a full disk: the file keeps its old content and the failure
// is reported. The failure is injected at the file layer, and once more on a real full filesystem.
#include "support/ShownBoxes.h"
#include "Lib/validation/CDVFiles.h"
#include "framework/LogFile.h"
#include "framework/XoqMessageHook.h"
#include "framework/cLogPurge.h"
#include "platform/ini/IniFile.h"
#include "platform/text/SafeFile.h"
#include "support/SmallFilesystem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace
{

const QString kNoSpace = QStringLiteral("No space left on device");

// A log of 6,484 bytes, dated lines, as the program writes them.
QByteArray OldLog()
{
    QByteArray log;
    for (int i = 0; log.size() < 6484 - 60; ++i)
        log += "12/01/2026 10:00:00 AM  E [KYX 1.0] line " + QByteArray::number(i) + " of the old log\r\n";
    return log;
}

struct Writer {
    const char* name;
    QString file;     // under the scratch folder
    QByteArray old;   // its content before
    // Runs the writer; returns what it reported (empty when it claimed success).
    std::function<QString(const QString& path)> write;
};

class FileWritersTest : public ::testing::Test
{
protected:
    kyxtest::ScratchDir dir;
    kyxtest::ShownBoxes boxes; // what the clerk was told

    void TearDown() override
    {
        kyx::SetWriteFault({});
    }

    std::vector<Writer> Writers()
    {
        return {
            {"workstation INI", QStringLiteral("XOCONFIG.INI"), "[APPLICATION]\r\nActiveCompanyId=1\r\n",
             [](const QString& path) {
                 try {
                     kyx::IniFile(path).writeString(u"APPLICATION", u"UserID", QStringLiteral("CLERK1"));
                     return QString();
                 } catch (const kyx::IniError& e) {
                     return QString::fromStdString(e.what());
                 }
             }},
            {"log merge", QStringLiteral("LOGS/Error.log"), OldLog(),
             [this](const QString& path) {
                 dir.write(QStringLiteral("LOGS/Error.log~"), "12/02/2026  E new line\r\n");
                 TLogFile log(path, QString());
                 const bool ok = log.FlushTempRecords();
                 if (!ok) { // the new lines wait in the side file
                     EXPECT_EQ(dir.read(QStringLiteral("LOGS/Error.log~")), QByteArray("12/02/2026  E new line\r\n"));
                 }
                 QString said = boxes.Texts().join(u'\n');
                 boxes.Clear();
                 return ok ? QString() : said;
             }},
            {"log trim", QStringLiteral("LOGS/Others.log"), OldLog(),
             [](const QString& path) {
                 QString why;
                 return LogFileOps::KeepNewest(path, 1000, &why) ? QString() : why;
             }},
            {"log purge", QStringLiteral("PURGE/Backup.log"), OldLog(),
             [](const QString& path) {
                 TGeneralLogPurge purge;
                 return purge.LogPurge(QFileInfo(path).path(), 1000, 3) ? QString() : purge.Errors().join(u'\n');
             }},
            {"validation file", QStringLiteral("XOQLOG20261201000.log"), "LogStarted: 12/01/2026 10:00:00\r\n",
             [](const QString& path) {
                 QString why;
                 return CDVWriteLines(path, {QStringLiteral("new entry"), QStringLiteral("LogStarted")}, &why)
                            ? QString()
                            : why;
             }},
        };
    }
};

} // namespace

TEST_F(FileWritersTest, AFullDiskAtEachWriterKeepsTheOldContentAndSaysSo)
{
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        const QString path = dir.write(w.file, w.old);
        kyx::SetWriteFault([&](const QString& target) { return target == path ? kNoSpace : QString(); });
        const QString said = w.write(path);
        kyx::SetWriteFault({});
        EXPECT_EQ(dir.read(w.file), w.old);
        EXPECT_TRUE(said.contains(kNoSpace)) << said.toStdString();
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({QFileInfo(path).fileName() + QStringLiteral(".*")},
                                                        QDir::Files | QDir::Hidden),
                  QStringList()); // no temporary file left beside it
    }
}

TEST_F(FileWritersTest, WithRoomEachWriterDoesItsWork)
{
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        dir.write(w.file, w.old);
        EXPECT_EQ(w.write(dir.file(w.file)), QString());
        EXPECT_NE(dir.read(w.file), w.old);
    }
}

TEST_F(FileWritersTest, OnARealFullFilesystemTheSettingsAndTheLogSurvive)
{
    const QString mnt = dir.file(QStringLiteral("small"));
    kyxtest::SmallFilesystem fs(mnt);
    if (!fs.mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << fs.why().toStdString()
                     << "); the full-disk case runs only where the test may mount one";
    const QByteArray ini = "[APPLICATION]\r\nActiveCompanyId=1\r\nUserID=CLERK1\r\n";
    const QByteArray log = OldLog();
    const QString iniPath = dir.write(QStringLiteral("small/XOCONFIG.INI"), ini);
    const QString logPath = dir.write(QStringLiteral("small/Error.log"), log);
    dir.write(QStringLiteral("small/Error.log~"), QByteArray(3000, 'n') + "\r\n");
    fs.fill();

    EXPECT_THROW(kyx::IniFile(iniPath).writeString(u"APPLICATION", u"Note", QString(9000, QLatin1Char('x'))),
                 kyx::IniError);
    TLogFile errors(logPath, QString());
    EXPECT_FALSE(errors.FlushTempRecords());
    EXPECT_EQ(dir.read(QStringLiteral("small/XOCONFIG.INI")), ini);
    EXPECT_EQ(dir.read(QStringLiteral("small/Error.log")), log);
    EXPECT_EQ(dir.read(QStringLiteral("small/Error.log~")).size(), 3002); // the new lines wait for room
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().first().contains(logPath));
    EXPECT_TRUE(kyx::IniFile(iniPath).readString(u"APPLICATION", u"UserID") == QStringLiteral("CLERK1"));

    // A line that finds no room stays queued in memory, and the side file gets no half line.
    EXPECT_FALSE(errors.Write(QString(5000, QLatin1Char('L')), ltError, true));
    EXPECT_EQ(errors.QueuedLines(), 1);
    EXPECT_EQ(dir.read(QStringLiteral("small/Error.log~")).size(), 3002);
    QFile::remove(mnt + QStringLiteral("/filler")); // room again: the line goes out with the next write
    EXPECT_TRUE(errors.Write(QStringLiteral("next"), ltError, true));
    EXPECT_EQ(errors.QueuedLines(), 0);
    EXPECT_EQ(dir.read(QStringLiteral("small/Error.log~")).count('\n'), 3);
}
