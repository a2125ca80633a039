// The pick-list columns in "userprefs.ini": how an entry reads, what is written back and when.
#include "screens/maint/rules/MaintPrefs.h"

#include "platform/ini/IniFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{

// Pins the text form of a pick-list column and the conditions under which a layout is saved. The
// parse, format and field-name tests work on plain lists in memory, while the fixture tests go
// through an ini file in a scratch directory. There the content is set up or checked through
// separate IniFile objects, so what counts is what reached the file. The write methods return
// whether they wrote, and the tests check that answer together with the file itself.
struct ParseCase {
    const char* line;
    TMaintColumn expected;
};

TEST(MaintPrefs, EntriesReadAsFieldWidthAndTitle)
{
    const ParseCase cases[] = {
        {"Name1=120;;Company Name;;F", {"Name1", 120, "Company Name"}},
        {"Name1=x;;Name;;F", {"Name1", 10, "Name"}},        // no number: 10
        {"Name1=4;;Name;;F", {"Name1", 10, "Name"}},        // below the least width
        {"Name1=;;Name;;F", {"Name1", 10, "Name"}},         // empty width
        {"City=75;;;;F", {"City", 75, ""}},                 // no title
        {"City=75", {"City", 75, ""}},                      // width only
        {"City=75;;Town", {"City", 75, "Town"}},            // no closing pair
        {" Zip =55;;Zip Code;;F", {"Zip", 55, "Zip Code"}}, // name trimmed
    };
    for (const ParseCase& c : cases) {
        const QList<TMaintColumn> columns = ParseMaintColumns({QString::fromLatin1(c.line)});
        ASSERT_EQ(columns.size(), 1) << c.line;
        EXPECT_EQ(columns.front(), c.expected) << c.line;
    }
    // A bad width falls back to 10 and keeps the column, but an entry with no name, or only blanks
    // before the equals sign, gives no column.
    EXPECT_TRUE(ParseMaintColumns({"=10;;Nameless;;F", "  =20"}).isEmpty());
}

TEST(MaintPrefs, ColumnsWriteInTheSameFormatAndReadBackUnchanged)
{
    const QList<TMaintColumn> columns{{"Name1", 150, "Company"}, {"City", 10, ""}};
    // An empty title still gets both separators, so the closing F stays in its place when City is
    // read back.
    EXPECT_EQ(FormatMaintColumns(columns), QStringList({"Name1=150;;Company;;F", "City=10;;;;F"}));
    EXPECT_EQ(ParseMaintColumns(FormatMaintColumns(columns)), columns);
}

TEST(MaintPrefs, UnknownFieldsAreNamed)
{
    const QList<TMaintColumn> columns{{"NAME1", 10, ""}, {"Bogus", 10, ""}, {"Name1;drop", 10, ""}};
    // NAME1 passes because letter case is ignored; "Name1;drop" is reported because the whole name
    // has to match.
    EXPECT_EQ(UnknownMaintFields(columns, {"Id", "Name1"}), QStringList({"Bogus", "Name1;drop"}));
}

class MaintPrefsFile : public ::testing::Test
{
protected:
    QString Text() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    kyxtest::ScratchDir dir;
    // Initialised from dir, so it has to stay declared after it.
    QString file = dir.file("userprefs.ini");
};

TEST_F(MaintPrefsFile, AnUnchangedLayoutIsNotWrittenAChangedOneReplacesTheSection)
{
    kyx::IniFile(file).writeString(u"frmCompanyMaintenance", u"Name1", "120;;Company;;F");
    kyx::IniFile(file).writeString(u"frmCompanyMaintenance", u"Old", "50;;Old;;F");
    kyx::IniFile(file).writeString(u"Other", u"Keep", "1");
    TMaintPrefs prefs(file, "frmCompanyMaintenance");
    const QList<TMaintColumn> read = prefs.ReadColumns();
    ASSERT_EQ(read.size(), 2);
    const QString before = Text();
    QList<TMaintColumn> same = read;
    same[0].title = "COMPANY"; // letter case alone is no change
    EXPECT_FALSE(prefs.WriteColumns(same, false));
    EXPECT_EQ(Text(), before);

    // The list differs from the file, so the refusal comes from the second argument alone.
    EXPECT_FALSE(prefs.WriteColumns({{"Name1", 200, "Company"}}, true)); // every field shown: left alone
    // "Old" is missing from this list and must vanish from the section, and the new order is the
    // order written.
    EXPECT_TRUE(prefs.WriteColumns({{"City", 80, "City"}, {"Name1", 200, "Company"}}, false));
    EXPECT_EQ(kyx::IniFile(file).readSectionValues(u"frmCompanyMaintenance"),
              QStringList({"City=80;;City;;F", "Name1=200;;Company;;F"}));
    EXPECT_EQ(kyx::IniFile(file).readString(u"Other", u"Keep"), "1");
}

TEST_F(MaintPrefsFile, TheEditAreaStateIsWrittenOnlyWhenItChanged)
{
    TMaintPrefs prefs(file, "frmOwnerMaint");
    EXPECT_EQ(prefs.ReadAreaHidden(), kAreaHiddenNone);
    EXPECT_FALSE(prefs.WriteAreaHidden(kAreaHiddenNone));
    // Writing the state that is already in force must not even create the file.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(prefs.WriteAreaHidden(1));
    // The fallback of -1 tells a missing key from a stored value.
    EXPECT_EQ(kyx::IniFile(file).readInteger(u"Edit Area Hidden", u"frmOwnerMaint Area Hidden", -1), 1);
    TMaintPrefs again(file, "frmOwnerMaint");
    EXPECT_EQ(again.ReadAreaHidden(), 1);
}

} // namespace
