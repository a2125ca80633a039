// A workstation ended at any point of a deal import loses no deal and imports none twice: after the next start,
// every deal is in the company's buffer once or still in its dealer file, and no plug-in host is left running.
#include "integration/BufferLineFormat.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

using namespace kyxtest;

namespace
{

constexpr int kFiles = 6;
constexpr int kDealsPerFile = 12;
constexpr int kRounds = 30;

class ImportKillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dataRoot = dir.file(QStringLiteral("root"));
        importPath = dir.file(QStringLiteral("IMPORT")) + u'/';
        company = dir.file(QStringLiteral("company")) + u'/';
        dealers = dir.file(QStringLiteral("dms")) + u'/';
        for (const QString& d : {dataRoot, importPath, company, dealers})
            QDir().mkpath(d);
        ASSERT_TRUE(QFile::copy(programDir() + QStringLiteral("/IMPORT/CSVImport.so"),
                                importPath + QStringLiteral("CSVImport.so")));
    }

    // Dealer files of a round, fresh: deal d of file f has control number round*1000 + f*100 + d.
    QStringList writeDealerFiles(int round)
    {
        QDir(dealers).removeRecursively();
        QFile::remove(company + QStringLiteral("FBuffer.txt"));
        QStringList files;
        for (int f = 0; f < kFiles; ++f) {
            QByteArray csv = "imp_Control,imp_Buyer1LastName\r\n";
            for (int d = 0; d < kDealsPerFile; ++d)
                csv += QByteArray::number(control(round, f, d)) + ",BUYER\r\n";
            files << dir.write(QStringLiteral("dms/deal%1.csv").arg(f), csv);
        }
        return files;
    }
    static int control(int round, int file, int deal) { return round * 1000 + file * 100 + deal; }

    bool startRunner(QProcess& runner, const QStringList& files)
    {
        runner.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kyx_plugin_import_runner"));
        runner.setArguments(QStringList{programDir() + QStringLiteral("/XOQKYX"), dataRoot, importPath, company} +
                            files);
        runner.setProcessChannelMode(QProcess::ForwardedChannels);
        runner.start();
        return runner.waitForStarted(10000);
    }

    // The start after the end: what the ended run left is settled.
    void nextStart()
    {
        QProcess runner;
        ASSERT_TRUE(startRunner(runner, {}));
        ASSERT_TRUE(runner.waitForFinished(60000));
        EXPECT_EQ(runner.exitCode(), 0);
    }

    // Processes whose command line names this test's import folder: plug-in hosts of its calls.
    int hostsRunning() const
    {
        int count = 0;
        QDirIterator procs(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (procs.hasNext()) {
            QFile cmdline(procs.next() + QStringLiteral("/cmdline"));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(importPath.toUtf8()))
                ++count;
        }
        return count;
    }

    int timesInBuffer(int number) const
    {
        const QByteArray wanted = "imp_Control=" + QByteArray::number(number) + ",";
        int count = 0;
        for (const QByteArray& line : dir.read(QStringLiteral("company/FBuffer.txt")).split('\n'))
            count += line.startsWith(wanted) ? 1 : 0;
        return count;
    }

    void expectEveryDealOnce(int round, const QStringList& files)
    {
        for (int f = 0; f < kFiles; ++f) {
            const bool inFile = QFile::exists(files[f]);
            EXPECT_NE(inFile, QFile::exists(files[f] + QStringLiteral(".done"))) << files[f].toStdString();
            for (int d = 0; d < kDealsPerFile; ++d) {
                const int inBuffer = timesInBuffer(control(round, f, d));
                EXPECT_EQ(inBuffer + (inFile ? 1 : 0), 1)
                    << "deal " << control(round, f, d) << ": " << inBuffer << " times in the buffer, "
                    << (inFile ? "still" : "no longer") << " in its dealer file";
            }
        }
        QStringList left;
        QDirIterator calls(dataRoot + QStringLiteral("/PluginCalls"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (calls.hasNext())
            left << calls.next().mid(dataRoot.size());
        EXPECT_TRUE(left.isEmpty()) << "left over: " << left.join(u' ').toStdString();
    }

    ScratchDir dir;
    QString dataRoot, importPath, company, dealers;
};

TEST_F(ImportKillTest, AnImportEndedAtAnyPointLosesNoDealAndDoublesNone)
{
    // A whole import first: every deal reaches the buffer, and it says how long an import lasts.
    QStringList files = writeDealerFiles(0);
    QProcess whole;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(startRunner(whole, files));
    ASSERT_TRUE(whole.waitForFinished(60000));
    qint64 lasts = qMax<qint64>(clock.elapsed(), 20);
    ASSERT_EQ(whole.exitCode(), 0);
    for (int f = 0; f < kFiles; ++f)
        EXPECT_EQ(timesInBuffer(control(0, f, 0)), 1);
    expectEveryDealOnce(0, files);

    std::mt19937 random(66); // the same points on every run
    // A point is a share of how long an import lasts; an import that ends before its point says it lasts less
    // (the first one also starts cold, and a loaded machine speeds up and slows down), so that the points keep
    // falling inside the import.
    std::uniform_real_distribution<double> point(0.0, 1.2);
    int cut = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        files = writeDealerFiles(round);
        QProcess runner;
        clock.restart();
        ASSERT_TRUE(startRunner(runner, files));
        if (!runner.waitForFinished(int(point(random) * double(lasts)))) {
            runner.kill();
            ++cut;
            ASSERT_TRUE(runner.waitForFinished(30000));
        } else {
            lasts = qMax<qint64>(qMin(lasts, clock.elapsed()), 20);
        }
        // The host ends with the program: the kernel ends it. A process the program was forking as it was killed
        // may show for a moment: the hosts are gone once none is seen for a while.
        QElapsedTimer quiet, limit;
        quiet.start();
        limit.start();
        while (quiet.elapsed() < 200 && limit.elapsed() < 10000) {
            if (hostsRunning() > 0)
                quiet.restart();
            QThread::msleep(20);
        }
        EXPECT_EQ(hostsRunning(), 0);
        nextStart();
        expectEveryDealOnce(round, files);
    }
    EXPECT_GT(cut, kRounds / 2); // the points fall inside the import, not after it
}

} // namespace
