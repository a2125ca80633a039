/*
 * Checks how saved column layouts are read and written. ParseListPrefs turns lines of a name, a
 * width, a sort letter and a title into columns plus one sort column for the whole list.
 * TListPrefs does the same for a section of an ini file, and its Write reports whether the file
 * was changed.
 */
#include "screens/lists/rules/uListPrefs.h"

#include "platform/ini/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ListPrefs, ParsesWidthSortAndTitle)
{
    const TListLayout layout = ParseListPrefs({QStringLiteral("Control=80;;Control #;;F"),
                                               QStringLiteral("  Own1LastName =120;D;Last Name;;F"),
                                               QStringLiteral("Plate=abc;;Plate;;F"), QStringLiteral("VehVIN="),
                                               QStringLiteral(" =50;;Nothing;;F"), QStringLiteral("Fee1=3;A;Fee")});
    // Six lines give five columns, since the one with a blank name is dropped.
    ASSERT_EQ(layout.columns.size(), 5);
    EXPECT_EQ(layout.columns[0], (TListColumn{QStringLiteral("Control"), 80, QStringLiteral("Control #"), true}));
    EXPECT_EQ(layout.columns[1], (TListColumn{QStringLiteral("Own1LastName"), 120, QStringLiteral("Last Name"), true}));
    EXPECT_EQ(layout.columns[2].width, 10); // not a number
    // A name with nothing after the equals sign keeps its column but is marked as having no
    // layout.
    EXPECT_FALSE(layout.columns[3].hasLayout);
    EXPECT_EQ(layout.columns[4].width, 10); // at least 10
    EXPECT_EQ(layout.columns[4].title, QStringLiteral("Fee"));
    // The last sort letter read wins; only one line carries one when written.
    EXPECT_EQ(layout.sortColumn, QStringLiteral("Fee1"));
    // The D on Own1LastName is replaced by the later A on Fee1, direction included.
    EXPECT_FALSE(layout.descending);
}

TEST(ListPrefs, WritesInColumnOrderAndSkipsAnUnchangedLayout)
{
    kyxtest::ScratchDir scratch;
    const QString file = scratch.file(QStringLiteral("userprefs.ini"));
    kyx::IniFile(file).writeString(u"frmRegtList", u"Zeta", QStringLiteral("50;;Z;;F"));
    kyx::IniFile(file).writeString(u"frmRegtList", u"Alpha", QStringLiteral("60;D;A;;F"));
    TListPrefs prefs(file, QStringLiteral("frmRegtList"));
    TListLayout layout = prefs.Read();
    ASSERT_EQ(layout.columns.size(), 2);
    EXPECT_EQ(layout.columns[0].field, QStringLiteral("Zeta")); // file order, not sorted
    EXPECT_FALSE(prefs.Write(layout, false));                     // nothing changed
    layout.columns[0].width = 90;
    // The width already differs here, so only the switch can cause the refusal.
    EXPECT_FALSE(prefs.Write(layout, true)); // the developer switch leaves the file alone
    // The refused attempt must not count as saved, or this call would find nothing to write.
    EXPECT_TRUE(prefs.Write(layout, false));
    EXPECT_EQ(kyx::IniFile(file).readSectionValues(u"frmRegtList"),
              (QStringList{QStringLiteral("Zeta=90;;Z;;F"), QStringLiteral("Alpha=60;D;A;;F")}));
}
