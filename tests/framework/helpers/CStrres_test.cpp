/*
 * Checks the string table: its file name by state, loading it into a handle, and reading texts by
 * number. Most tests write a small table into a scratch folder and record the messages shown,
 * because the loud and the quiet reading functions differ in just that. A handle of 0 means that
 * no table was loaded. The last test reads the table that ships with the program instead.
 */
#include "framework/CStrres.h"
#include "support/ShownBoxes.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// Records the messages the helpers show while a test runs.
class ShownMessages
{
public:
    QStringList texts() const { return m_boxes.Texts(); }

private:
    kyxtest::ShownBoxes m_boxes;
};

class StrresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Besides plain entries the table holds a comment, an empty text, a key that is not a
        // number, and one byte above ASCII, e9, which must be read as the single character é.
        dir.write(QStringLiteral("PAKYXSR.ini"), "; test table\r\n[Strings]\r\n19002=KYX 24.1a\r\n"
                                                 "19007=0042\r\n500=caf\xe9\r\n501=\r\nabc=ignored\r\n");
    }
    kyxtest::ScratchDir dir;
};

TEST(StrresNameTest, FileNameByState)
{
    EXPECT_EQ(StringResFileName(QStringLiteral("PA"), QStringLiteral("KYX")), QStringLiteral("PAKYXSR.ini"));
    // NC gets no prefix, and an empty state is treated the same way; MA keeps its prefix but has
    // another ending.
    EXPECT_EQ(StringResFileName(QStringLiteral("NC"), QStringLiteral("KYX")), QStringLiteral("KYXSR.ini"));
    EXPECT_EQ(StringResFileName(QStringLiteral("MA"), QStringLiteral("KYX")), QStringLiteral("MAKYXstr.ini"));
    EXPECT_EQ(StringResFileName(QString(), QStringLiteral("KYX")), QStringLiteral("KYXSR.ini"));
}

TEST_F(StrresTest, ReadsStringsByIdCutToTheBuffer)
{
    ShownMessages shown;
    // The case differs from the name on disk, so the file must be found regardless of case even
    // where the file system tells the two apart.
    const XoqStrResHandle handle = XOQStringResInit(dir.path(), QStringLiteral("pakyxsr.INI"));
    ASSERT_NE(handle, 0u);
    QString text;
    EXPECT_EQ(XOQGetStringRes(handle, 19002, text, 100), 9);
    EXPECT_EQ(text, QStringLiteral("KYX 24.1a"));
    // The size includes room for a terminator, as in a C buffer: 4 leaves three characters, and
    // "KYX 24.1a" is cut to "KYX".
    EXPECT_EQ(XOQGetStringRes(handle, 19002, text, 4), 3);
    EXPECT_EQ(text, QStringLiteral("KYX"));
    EXPECT_EQ(XOQGetStringRes(handle, 500, text, 100), 4);
    EXPECT_EQ(text, QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(shown.texts().isEmpty());
}

TEST_F(StrresTest, AMissingStringIsReportedOncePerId)
{
    ShownMessages shown;
    const XoqStrResHandle handle = XOQStringResInit(dir.path() + QLatin1Char('/'), QStringLiteral("PAKYXSR.ini"));
    // The old content must be gone after a failed read, so that a caller cannot take it for the
    // text.
    QString text = QStringLiteral("stale");
    EXPECT_EQ(XOQGetStringRes(handle, 777, text, 100), 0);
    EXPECT_TRUE(text.isEmpty());
    // The same number again returns 0 without a second message, while 501 below gets a message of
    // its own.
    EXPECT_EQ(XOQGetStringRes(handle, 777, text, 100), 0);
    EXPECT_EQ(XOQGetStringRes(handle, 501, text, 100), 0); // an empty text counts as missing
    EXPECT_EQ(shown.texts(), (QStringList{QStringLiteral("String resource 777 not found."),
                                        QStringLiteral("String resource 501 not found.")}));
}

TEST_F(StrresTest, TheQuietFormNeverShowsAMessage)
{
    ShownMessages shown;
    const XoqStrResHandle handle = XOQStringResInit(dir.path(), QStringLiteral("PAKYXSR.ini"));
    QString text;
    EXPECT_EQ(XOQGetStringResQuiet(handle, 778, text, 1001), 0);
    // Even a missing table stays silent here; the result 0 is the one sign of it.
    EXPECT_EQ(XOQGetStringResQuiet(0, 19002, text, 1001), 0);
    // The text keeps its leading zeros, so its length is 4.
    EXPECT_EQ(XOQGetStringResQuiet(handle, 19007, text, 1001), 4);
    EXPECT_EQ(text, QStringLiteral("0042"));
    EXPECT_TRUE(shown.texts().isEmpty());
}

TEST_F(StrresTest, NoTableIsReportedOnceAndAnUnreadableFileGivesNoHandle)
{
    ShownMessages shown;
    QString text;
    EXPECT_EQ(XOQGetStringRes(0, 19002, text, 100), 0);
    // Another number, yet no second message: without a table the report is made once, not once per
    // number.
    EXPECT_EQ(XOQGetStringRes(0, 19003, text, 100), 0);
    EXPECT_EQ(XOQStringResInit(dir.path() + QLatin1Char('/'), QStringLiteral("MISSING.ini")), 0u);
    // The folder was passed with a trailing separator, and the message must show exactly one
    // before the file name.
    EXPECT_EQ(shown.texts(),
              (QStringList{QStringLiteral("String resource table not initialized."),
                           QStringLiteral("Unable to load ") + dir.path() + QStringLiteral("/MISSING.ini")}));
}

// The folder of the files that ship beside the program: the build's bin folder, a sibling of the tests' folder.
QString shippedFolder()
{
    const QString named = kyxtest::programDir();
    // The named program folder is used if the table is really there; otherwise the path is built
    // from the folder of the running test.
    if (QFileInfo::exists(named + QStringLiteral("/PAKYXSR.ini")))
        return named;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
}

TEST(StrresShippedTableTest, TheShippedTableHoldsTheVersionTexts)
{
    ShownMessages shown;
    const XoqStrResHandle handle =
        XOQStringResInit(shippedFolder(), StringResFileName(QStringLiteral("PA"), QStringLiteral("KYX")));
    ASSERT_NE(handle, 0u) << "PAKYXSR.ini beside the program";
    // A result above 0 means the entry exists and is not empty, since an empty text counts as
    // missing.
    for (const int id : {19002, 19003, 19005, 19007}) {
        QString text;
        EXPECT_GT(XOQGetStringRes(handle, id, text, 100), 0) << id;
    }
    QString version;
    XOQGetStringRes(handle, 19002, version, 100);
    // For a text like "KYX 24.1a" this takes "24.1a"; a text of a single word would give an empty
    // section and fail.
    EXPECT_FALSE(version.section(QLatin1Char(' '), 1, 1).isEmpty()) << "second word: the version number";
}

} // namespace
