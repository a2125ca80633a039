// The maintenance screens' rules: developer switches, sort, the tool bar's enabling, the questions and the
// company guard.
#include "screens/maint/rules/MaintRules.h"

#include "platform/ini/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Checks the decisions behind the maintenance screens without opening one: plain values go in and
// the answer is compared. Only the developer switches touch the disk, through a programmer.ini in
// a scratch directory. TMaintSort is the one type here that carries state from call to call, so
// the order of the steps in its test matters.
TEST(MaintRules, DeveloperSwitchesOnlyForValuesBeginningWithTOrY)
{
    // The first character alone decides, in either case and without trimming: " T" is off because
    // it begins with a blank, and "1" is off too.
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"True", true}, {"yes", true}, {"T", true}, {"y", true}, {"1", false},
                 {"False", false}, {"", false}, {" T", false}, {"N", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IniSwitchOn(QString::fromLatin1(c.value)), c.on) << c.value;

    kyxtest::ScratchDir dir;
    EXPECT_FALSE(TProgrammerSwitches::Read(dir.path()).gridShowAll); // no file
    kyx::IniFile ini(dir.file("programmer.ini"));
    ini.writeString(u"CONFIG", u"GridShowAll", "Yes");
    ini.writeString(u"CONFIG", u"ddvFeedback", "true");
    ini.writeString(u"CONFIG", u"alwayscansend", "No");
    const TProgrammerSwitches s = TProgrammerSwitches::Read(dir.path());
    EXPECT_TRUE(s.gridShowAll);
    EXPECT_TRUE(s.ddvFeedback);
    EXPECT_FALSE(s.alwaysCanSend);
    // This switch was not written to the file, so a missing key reads as off.
    EXPECT_FALSE(s.validationList);
}

TEST(MaintRules, TheSameColumnTogglesDescendingANewOneStartsAscending)
{
    TMaintSort sort;
    EXPECT_EQ(sort.SortText(), "");
    sort.SortOn("Name1");
    EXPECT_EQ(sort.SortText(), "Name1");
    // Letter case does not make it another column, and the spelling given first stays in the sort
    // text.
    sort.SortOn("NAME1");
    EXPECT_EQ(sort.SortText(), "Name1 desc");
    sort.SortOn("Name1");
    EXPECT_EQ(sort.SortText(), "Name1");
    sort.SortOn("City");
    // Coming back from City counts as a new column; had the earlier Name1 still counted, this
    // would give "Name1 desc".
    sort.SortOn("Name1");
    EXPECT_EQ(sort.SortText(), "Name1");
    // "N/A" clears the sort instead of becoming a column name.
    sort.SortOn("N/A");
    EXPECT_EQ(sort.SortText(), "");
}

TEST(MaintRules, TheSortColumnComesFromTheTitleAndMustBeAFieldOfTheList)
{
    // The first character is dropped whatever it is, and the name ends at the first closing
    // bracket, or at the end of the text if there is none.
    EXPECT_EQ(SortFieldOfTitle("[Name1]"), "Name1");
    EXPECT_EQ(SortFieldOfTitle(">City]>Name1]"), "City");
    EXPECT_EQ(SortFieldOfTitle("xZip"), "Zip");
    const QStringList fields{"Id", "Name1", "City"};
    EXPECT_EQ(MatchFieldName(fields, "name1"), "Name1");
    EXPECT_EQ(MatchFieldName(fields, " City "), "City");
    // Only a whole name from the list matches, and it comes back in the list's spelling; text
    // after the name gives an empty result.
    EXPECT_EQ(MatchFieldName(fields, "Name1; drop table Company"), "");
    EXPECT_EQ(MatchFieldName(fields, "Name1 desc, Id"), "");
    EXPECT_EQ(MatchFieldName(fields, ""), "");
}

TEST(MaintRules, EnablingFollowsTheRowsStateValidityAndSelection)
{
    struct Case {
        TMaintActionState in;
        TMaintEnabled out;
    };
    // engineOnPickList, editing, valid, hasCurrentRow, currentSelected -> New, Save, Cancel, Delete
    const Case cases[] = {
        {{false, false, true, true, true}, {false, false, false, false}},
        {{true, false, true, false, false}, {true, false, false, false}},
        {{true, false, true, true, false}, {true, false, false, false}},
        {{true, false, true, true, true}, {true, false, false, true}},
        {{true, true, true, true, true}, {true, true, true, true}},
        {{true, true, false, true, false}, {true, false, true, false}},
        {{false, true, true, true, true}, {false, true, true, false}},
    };
    for (const Case& c : cases) {
        // In the table New follows engineOnPickList, Cancel follows editing, Save needs editing
        // and valid, and Delete is on only where engineOnPickList, hasCurrentRow and
        // currentSelected are all true.
        const TMaintEnabled got = MaintEnabling(c.in);
        EXPECT_EQ(got, c.out) << c.in.engineOnPickList << c.in.editing << c.in.valid << c.in.hasCurrentRow
                              << c.in.currentSelected;
    }
    EXPECT_TRUE(MaintSearchAllowed(false));
    EXPECT_FALSE(MaintSearchAllowed(true));
}

TEST(MaintRules, TheDeleteQuestionTakesTheCaptionsFirstWord)
{
    EXPECT_EQ(MaintDeleteQuestion("Company Maintenance"), "Delete Company?");
    EXPECT_EQ(MaintDeleteQuestion("Owner Maintenance Screen"), "Delete Owner?");
    // A caption of one word has no blank to end the first word, so the question names nothing.
    EXPECT_EQ(MaintDeleteQuestion("Templates"), "Delete ?");
    EXPECT_EQ(MaintDeleteQuestion(""), "Delete ?");
}

TEST(MaintRules, EverySelectedCompanyIsCheckedAgainstTheActiveOne)
{
    const QList<TCompanyRow> rows{{2, "SECOND"}, {3, "THIRD"}, {1, "FIRST"}};
    // The active company is the last row, so a check of the first row alone would miss it.
    EXPECT_TRUE(RowsHoldActiveCompany(rows, 1));
    EXPECT_FALSE(RowsHoldActiveCompany(rows, 4));
    // An id of 0 never counts as the active company, even when both sides are 0.
    EXPECT_FALSE(RowsHoldActiveCompany({{0, "NEW"}}, 0));
    const QString text = CompanyDeleteConfirmation({{2, "SECOND MOTORS "}, {3, "THIRD"}});
    // The blank after MOTORS is trimmed before the number is added.
    EXPECT_TRUE(text.contains("SECOND MOTORS (2), THIRD (3)")) << text.toStdString();
    EXPECT_TRUE(text.contains("all of that company's data")) << text.toStdString();
}

} // namespace
