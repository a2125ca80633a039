// The profile file grammar, the store's look-ups and the key choice of maps.
#include "CDVFakes.h"

#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVProfile.h"
#include "platform/text/SafeFile.h"
#include "support/FuzzInput.h"

#include <gtest/gtest.h>

namespace {

// The store as text: one line per plain section or map key, "Name: line|line".
QStringList dump(const TCDVProfile& store)
{
    QStringList out;
    // Entries come out in the order the store keeps them, so a comparison of the text also checks
    // that order.
    for (int i = 0; i < store.Count(); ++i) {
        const CDVProfileEntry& e = store.Entry(i);
        if (!e.IsMap) {
            out << e.Name + QStringLiteral(": ") + e.Rules->Lines().join(u'|');
            continue;
        }
        // A map gives one line per key, so two keys of M become "M=K1: ..." and "M=K2: ...". A
        // section without lines still shows up, as its name and an empty rest.
        for (const CDVMapKey& k : e.Keys)
            out << e.Name + u'=' + k.Key + QStringLiteral(": ") + k.Rules->Lines().join(u'|');
    }
    return out;
}

// Every test gets its own log folder, since loading writes to the shared error log and tests here
// read the entries back.
class ProfileFile : public ::testing::Test {
protected:
    TCDVProfile Load(const QByteArray& text)
    {
        TCDVProfile store;
        QString error;
        // The same file name is written each time, so a later Load in one test replaces the
        // earlier file. A failed load is reported but the store is still returned.
        EXPECT_TRUE(store.LoadProfile(m_dir.write(QStringLiteral("CDV_Profile.txt"), text), &error)) << qPrintable(error);
        return store;
    }

    cdvtest::ScratchErrorLog m_log;
    kyxtest::ScratchDir m_dir;
};

struct GrammarCase {
    const char* what;
    const char* text;
    QStringList store;
};

class ProfileGrammar : public ProfileFile, public ::testing::WithParamInterface<GrammarCase> {};

TEST_P(ProfileGrammar, StoresTheSections)
{
    EXPECT_EQ(dump(Load(GetParam().text)), GetParam().store) << GetParam().what;
}

// A section is stored when the next header arrives, whether that is [END] or a new name. This is
// why a last section without one is lost and why a line after [END] still lands in the section
// just closed. Only the exact line [END] closes: [end] and [END]x open sections of their own. A
// header is split at its first equals sign, so Map=A=B is map Map with key A=B. A map stays where
// its first key was read, so M=K2 is listed before P although it comes later in the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileGrammar,
    ::testing::Values(
        GrammarCase{"plain section", "[A]\nactRequire=x\nactOptional=y\n[END]\n", {"A: actRequire=x|actOptional=y"}},
        GrammarCase{"CR LF line ends", "[A]\r\nl1\r\n[END]\r\n", {"A: l1"}},
        GrammarCase{"last section without a header after it is lost", "[A]\nl1\n[END]\n[B]\nl2\n", {"A: l1"}},
        GrammarCase{"any header stores the section", "[A]\nl1\n[B]\nl2\n[END]", {"A: l1", "B: l2"}},
        GrammarCase{"[end] in lower case opens a section", "[A]\nl1\n[end]\nl2\n[END]", {"A: l1", "end: l2"}},
        GrammarCase{"[END]x opens section END", "[A]\nl1\n[END]x\nl2\n[END]", {"A: l1", "END: l2"}},
        GrammarCase{"map key keeps further equals signs", "[Map=A=B]\nl\n[END]", {"Map=A=B: l"}},
        GrammarCase{"map with an empty name", "[=X]\nl\n[END]", {"=X: l"}},
        GrammarCase{"empty key", "[M=]\nl\n[END]", {"M=: l"}},
        GrammarCase{"header without ] has an empty name", "[abc\nl\n[END]", {": l"}},
        GrammarCase{"header text ends at the first ]", "[A]x]\nl\n[END]", {"A: l"}},
        GrammarCase{"comments, also after blanks", "[A]\n# c\n* c\n/ c\n   #x\nl\n[END]", {"A: l"}},
        GrammarCase{"lines are stripped", "  [A]  \n\t l1 \n\n[END]", {"A: l1"}},
        GrammarCase{"lines after [END] join the closed section", "[A]\nl1\n[END]\nl2\n[B]\nl3\n[END]",
                    {"A: l1|l2", "B: l3"}},
        GrammarCase{"keys gather in one map, in file order", "[M=K1]\na\n[END]\n[P]\nb\n[END]\n[M=K2]\nc\n[END]",
                    {"M=K1: a", "M=K2: c", "P: b"}},
        GrammarCase{"rule lines before the first header are ignored", "x=1\n[A]\nl1\n[END]", {"A: l1"}},
        GrammarCase{"empty section", "[A]\n[END]", {"A: "}}));

TEST_F(ProfileFile, LogsWhatItIgnores)
{
    Load("orphan=1\n[A]\nl1\n[END]\n[B]\nl2\n");
    const QStringList entries = m_log.Entries();
    ASSERT_EQ(entries.size(), 2);
    // The log puts the newest entry first. The missing [END] is therefore the later message, and
    // the line outside any section was logged before it.
    EXPECT_TRUE(entries.at(0).startsWith(QStringLiteral("CDV: LoadProfile: section [B] has no [END]")));
    EXPECT_TRUE(entries.at(1).contains(QStringLiteral("orphan=1")));
}

// A damaged file whose headers are lost has every line outside any section: the lines are logged in one entry, as
// an entry per line rewrote the log once per line and kept the program from starting for minutes.
TEST_F(ProfileFile, LinesOutsideAnySectionAreLoggedInOneEntry)
{
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += "actRequire=Owner" + QByteArray::number(i) + "\r\n";
    text += "[A]\r\nl1\r\n[END]\r\n";
    EXPECT_EQ(dump(Load(text)), QStringList{"A: l1"});
    const QStringList entries = m_log.Entries();
    ASSERT_EQ(entries.size(), 1);
    // The entry gives the total and quotes the first such line with its number, which is enough to
    // find the damage in the file.
    EXPECT_TRUE(entries.at(0).contains(QStringLiteral("3000 rule lines outside any section ignored")))
        << entries.at(0).toStdString();
    EXPECT_TRUE(entries.at(0).contains(QStringLiteral("line 1: actRequire=Owner0")));
}

TEST_F(ProfileFile, MissingFileFailsAndKeepsTheStore)
{
    TCDVProfile store = Load("[A]\nl\n[END]");
    QString error;
    EXPECT_FALSE(store.LoadProfile(m_dir.file(QStringLiteral("nope.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed load must not have emptied the store: the section from the successful load is
    // still there.
    EXPECT_EQ(dump(store), QStringList{"A: l"});
}

// Two sections whose names differ only in case are both kept, and a look-up answers with the one
// that came first in the file.
TEST_F(ProfileFile, LocatesTheFirstEntryIgnoringCase)
{
    const TCDVProfile store = Load("[P]\nfirst\n[END]\n[p]\nsecond\n[END]\n[M=K]\nk\n[END]");
    ASSERT_NE(store.Locate(QStringLiteral("p")), nullptr);
    EXPECT_EQ(store.Locate(QStringLiteral("p"))->Rules->Lines(), QStringList{"first"});
    EXPECT_EQ(store.Locate(QStringLiteral(" P")), nullptr); // blanks are not removed
    EXPECT_EQ(store.Locate(QStringLiteral("absent")), nullptr);
    // Locate finds maps and plain sections alike, so a caller has to look at IsMap. LocateSection
    // does that itself and returns null for a map.
    EXPECT_TRUE(store.Locate(QStringLiteral("m"))->IsMap);
    EXPECT_EQ(store.LocateSection(QStringLiteral("M")), nullptr); // a map is no plain section
    EXPECT_NE(store.LocateSection(QStringLiteral("P")), nullptr);
}

TEST_F(ProfileFile, ParsesRuleLinesOnce)
{
    const TCDVProfile store = Load("[A]\nactRequire =Owner1\nno equals here\nactLimitTo=Color,RED,\"DARK BLUE\"\n[END]");
    const QList<CDVCommand>& commands = store.LocateSection(QStringLiteral("A"))->Commands();
    // The line without an equals sign still yields a command, only with an empty name, so the
    // commands keep the positions of the lines.
    ASSERT_EQ(commands.size(), 3);
    EXPECT_EQ(commands.at(0).Name, QStringLiteral("actRequire ")); // the blank belongs to the name
    EXPECT_EQ(commands.at(0).Params, QStringList{"Owner1"});
    EXPECT_TRUE(commands.at(1).Name.isEmpty());
    // The quotes hold DARK BLUE together as one parameter. Without them a blank separates items
    // too, as the template test further down shows.
    EXPECT_EQ(commands.at(2).Params, (QStringList{"Color", "RED", "DARK BLUE"}));
}

TEST_F(ProfileFile, HintSetsAnswerByComponentName)
{
    const TCDVProfile store = Load("[H]\nedtVIN=Enter the VIN, all 17 characters\nEDTvin=second\n[END]");
    const CDVRuleSetPtr hints = store.LocateSection(QStringLiteral("H"));
    // The value is everything after the equals sign, comma included, and is not split into
    // parameters. Of the two names that differ only in case the first one answers.
    EXPECT_EQ(hints->ValueOf(QStringLiteral("edtvin")), QStringLiteral("Enter the VIN, all 17 characters"));
    EXPECT_TRUE(hints->ValueOf(QStringLiteral("other")).isEmpty());
}

// One question to the store below: map and key go in, the kind of answer and the chosen lines are
// expected.
struct KeyCase {
    const char* map;
    const char* key;
    CDVMapChoice choice;
    const char* rules; // lines joined by "|"
};

class MapKeyChoice : public ProfileFile, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MapKeyChoice, ChoosesTheSection)
{
    // Each map lacks something on purpose: Bang has no template, Tpl has no "!" section, Empty has
    // a section for the empty key, Only has no fallback at all, and Plain is not a map.
    const TCDVProfile store = Load("[Bang=K1]\nk1\n[END]\n[Bang=!]\nbang\n[END]\n[Bang=*]\nstar\n[END]\n"
                                   "[Tpl=K1]\nk1\n[END]\n[Tpl=?]\nactSetValueTo=F,[mapkey]\nx=[MAPKEY][MapKey]\n[END]\n"
                                   "[Tpl=*]\nstar\n[END]\n"
                                   "[Empty=]\nempty\n[END]\n[Empty=*]\nstar\n[END]\n"
                                   "[Only=K1]\nk1\n[END]\n[Plain]\np\n[END]");
    CDVRuleSetPtr rules;
    EXPECT_EQ(store.ChooseMapRules(QString::fromUtf8(GetParam().map), QString::fromUtf8(GetParam().key), &rules),
              GetParam().choice)
        << GetParam().map << " / " << GetParam().key;
    // The pointer stays null when nothing was chosen, which the table writes as an empty text.
    const QString lines = rules ? rules->Lines().join(u'|') : QString();
    EXPECT_EQ(lines, QString::fromUtf8(GetParam().rules)) << GetParam().map << " / " << GetParam().key;
}

// An exact key wins, compared without regard to case. For Z, Bang falls back to "!" and not to
// "*", while the empty key goes to "*". In Tpl the "?" section is used even for the empty key,
// with [MAPKEY] replaced by nothing, so "actSetValueTo=F,[mapkey]" becomes "actSetValueTo=F,".
// With Z9 the second line turns into "x=Z9Z9". A map that exists without a fitting section gives
// NoRules, which differs from MapNotFound, and a name of blanks counts as no name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapKeyChoice,
    ::testing::Values(KeyCase{"Bang", "K1", CDVMapChoice::Rules, "k1"},
                      KeyCase{"bang", "k1", CDVMapChoice::Rules, "k1"},
                      KeyCase{"Bang", "Z", CDVMapChoice::Rules, "bang"},
                      KeyCase{"Bang", "", CDVMapChoice::Rules, "star"},
                      KeyCase{"Tpl", "Z9", CDVMapChoice::Rules, "actSetValueTo=F,Z9|x=Z9Z9"},
                      KeyCase{"Tpl", "", CDVMapChoice::Rules, "actSetValueTo=F,|x="},
                      KeyCase{"Tpl", "K1", CDVMapChoice::Rules, "k1"},
                      KeyCase{"Empty", "", CDVMapChoice::Rules, "empty"},
                      KeyCase{"Empty", "Q", CDVMapChoice::Rules, "star"},
                      KeyCase{"Only", "Z", CDVMapChoice::NoRules, ""},
                      KeyCase{"Absent", "K1", CDVMapChoice::MapNotFound, ""},
                      KeyCase{"Plain", "K1", CDVMapChoice::MapNotFound, ""},
                      KeyCase{"  ", "K1", CDVMapChoice::NoMapName, ""},
                      KeyCase{"", "K1", CDVMapChoice::NoMapName, ""}));

TEST_F(ProfileFile, TemplateCopiesAreParsed)
{
    const TCDVProfile store = Load("[M=?]\nactSetValueTo=F,[MAPKEY]\n[END]");
    CDVRuleSetPtr rules;
    ASSERT_EQ(store.ChooseMapRules(QStringLiteral("M"), QStringLiteral("A B"), &rules), CDVMapChoice::Rules);
    // The key is put in before the line is split, so the blank in "A B" makes two parameters out
    // of one key.
    EXPECT_EQ(rules->Commands().at(0).Params, (QStringList{"F", "A", "B"}));
    // The template itself is left as written.
    EXPECT_EQ(store.Locate(QStringLiteral("M"))->Keys.at(0).Rules->Lines(), QStringList{"actSetValueTo=F,[MAPKEY]"});
}

// ---- the profile file that ships with the program

const QStringList& actionNames()
{
    // Built once and handed out by reference. The names are compared exactly, so a rule in the
    // shipped file with different case counts as unknown.
    static const QStringList names{
        "actSetFlag", "actSetFieldMask", "actSetControl", "actShowContainer", "actHideContainer",
        "actContainerCaption", "actFocusTabSheet", "actSetQuery", "actRange", "actRequire", "actLength",
        "actOptional", "actDisable", "actDisableAll", "actHidden", "actCopyFromTo", "actSetValueTo",
        "actSetEmptyTo", "actUnMap", "actRun", "actReadOnly", "actClear", "actClearIf", "actLimitTo",
        "actLimitToQuery", "actOnlyOneOf", "actOnlyOneOfOptional", "actAllOrNothing", "actVINExplosion",
        "actZipExplosion", "actIndirectMap", "actMapByLength", "actMap", "actNotInListOf", "actNotInQuery",
        "actNoOfOccurance", "actRemoveOccurance", "actDataChange", "actCustom", "actMainField", "actSetCaption",
        "actSetHint", "actValidate"};
    return names;
}

TEST(ShippedProfile, LoadsCleanlyAndNamesOnlyKnownActionsAndProfiles)
{
    cdvtest::ScratchErrorLog log;
    TCDVProfile store;
    QString error;
    ASSERT_TRUE(store.LoadProfile(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"), &error))
        << qPrintable(error);
    // An empty log means that the loader found no rule line outside a section and no section
    // without its [END].
    EXPECT_TRUE(log.Entries().isEmpty()) << qPrintable(log.Entries().join(u'\n'));

    for (const char* name : {"CUSTOMIZE frmRegtEntry", "INIT frmRegtEntry", "INIT frmNewTransaction"})
        EXPECT_NE(store.LocateSection(QString::fromUtf8(name)), nullptr) << name;
    ASSERT_NE(store.LocateSection(QStringLiteral("frmRegtEntry HINTS")), nullptr);
    EXPECT_FALSE(store.LocateSection(QStringLiteral("frmRegtEntry HINTS"))->ValueOf(QStringLiteral("edtVehVIN")).isEmpty());

    QStringList used;
    // Checks the rules of one section and notes each action name in used, which the loop at the
    // end compares with the full list.
    const auto check = [&](const CDVRuleSet& rules, const QString& where) {
        for (const CDVCommand& c : rules.Commands()) {
            EXPECT_TRUE(actionNames().contains(c.Name)) << qPrintable(where + QStringLiteral(": ") + c.Line);
            used << c.Name;
            if (c.Name == QLatin1String("actRun")) {
                // Every parameter of actRun must be the name of a plain section. A map of that
                // name would not do, as LocateSection returns null for it.
                for (const QString& p : c.Params)
                    EXPECT_NE(store.LocateSection(p), nullptr) << qPrintable(c.Line);
            }
            // actDataChange names profiles from its second item on, actMapByLength every second item.
            const bool byLength = c.Name == QLatin1String("actMapByLength");
            if (byLength || c.Name == QLatin1String("actDataChange")) {
                // For actMapByLength the indexes are 2, 4, 6 and so on, for actDataChange 1, 2, 3.
                // With five items the first checks those at 2 and 4, the second those at 1 to 4.
                for (qsizetype i = byLength ? 2 : 1; i < c.Params.size(); i += byLength ? 2 : 1)
                    EXPECT_NE(store.LocateSection(c.Params.at(i)), nullptr) << qPrintable(c.Line);
            }
        }
    };
    for (int i = 0; i < store.Count(); ++i) {
        const CDVProfileEntry& e = store.Entry(i);
        // The lines of these sections start with component names, which would all be reported as
        // unknown actions.
        if (e.Name.endsWith(QLatin1String(" HINTS")))
            continue;
        if (!e.IsMap)
            check(*e.Rules, e.Name);
        for (const CDVMapKey& k : e.Keys)
            check(*k.Rules, e.Name + u'=' + k.Key);
    }
    // Every action family is exercised (actDisableAll is reported as unknown and stays out).
    for (const QString& action : actionNames()) {
        if (action != QLatin1String("actDisableAll")) {
            // This direction finds actions that are in the list but no longer occur in the shipped
            // file. An action used only in a skipped section would not count.
            EXPECT_TRUE(used.contains(action)) << qPrintable(action);
        }
    }
}

} // namespace

TEST_F(ProfileFile, RandomAndTruncatedFilesEndAndBadBytesAreRefusedWithFileAndLine)
{
    // The sample mixes both kinds of line ends, a plain section, a map key and a comment, so the
    // varied inputs start from each part of the grammar.
    const QByteArray sample = "[INIT]\r\nactSetRequired,Owner,Y\r\n[END]\r\n[MAP=KEY]\n* comment\nactCopy,A,B\n[END]\n";
    int refused = 0;
    for (const QByteArray& bytes : kyxtest::FuzzInputs(sample)) {
        const QString file = m_dir.write(QStringLiteral("CDV_Profile.txt"), bytes);
        // A new store for each input, so the zero count checked below cannot be left over from an
        // earlier file.
        TCDVProfile store;
        QString error;
        const bool loaded = store.LoadProfile(file, &error);
        const QString bad = kyx::FindControlByte(bytes);
        // The result of FindControlByte decides what is expected: loading succeeds exactly when it
        // finds nothing, however broken the grammar is otherwise.
        EXPECT_EQ(loaded, bad.isEmpty());
        if (!bad.isEmpty()) {
            ++refused;
            // The message must begin with the file path, a blank and the text FindControlByte
            // returned, so the user learns which file to look at.
            EXPECT_TRUE(error.startsWith(file + QLatin1Char(' ') + bad)) << error.toStdString();
            EXPECT_EQ(store.Count(), 0);
        }
    }
    // Without at least one refused input the checks inside the branch would never have run, and
    // the test would pass without proving them.
    EXPECT_GT(refused, 0);
}
