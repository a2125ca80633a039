/*
 * Checks the two lists a user sees of backups: the archives in a folder, and the members inside
 * one archive. The first needs only file names, so dummy content will do; the second reads an
 * archive that WriteBackupArchive has just made.
 */
#include "../AdminFixture.h"
#include "admin/backup/BackupArchive.h"
#include "admin/backup/BackupListing.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
using admintest::DataRoot;

TEST(BackupListing, ArchivesAreListedByNameWithoutTheirExtensionInOrder)
{
    DataRoot root;
    const QString folder = root.dir.file(QStringLiteral("DATA/Company 1/Backup"));
    root.dir.write(QStringLiteral("DATA/Company 1/Backup/20231231post.ZIP"), "x");
    root.dir.write(QStringLiteral("DATA/Company 1/Backup/readme.txt"), "not an archive");
    // 20240101pre is already in DataRoot's folder. The upper-case .ZIP counts as an archive too,
    // and readme.txt is left out.
    EXPECT_EQ(BackupArchiveNames(folder), (QStringList{QStringLiteral("20231231post"), QStringLiteral("20240101pre")}));
}

TEST(BackupListing, MembersShowNameFolderSizesAndTheShareSaved)
{
    DataRoot root;
    const QString zipName = root.dir.file(QStringLiteral("b.zip"));
    WriteBackupArchive(root.scope, zipName);
    const QList<TArchiveMemberRow> rows = ArchiveMemberRows(zipName);
    // The path is needed as well, since the shared database has the same file name.
    const auto company = std::find_if(rows.cbegin(), rows.cend(), [](const TArchiveMemberRow& r) {
        return r.Name == QLatin1String("Tables.sqlite") && r.Path == QLatin1String("DATA/Company 1");
    });
    ASSERT_NE(company, rows.cend());
    EXPECT_EQ(company->Size, QString::number(QFileInfo(root.company()).size()));
    EXPECT_LT(company->Packed.toLongLong(), company->Size.toLongLong()); // an almost empty database packs well
    EXPECT_TRUE(company->Ratio.endsWith(QLatin1Char('%')));
    // Drops the percent sign to compare the number.
    EXPECT_GT(company->Ratio.chopped(1).toInt(), 0);
    EXPECT_EQ(company->Date.size(), 10);

    root.dir.write(QStringLiteral("bad.zip"), "not a zip");
    EXPECT_THROW(ArchiveMemberRows(root.dir.file(QStringLiteral("bad.zip"))), std::runtime_error);
}

} // namespace
