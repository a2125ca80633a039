/*
 * Checks two path helpers: one that ends a folder path with a separator, and one that creates a
 * folder with its missing parents. The second reports failure both by its result and by an error
 * box, which the test records and compares.
 */
#include "framework/CFileUtl.h"
#include "support/ShownBoxes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

TEST(FileUtlTest, FixPathAddsOneTrailingSeparator)
{
    EXPECT_EQ(FixPath(QStringLiteral("/data/LOGS")), QStringLiteral("/data/LOGS/"));
    EXPECT_EQ(FixPath(QStringLiteral("/data/LOGS/")), QStringLiteral("/data/LOGS/"));
    // An empty path becomes the root folder, not an empty text.
    EXPECT_EQ(FixPath(QString()), QStringLiteral("/"));
    const QString longPath = QStringLiteral("/") + QString(400, QLatin1Char('d'));
    EXPECT_EQ(FixPath(longPath), longPath + QLatin1Char('/')); // no 255-character limit
}

TEST(FileUtlTest, MakePathCreatesTheTreeOrSaysItCannot)
{
    kyxtest::ScratchDir dir;
    kyxtest::ShownBoxes shown;
    const QString tree = dir.path() + QStringLiteral("/a/b/c");
    EXPECT_TRUE(MakePath(tree));
    EXPECT_TRUE(QFileInfo(tree).isDir());
    EXPECT_TRUE(MakePath(tree)); // existing: fine

    // A plain file stands where a parent folder would be needed, so creation must fail. The empty
    // path fails as well, and its message ends after the blank.
    const QString blocked = dir.write(QStringLiteral("file"), "x") + QStringLiteral("/sub");
    EXPECT_FALSE(MakePath(blocked));
    EXPECT_FALSE(MakePath(QString()));
    for (const TDialogRecord& box : shown.Boxes())
        EXPECT_EQ(box.type, mtError);
    EXPECT_EQ(shown.Texts(), (QStringList{QStringLiteral("Unable to create directory ") + blocked,
                                  QStringLiteral("Unable to create directory ")}));
}

} // namespace
