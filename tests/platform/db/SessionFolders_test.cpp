#include "DbTestFixture.h"

#include <QDir>
#include <QFile>

using namespace kyx::db;

namespace
{

class SessionFoldersTest : public kyxtest::DbFixture
{
};

// A folder names the database open on it however it is spelled: with backslashes, a trailing slash, "." and ".."
// parts, or through a link to it; a folder of its own opens a database of its own.
TEST_F(SessionFoldersTest, AFolderFindsItsOpenDatabaseUnderEverySpelling)
{
    const QString link = dir.file(QStringLiteral("LinkToData"));
    ASSERT_TRUE(QFile::link(data, link));
    const QString spellings[] = {
        data,
        data + QStringLiteral("/"),
        QString(data).replace(QLatin1Char('/'), QLatin1Char('\\')),
        data + QStringLiteral("/./../DATA"),
        link,
        link + QStringLiteral("/"),
    };
    for (const QString& spelling : spellings)
        EXPECT_EQ(session->ResolveDatabase(spelling), Session::dbData) << spelling.toStdString();
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("DATA/Company 2"))));
    const QString other = session->ResolveDatabase(company + QStringLiteral("/../Company 2"));
    EXPECT_NE(other, Session::dbData);
    EXPECT_NE(other, Session::dbCompany);
}

} // namespace
