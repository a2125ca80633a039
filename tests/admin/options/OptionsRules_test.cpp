// The Options screens' rules that need no window.
#include "admin/options/OptionsRules.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace kyx::options;

TEST(OptionsRules, StationTypeIndexesForOneAndTwoSteps)
{
    // The index is the position in the dialog's list, and its meaning depends on the number of
    // registration steps.
    struct Case {
        int steps, index;
        TStationType type;
    };
    // A position outside the list gives stSingle: -1 and 5 with one step, 7 with two. The same
    // index can mean different types, so 4 is stSupport with one step and stService with two.
    const Case cases[] = {{1, 0, stSingle},    {1, 1, stTitleClerk}, {1, 2, stRemoteTC}, {1, 3, stDLDV},
                          {1, 4, stSupport},   {1, 5, stSingle},     {1, -1, stSingle},  {2, 1, stFnI},
                          {2, 4, stService},   {2, 6, stSupport},    {2, 7, stSingle}};
    for (const Case& c : cases)
        EXPECT_EQ(StationTypeForIndex(c.steps, c.index), c.type) << c.steps << "/" << c.index;
    EXPECT_EQ(StationTypeCaptions(1).value(4), QStringLiteral("XOQ Support"));
    EXPECT_EQ(StationTypeCaptions(2).value(4), QStringLiteral("Counter Service"));
    // With one step the F&I station and counter service have no item: the choice is left unset.
    EXPECT_EQ(IndexForStationType(1, stFnI), std::nullopt);
    EXPECT_EQ(IndexForStationType(1, stService), std::nullopt);
    EXPECT_EQ(IndexForStationType(1, stDLDV), 3);
    EXPECT_EQ(IndexForStationType(2, stDLDV), 5);
}

TEST(OptionsRules, RetentionBoxInsertsAStoredNumberInItsPlace)
{
    const QList<int> items = {30, 60, 90, 120, 150};
    // 45 goes between 30 and 60, so it lands at position 1 and is selected there.
    const TRetentionBox between = RetentionBox(items, 45);
    EXPECT_EQ(between.items, QStringList({"30", "45", "60", "90", "120", "150"}));
    EXPECT_EQ(between.selected, 1);
    EXPECT_EQ(RetentionBox(items, 90).selected, 2);
    EXPECT_EQ(RetentionBox(items, 90).items.size(), 5);
    // A number above the largest item is not inserted and nothing is selected, which is how the
    // dialog meets a stored 200.
    const TRetentionBox above = RetentionBox(items, 200);
    EXPECT_EQ(above.selected, -1);
    EXPECT_EQ(above.items.size(), 5);
    // Blank text or text that is no number gives the fallback passed in; a number that is not
    // among the items, such as 45, is taken as it is.
    EXPECT_EQ(RetentionValue(QString(), 60), 60);
    EXPECT_EQ(RetentionValue(QStringLiteral("x9"), 30), 30);
    EXPECT_EQ(RetentionValue(QStringLiteral("45"), 60), 45);
}

TEST(OptionsRules, DailyTimeIsKeptOnlyInsideThePassWindow)
{
    struct Case {
        const char* text;
        bool invalid, outside;
    };
    // The window closes at 3:30, which is already outside, while 3:29 is the last minute inside.
    // 12:05 AM is five past midnight and allowed, 12:00 PM is noon and refused. A text that is no
    // time at all gets the other message.
    const Case cases[] = {{"01:00 AM", false, false}, {"12:05 AM", false, false}, {"3:29 am", false, false}, {"3:30 am", false, true},
                          {"03:31 AM", false, true},  {"11:00 PM", false, true},  {"12:00 PM", false, true},
                          {"25:99", true, false},     {"13:00 AM", true, false},  {"", true, false},
                          {"02:75 AM", true, false}};
    for (const Case& c : cases) {
        const QString problem = DailyTimeProblem(QLatin1String(c.text));
        EXPECT_EQ(problem == kInvalidTime, c.invalid) << c.text;
        EXPECT_EQ(problem == DailyTimeOutsideWindow(), c.outside) << c.text;
    }
    EXPECT_EQ(ParseDailyTime(QStringLiteral("12:05 AM")), QTime(0, 5));
    // The hour is padded to two digits, so 1:07 is shown as 01:07 AM.
    EXPECT_EQ(DailyTimeText(QDateTime(QDate(2026, 1, 2), QTime(1, 7))), QStringLiteral("01:07 AM"));
}

TEST(OptionsRules, ImportControlsFollowTheXsltFileAndTheStoredSettings)
{
    struct Case {
        bool xsltEnabled;
        const char* xslt;
        bool logging, dialog, flush;
        TImportControls expected;
    };
    // The expected flags come in pairs, enabled and checked, for logging, the list and retaining.
    // Without an enabled XSLT file all stay off. Logging off leaves the list available but
    // unchecked; the list off closes retaining. Flush works in reverse: with it set, retaining is
    // open but unchecked.
    const Case cases[] = {
        {true, "", true, true, false, {}},
        {false, "A.XSLT", true, true, false, {}},
        {true, "A.XSLT", false, false, false, {true, false, true, false, false, false}},
        {true, "A.XSLT", true, true, false, {true, true, true, true, true, true}},
        {true, "A.XSLT", true, true, true, {true, true, true, true, true, false}},
        {true, "A.XSLT", true, false, false, {true, true, true, false, false, false}},
    };
    for (const Case& c : cases) {
        const TImportControls got = ImportControls({c.xsltEnabled, QLatin1String(c.xslt), c.logging, c.dialog, c.flush});
        const TImportControls& e = c.expected;
        EXPECT_EQ(std::tie(got.xmlLoggingEnabled, got.xmlLoggingChecked, got.showListEnabled, got.showListChecked,
                           got.retainEnabled, got.retainChecked),
                  std::tie(e.xmlLoggingEnabled, e.xmlLoggingChecked, e.showListEnabled, e.showListChecked,
                           e.retainEnabled, e.retainChecked))
            << c.xslt << c.logging << c.dialog << c.flush;
    }
    EXPECT_TRUE(WebSuiteBoxEnabled(QStringLiteral("ADP")));
    EXPECT_FALSE(WebSuiteBoxEnabled(QStringLiteral("XYZ")));
}

TEST(OptionsRules, ImportExtensionsComeFromTheStatesDefinitionFiles)
{
    kyxtest::ScratchDir dir;
    // The state prefix and the ending are matched without regard to case. PA_ADP_2.csv and
    // PA_ADP.xslt add no second ADP, while NJ_XYZ.csv, PA_ABC.txt and PAX.xslt add nothing.
    for (const char* name : {"PA_ADP.csv", "pa_rey.CSV", "PA_ADP_2.csv", "PA_QEL_1.xslt", "PA_ADP.xslt",
                             "NJ_XYZ.csv", "PA_ABC.txt", "PAX.xslt"})
        dir.write(QLatin1String(name), "x");
    EXPECT_EQ(ImportExtensions(dir.file(QString()), QStringLiteral("PA")), QStringList({"ADP", "REY", "QEL"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ImportExtensions(dir.file(QStringLiteral("missing")), QStringLiteral("PA")).isEmpty());
}

TEST(OptionsRules, ImportExtensionsListTheInstalledPlugIns)
{
    kyxtest::ScratchDir dir;
    // The extension is what stands before Import.so, in capitals: DmsImport.so gives DMS. A bare
    // Import.so has nothing there, and the .dll is not counted.
    for (const char* name : {"PA_ADP.CSV", "CSVImport.so", "DmsImport.so", "Import.so", "TXTImport.dll"})
        dir.write(QLatin1String(name), "x");
    EXPECT_EQ(ImportExtensions(dir.file(QString()), QStringLiteral("PA")), QStringList({"ADP", "CSV", "DMS"}));
    // Import.ini names the extensions a plug-in reads; one of them also has its definition file.
    dir.write(QStringLiteral("Import.ini"), "[DLL MAP]\r\nCSV=CSV\r\nTAB=Dms\r\nADP=Dms\r\n");
    // The map's keys now take the place of the plug-in names: TAB appears and DMS goes, although
    // DmsImport.so is still there. ADP is listed once.
    EXPECT_EQ(ImportExtensions(dir.file(QString()), QStringLiteral("PA")), QStringList({"ADP", "CSV", "TAB"}));
}

TEST(OptionsRules, DirectImportNeedsEveryValue)
{
    EXPECT_TRUE(DirectImportComplete(QStringLiteral("QEL"), QStringLiteral("E1"), QStringLiteral("S1")));
    // Spaces alone count as a missing value.
    EXPECT_FALSE(DirectImportComplete(QStringLiteral("QEL"), QStringLiteral("  "), QStringLiteral("S1")));
    EXPECT_FALSE(DirectImportComplete(QString(), QStringLiteral("E1"), QStringLiteral("S1")));
}

} // namespace

namespace
{
TEST(OptionsRules, StationRowsNeedNameAndTerminalAndRowOneKeepsItsName)
{
    using namespace kyx::options;
    // On row 1 the name is fixed, so another name is refused even with a terminal id.
    EXPECT_EQ(StationRowProblem(1, QStringLiteral("DESK"), QStringLiteral("T1")), kFirstStationName);
    EXPECT_EQ(StationRowProblem(1, QStringLiteral("THIS STATION"), QStringLiteral("T1")), QString());
    // A name of spaces counts as no name.
    EXPECT_EQ(StationRowProblem(2, QStringLiteral(" "), QStringLiteral("T1")), kStationNameRequired);
    EXPECT_EQ(StationRowProblem(2, QStringLiteral("DESK"), QString()), kTerminalIdRequired);
}
} // namespace
