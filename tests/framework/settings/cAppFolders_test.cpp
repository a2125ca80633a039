/*
 * Checks how the common application-data folder is found and how the program's base name, folder
 * and prefix are taken from its file path. The answers depend on process-wide state, the
 * KYX_COMMON_APPDATA variable and the path given to SetProgramFilePath. The fixture therefore
 * clears the variable before each test and resets both afterwards.
 */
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
        SetProgramFilePath({});
    }
};

TEST_F(AppFoldersTest, CommonFolderFromEnvironmentThenDefault)
{
    EXPECT_EQ(CommonAppDataFolder(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    // The variable wins over Qt's generic data location, and the trailing slash is dropped:
    // "/srv/kyx/" answers "/srv/kyx".
    qputenv("KYX_COMMON_APPDATA", "/srv/kyx/");
    EXPECT_EQ(CommonAppDataFolder(), QStringLiteral("/srv/kyx"));
}

TEST_F(AppFoldersTest, ARelativeCommonFolderIsAnError)
{
    qputenv("KYX_COMMON_APPDATA", "relative/data");
    EXPECT_THROW(CommonAppDataFolder(), AppFolderError);
}

// Without a home folder Qt's default would be /.local/share: the data root never lands under "/".
TEST_F(AppFoldersTest, WithoutHomeOrTheSettingTheFolderIsUnknownAndBothAreNamed)
{
    // HOME belongs to the whole process, so its value is kept and put back for the tests that run
    // after this one.
    const QByteArray home = qgetenv("HOME");
    for (const char* value : std::initializer_list<const char*>{"", "/", nullptr}) {
        SCOPED_TRACE(value ? value : "unset");
        // A null pointer means HOME is not set at all, which is another case than HOME set to an
        // empty text.
        if (value)
            qputenv("HOME", value);
        else
            qunsetenv("HOME");
        try {
            const QString folder = CommonAppDataFolder();
            ADD_FAILURE() << "answered " << folder.toStdString();
        } catch (const AppFolderError& e) {
            EXPECT_STREQ(e.what(), "The common application-data folder is not known (set KYX_COMMON_APPDATA or HOME).");
        }
    }
    qputenv("KYX_COMMON_APPDATA", "/var/lib/kyx");
    EXPECT_EQ(CommonAppDataFolder(), QStringLiteral("/var/lib/kyx")); // the setting needs no home
    qputenv("HOME", home);
}

TEST_F(AppFoldersTest, ProgramNames)
{
    SetProgramFilePath(QStringLiteral("/opt/xoq/XOQKYX"));
    EXPECT_EQ(ProgramBaseName(), QStringLiteral("XOQKYX"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/opt/xoq/"));
    EXPECT_EQ(ProgramPrefix(), QStringLiteral("XO"));
    // The extension goes whatever its case and the base name keeps its own case, but the prefix is
    // put in upper case: xoqkyx.Exe gives "xoqkyx" and "XO".
    SetProgramFilePath(QStringLiteral("/opt/xoq/xoqkyx.Exe"));
    EXPECT_EQ(ProgramBaseName(), QStringLiteral("xoqkyx"));
    EXPECT_EQ(ProgramPrefix(), QStringLiteral("XO"));
    SetProgramFilePath({});
    EXPECT_FALSE(ProgramBaseName().isEmpty()); // the running test program
}
