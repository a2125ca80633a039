// A disk that fills up part-way, made with a file-size limit in a child process: the previous archive and the
// live data stay as they were.
#include "../AdminFixture.h"
#include "admin/backup/RestoreArchive.h"

#include <QRandomGenerator>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{
using admintest::DataRoot;

QByteArray noise(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : data)
        c = char(generator.bounded(256));
    return data;
}

// Runs work with file writes limited to `limit` bytes; exits 0 when work threw, 1 when it did not.
template <class Work> [[noreturn]] void withFileLimit(rlim_t limit, Work work)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_FSIZE, &cap);
    try {
        work();
    } catch (const std::exception&) {
        std::_Exit(0);
    }
    std::_Exit(1);
}

TEST(FullDisk, ABackupCutOffLeavesThePreviousArchive)
{
    DataRoot root;
    root.dir.write(QStringLiteral("DATA/Company 1/Scan.pdf"), noise(400000));
    const QString zipName = root.dir.file(QStringLiteral("out/backup.zip"));
    root.dir.write(QStringLiteral("out/backup.zip"), "the previous archive");
    EXPECT_EXIT(withFileLimit(100000, [&] { WriteBackupArchive(root.scope, zipName); }), ::testing::ExitedWithCode(0),
                "");
    EXPECT_EQ(root.dir.read(QStringLiteral("out/backup.zip")), QByteArray("the previous archive"));
}

TEST(FullDisk, ARestoreCutOffLeavesTheLiveData)
{
    DataRoot root;
    root.dir.write(QStringLiteral("DATA/Company 1/Scan.pdf"), noise(400000));
    const QString zipName = root.dir.file(QStringLiteral("backup.zip"));
    WriteBackupArchive(root.scope, zipName);
    admintest::exec(root.company(), QStringLiteral("DELETE FROM Regt"));
    const QString changed = root.rows();
    TRestoreOptions options;
    options.FreeSpace = [](const QString&) { return qint64(1) << 40; }; // the check passes; the disk fills up
    EXPECT_EXIT(withFileLimit(100000, [&] { RestoreBackupArchive(root.scope, zipName, options); }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(root.rows(), changed);
    EXPECT_EQ(root.dir.read(QStringLiteral("DATA/Company 1/Scan.pdf")).size(), 400000);
}

} // namespace
