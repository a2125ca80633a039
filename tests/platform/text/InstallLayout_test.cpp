// Where the shipped files are found: beside the program in a build tree or a one-folder workstation, in the
// share folder of an installed program, and beside the program again when neither holds them (so that the
// start reports the missing product settings where the program is).
#include "platform/text/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(InstallLayout, FindsTheShippedFilesBesideTheProgramOrInTheInstalledShareFolder)
{
    struct Case {
        const char* name;
        bool beside, installed;
        const char* expected; // relative to the scratch folder
    };
    const Case cases[] = {
        {"beside only", true, false, "prog/"},
        {"installed only", false, true, "shipped/"},
        {"both: beside wins", true, true, "prog/"},
        {"neither", false, false, "prog/"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The program's folder sits where the installed relative path leads from it to "shipped".
        const QString prog = dir.filePath(QStringLiteral("a/b/c/prog/"));
        const QString shipped = QDir::cleanPath(prog + kyx::InstalledShippedFilesRelative()) + u'/';
        QDir().mkpath(prog);
        if (c.beside)
            Touch(prog + QStringLiteral("XOQKYX.ini"));
        if (c.installed)
            Touch(shipped + QStringLiteral("xoqkyx.INI"));
        const QString expected = QString::fromLatin1(c.expected) == QLatin1String("prog/") ? prog : shipped;
        EXPECT_EQ(kyx::ShippedFilesFolder(prog, QStringLiteral("XOQKYX.ini")), expected) << c.name;
        // Without the trailing slash the answer is the same folder.
        EXPECT_EQ(kyx::ShippedFilesFolder(prog.chopped(1), QStringLiteral("XOQKYX.ini")), expected) << c.name;
    }
}
