// The direct import's field map "DUQImport.ini" ships with the program: it is read from the shipped files'
// folder, beside the program in a build or a one-folder workstation, in the share folder of an installed one.
#include "integration/ImportServices.h"
#include "platform/text/InstallLayout.h"
#include "support/CompanyFixture.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{

class ImportSettingsFolderTest : public kyxtest::ProgramFolderTest
{
protected:
    // Poses as the program file at programFile, its shipped files in shippedFolder; starts the application.
    QString start(const QString& programFile, const QString& shippedFolder)
    {
        SetProgramFilePath(programFile);
        QDir().mkpath(shippedFolder);
        QDir().mkpath(QFileInfo(programFile).path());
        for (const auto& [name, text] :
             {std::pair{"XOQKYX.ini", "[Project]\r\nStateCode=PA\r\nStateName=Pennsylvania\r\n"},
              std::pair{"PAKYXSR.ini", "[Strings]\r\n19002=KYX 1.0a\r\n19003=1.0.0.00001\r\n19007=1\r\n"},
              std::pair{"DUQImport.ini", "[FieldMap]\r\nVIN=VehVIN\r\n"}}) {
            QFile file(QDir(shippedFolder).filePath(QLatin1String(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        ReleaseConfigINI();
        app = std::make_unique<TCustomKYXApplication>();
        EXPECT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        return QDir::cleanPath(ImportSettingsFromApplication(app.get()).ProgramPath);
    }
    void TearDown() override
    {
        app.reset();
        ProgramFolderTest::TearDown();
    }
    std::unique_ptr<TCustomKYXApplication> app;
};

TEST_F(ImportSettingsFolderTest, TheFieldMapIsReadWhereThePackageInstallsIt)
{
    const QString programFolder = scratch.file(QStringLiteral("usr/lib/xoqkyx"));
    const QString share = QDir::cleanPath(programFolder + u'/' + kyx::InstalledShippedFilesRelative());
    const QString folder = start(programFolder + QStringLiteral("/XOQKYX"), share);
    EXPECT_EQ(folder, share);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/DUQImport.ini")));
}

TEST_F(ImportSettingsFolderTest, BesideTheProgramInABuild)
{
    const QString programFolder = scratch.file(QStringLiteral("build/bin"));
    EXPECT_EQ(start(programFolder + QStringLiteral("/XOQKYX"), programFolder), QDir::cleanPath(programFolder));
}

} // namespace
