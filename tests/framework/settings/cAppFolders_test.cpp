#include "framework/cAppFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

class AppFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override { qunsetenv("KYX_COMMON_APPDATA"); }
    void TearDown() override
    {
        qunsetenv("KYX_COMMON_APPDATA");
        SetCommonAppDataFolder({});
        SetProgramFilePath({});
    }
};

TEST_F(AppFoldersTest, CommonFolderFromEnvironmentThenSettingThenDefault)
{
    EXPECT_EQ(CommonAppDataFolder(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    SetCommonAppDataFolder(QStringLiteral("/srv/kyx/"));
    EXPECT_EQ(CommonAppDataFolder(), QStringLiteral("/srv/kyx"));
    qputenv("KYX_COMMON_APPDATA", "/var/lib/kyx");
    EXPECT_EQ(CommonAppDataFolder(), QStringLiteral("/var/lib/kyx"));
}

TEST_F(AppFoldersTest, ARelativeCommonFolderIsAnError)
{
    SetCommonAppDataFolder(QStringLiteral("relative/data"));
    EXPECT_THROW(CommonAppDataFolder(), AppFolderError);
}

TEST_F(AppFoldersTest, ProgramNames)
{
    SetProgramFilePath(QStringLiteral("/opt/xoq/XOQKYX"));
    EXPECT_EQ(ProgramBaseName(), QStringLiteral("XOQKYX"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/opt/xoq/"));
    EXPECT_EQ(ProgramPrefix(), QStringLiteral("XO"));
    SetProgramFilePath(QStringLiteral("/opt/xoq/xoqkyx.Exe"));
    EXPECT_EQ(ProgramBaseName(), QStringLiteral("xoqkyx"));
    EXPECT_EQ(ProgramPrefix(), QStringLiteral("XO"));
    SetProgramFilePath({});
    EXPECT_FALSE(ProgramBaseName().isEmpty()); // the running test program
}
