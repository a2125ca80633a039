/*
 * Runs TListImport against recorded callbacks instead of a real list screen. Recorder supplies the
 * functions the import calls, and nearly all of them append an entry to one string list, so a test
 * checks both which steps ran and in what order. Execute is judged by that list, ShouldPoll,
 * WebSuite and UseXMLImport by their return values. The settings reach the import either as a
 * value or as a function that hands out their current state.
 */
#include "screens/lists/rules/uListImport.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

// The callbacks capture this, so a Recorder has to stay in place and outlive every import built
// from its roads. The flags are read when a callback runs, which lets a test flip them after the
// import is constructed.
struct Recorder {
    QStringList calls;
    bool canProcess = true;
    bool serverGivenUp = false;
    int newDeals = 3;
    // Can be set only once the import exists, because the import itself needs the roads first.
    // Left null, the nested Execute is skipped.
    TListImport* import = nullptr;
    // The entries are matched to the members of TImportRoads by position, so a reordering there
    // must be repeated here. The two empty braces leave their callbacks unset.
    TImportRoads Roads()
    {
        return {[this] { return canProcess; },
                [this] { calls << QStringLiteral("direct"); },
                [this] { calls << QStringLiteral("aws"); },
                [this](bool xml) {
                    calls << (xml ? QStringLiteral("xml") : QStringLiteral("files"));
                    // Only this road calls back into the import, so the direct case does not
                    // exercise the nested request. A nested run that did start would add its own
                    // entries and break the exact list comparison.
                    if (import)
                        import->Execute(); // a second request while importing (pending events) is ignored
                },
                [this] {
                    calls << QStringLiteral("refresh");
                    // The refresh returns the number that comes back as the count entry, so 3 here
                    // becomes "count 3".
                    return newDeals;
                },
                [this] { calls << QStringLiteral("post"); },
                [this](int count) { calls << QStringLiteral("count %1").arg(count); },
                [this](const QString& text) { calls << text; },
                [this](bool on) { calls << (on ? QStringLiteral("timer on") : QStringLiteral("timer off")); },
                {},
                {},
                [this] { return serverGivenUp; }};
    }
};

} // namespace

// The lists are compared whole, so a missing, repeated or misplaced step fails. With the web suite
// on, the aws step comes before the files are imported.
TEST(ListImport, EveryRoadReportsTheCountAndRestoresTheTimer)
{
    const struct {
        const char* duq;
        const char* extension;
        bool webSuite;
        QStringList expected;
    } cases[] = {
        {"D", "", false, {"timer off", "direct", "refresh", "post", "count 3", "timer on"}},
        {"F", "", false, {"timer off", "files", "refresh", "post", "count 3", "timer on"}},
        {"F", "adp", true, {"timer off", "aws", "files", "refresh", "post", "count 3", "timer on"}},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        TListImportSettings settings;
        settings.importDUQType = QString::fromLatin1(c.duq);
        settings.importExtension = QString::fromLatin1(c.extension);
        settings.adpWebSuite = c.webSuite;
        settings.useSystemTray = true;
        TListImport import(settings, recorder.Roads());
        recorder.import = &import;
        import.Execute();
        EXPECT_EQ(recorder.calls, c.expected) << c.duq << c.extension;
        // Requests are ignored while an import runs, so a flag left standing would block each
        // later Execute.
        EXPECT_FALSE(import.Importing());
    }
}

TEST(ListImport, NothingToImportWarnsWithTheFolder)
{
    Recorder recorder;
    recorder.canProcess = false;
    TListImportSettings settings;
    settings.importDir = QStringLiteral("/dms/in");
    TListImport import(settings, recorder.Roads());
    import.Execute();
    // One entry is the whole list: no road, refresh or timer callback ran, only the message with
    // the folder after a carriage return.
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("No records found in the import directory:\r/dms/in")});
}

TEST(ListImport, ThePollSkipsItsTurn)
{
    Recorder recorder;
    TListImportSettings settings;
    TListImport import(settings, recorder.Roads());
    // The starting point where polling is allowed; the refusals below each depart from it by one
    // condition.
    EXPECT_TRUE(import.ShouldPoll(true, false));
    EXPECT_FALSE(import.ShouldPoll(true, true));  // a host exchange is open
    EXPECT_FALSE(import.ShouldPoll(false, false)); // archive view or not the active screen
    recorder.serverGivenUp = true;                 // an import would only wait on the database server
    EXPECT_FALSE(import.ShouldPoll(true, false));
    // Put back so that the next refusal can come only from canProcess.
    recorder.serverGivenUp = false;
    recorder.canProcess = false;
    EXPECT_FALSE(import.ShouldPoll(true, false));
    settings.importFileSelect = true;
    recorder.canProcess = true;
    // canProcess is true again, so importFileSelect alone accounts for this refusal.
    EXPECT_FALSE(TListImport(settings, recorder.Roads()).ShouldPoll(true, false));
}

TEST(ListImport, TheXmlRoadNeedsItsTranslationFile)
{
    kyxtest::ScratchDir scratch;
    const QString xslt = scratch.file(QStringLiteral("deal.xslt"));
    TListImportSettings settings;
    settings.importXSLTFile = xslt;
    EXPECT_FALSE(TListImport(settings, {}).UseXMLImport());
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The answer turns on the file being there, not on its content.
    QFile(xslt).open(QIODevice::WriteOnly);
    EXPECT_TRUE(TListImport(settings, {}).UseXMLImport());
    // An unset XML file did not matter above, but one that is named and missing turns the road off
    // even with the translation file present.
    settings.importXMLFile = scratch.file(QStringLiteral("missing.xml"));
    EXPECT_FALSE(TListImport(settings, {}).UseXMLImport());
}

TEST(ListImport, TheDealsADirectImportBroughtInAreOpenedAfterTheRefresh)
{
    const struct {
        const char* name;
        QStringList brought;
        QStringList expected;
    } cases[] = {
        {"two deals", {"D100=FALSE", "L200=FALSE"},
         {"timer off", "direct", "refresh", "post", "count 3", "open D100=FALSE,L200=FALSE", "timer on"}},
        {"none", {}, {"timer off", "direct", "refresh", "post", "count 3", "timer on"}},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        TImportRoads roads = recorder.Roads();
        int taken = 0;
        // Counted because the deals must be fetched exactly once per import, also when the answer
        // is an empty list and nothing is opened.
        roads.takeDirectImported = [&] {
            ++taken;
            return c.brought;
        };
        // Joining the controls shows that both deals arrive in one call; a call per deal would
        // record two entries.
        roads.openDeals = [&](const QStringList& controls) { recorder.calls << QStringLiteral("open ") + controls.join(u','); };
        TListImportSettings settings;
        settings.importDUQType = QStringLiteral("D");
        settings.useSystemTray = true;
        TListImport(settings, roads).Execute();
        EXPECT_EQ(recorder.calls, c.expected) << c.name;
        EXPECT_EQ(taken, 1) << c.name;
    }
}

TEST(ListImport, ASettingChangedAfterTheScreenOpenedTakesEffect)
{
    Recorder recorder;
    TListImportSettings settings;
    settings.importDUQType = QStringLiteral("F");
    // The lambda returns the local settings as they are at each call, so the assignments below
    // reach the import without rebuilding it.
    TListImport import([&settings] { return settings; }, recorder.Roads());
    EXPECT_TRUE(import.ShouldPoll(true, false));
    // Upper case here and lower case in the first test both count as the web suite's extension.
    settings.importExtension = QStringLiteral("ADP");
    settings.adpWebSuite = true;
    EXPECT_TRUE(import.WebSuite());
    EXPECT_FALSE(import.ShouldPoll(true, false)) << "the web suite is asked by hand only";
    // The web suite settings stay on, yet type D must still take the direct road and leave the
    // files alone.
    settings.importDUQType = QStringLiteral("D");
    import.Execute();
    EXPECT_TRUE(recorder.calls.contains(QStringLiteral("direct"))) << recorder.calls.join(u'|').toStdString();
    EXPECT_FALSE(recorder.calls.contains(QStringLiteral("files")));
}
