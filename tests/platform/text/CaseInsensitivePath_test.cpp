#include "platform/text/CaseInsensitivePath.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using kyx::findPathIgnoringCase;
using kyx::resolvePathIgnoringCase;

class CaseInsensitivePathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("Data/Company 1/ConfdAgree.ini"), "x");
        dir.write(QStringLiteral("Data/XOCONFIG.INI"), "x");
        // Two names that differ only in case: an exact match is taken first.
        dir.write(QStringLiteral("Twins/file.txt"), "lower");
        dir.write(QStringLiteral("Twins/FILE.TXT"), "upper");
    }
    QString p(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    kyxtest::ScratchDir dir;
};

TEST_F(CaseInsensitivePathTest, FindsExistingEntriesWhateverTheirCase)
{
    struct Case {
        const char* asked;
        const char* found; // nullptr: not found
    };
    const Case cases[] = {
        {"Data/XOCONFIG.INI", "Data/XOCONFIG.INI"},
        {"data/xoconfig.ini", "Data/XOCONFIG.INI"},
        {"DATA/company 1/CONFDAGREE.INI", "Data/Company 1/ConfdAgree.ini"},
        {"data/COMPANY 1", "Data/Company 1"},
        {"data/company 1/", "Data/Company 1/"},
        {"Twins/file.txt", "Twins/file.txt"},
        {"Twins/FILE.TXT", "Twins/FILE.TXT"},
        {"data/missing.ini", nullptr},
        {"nowhere/XOCONFIG.INI", nullptr},
    };
    for (const Case& c : cases) {
        const QString expected = c.found ? p(QString::fromUtf8(c.found)) : QString();
        EXPECT_EQ(findPathIgnoringCase(p(QString::fromUtf8(c.asked))), expected) << c.asked;
    }
}

TEST_F(CaseInsensitivePathTest, ResolvesTheExistingPartAndKeepsTheRest)
{
    EXPECT_EQ(resolvePathIgnoringCase(p(QStringLiteral("DATA/XOCONFIGDUQ.INI"))),
              p(QStringLiteral("Data/XOCONFIGDUQ.INI")));
    EXPECT_EQ(resolvePathIgnoringCase(p(QStringLiteral("data/New/Sub/f.ini"))),
              p(QStringLiteral("Data/New/Sub/f.ini")));
    EXPECT_EQ(resolvePathIgnoringCase(p(QStringLiteral("Data/XOCONFIG.INI"))), p(QStringLiteral("Data/XOCONFIG.INI")));
}

TEST_F(CaseInsensitivePathTest, RelativePathsStayRelative)
{
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(findPathIgnoringCase(QStringLiteral("data/xoconfig.ini")), QStringLiteral("Data/XOCONFIG.INI"));
    EXPECT_EQ(findPathIgnoringCase(QStringLiteral("./data/xoconfig.ini")), QStringLiteral("./Data/XOCONFIG.INI"));
    QDir::setCurrent(old);
}

TEST(CaseInsensitivePath, EmptyPath)
{
    EXPECT_TRUE(findPathIgnoringCase(QString()).isEmpty());
    EXPECT_TRUE(resolvePathIgnoringCase(QString()).isEmpty());
}
