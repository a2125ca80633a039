// Bad profile lines and lookup lists: each is logged to the validation error log with its line and
// skipped; nothing is written and nothing escapes.
#include "EngineFixture.h"
#include "framework/cAppFolders.h"

#include <gtest/gtest.h>

using cdvtest::EngineTest;

namespace
{

// Feeds incomplete lines, unknown names and failing queries to the engine and checks that the
// field values stay as they were. The fixture binds three fields and one map section, then gives
// the fields known values that Values() reads back for comparison. An SQL text without a
// registered answer makes the runner fail with a no such table message, which is how the tests
// provoke a query error. Log entries pile up with the newest first, so tests compare sizes and
// read from the front. A line without an action name is the exception that leaves no entry.
class BadInput : public EngineTest
{
protected:
    BadInput()
    {
        AddFields({"A", "B", "C"});
        Bind("[M=X]\nactRequire=A\n[END]\n");
        SetAll({"A=a", "B=b", "C=c"});
        runner.answers.insert("good ?", 1);
    }
    QStringList Values() const { return {V("A"), V("B"), V("C")}; }
};

TEST_F(BadInput, EachBadLineIsLoggedWithItsLineAndSkipped)
{
    struct Case {
        const char* Line;
        const char* Entry; // the log entry, or its start when it ends in "..."
        const char* Box;   // the message box shown, if any
    };
    // An entry holds the action, the problem and the line in brackets. actNotInQuery is reported
    // as actNotInListOf, the name it is stored under, while the brackets keep the line as written.
    // Only an unknown action or map also shows a box; missing parameters, fields, properties and
    // failed queries are just logged. Action names are not trimmed, so actRequire followed by a
    // space is unknown.
    const Case cases[] = {
        {"actRange=A,1", "CDV: actRange: Missing parameter [actRange=A,1]", nullptr},
        {"actLength=A", "CDV: actLength: Missing parameter [actLength=A]", nullptr},
        {"actFocusTabSheet=", "CDV: actFocusTabSheet: Missing parameter [actFocusTabSheet=]", nullptr},
        {"actLimitTo=", "CDV: actLimitTo: Missing parameter [actLimitTo=]", nullptr},
        {"actNoOfOccurance=A", "CDV: actNoOfOccurance: Missing parameter [actNoOfOccurance=A]", nullptr},
        {"actVINExplosion=", "CDV: actVINExplosion: Missing parameter [actVINExplosion=]", nullptr},
        {"actZipExplosion=A,B", "CDV: actZipExplosion: Missing parameter [actZipExplosion=A,B]", nullptr},
        {"actSetFieldMask=", "CDV: actSetFieldMask: Missing parameter [actSetFieldMask=]", nullptr},
        {"actReadOnly=", "CDV: actReadOnly: Missing parameter [actReadOnly=]", nullptr},
        {"actCustom=", "CDV: actCustom: Missing parameter [actCustom=]", nullptr},
        {"actIndirectMap=A,x,dbTbls", "CDV: actIndirectMap: Missing parameter [actIndirectMap=A,x,dbTbls]", nullptr},
        {"actLimitToQuery=A,dbTbls", "CDV: actLimitToQuery: Missing parameter [actLimitToQuery=A,dbTbls]", nullptr},
        {"actNotInQuery=A,dbTbls", "CDV: actNotInListOf: Missing parameter [actNotInQuery=A,dbTbls]", nullptr},
        {"actSetValueTo=A", "CDV: actSetValueTo: Missing parameter [actSetValueTo=A]", nullptr},
        {"actSetValueTo=Nope,1", "CDV: actSetValueTo: Field Nope not found [actSetValueTo=Nope,1]", nullptr},
        {"actClear=Nope", "CDV: actClear: Field Nope not found [actClear=Nope]", nullptr},
        {"actRequire=Nope", "CDV: actRequire: Field Nope not found [actRequire=Nope]", nullptr},
        {"actLimitToQuery=A,dbTbls,\"broken ?\",A", "CDV: actLimitToQuery: no such table: broken ? [...", nullptr},
        {"actNotInListOf=A,dbTbls,good,A", "CDV: actNotInListOf: no such table: good [...", nullptr},
        {"actIndirectMap=A,x,dbTbls,\"broken ?\"", "CDV: actIndirectMap: no such table: broken ? [...", nullptr},
        {"actSetFlag=NoSuchFlag,1", "CDV: actSetFlag: Property NoSuchFlag not found [actSetFlag=NoSuchFlag,1]",
         nullptr},
        {"actSetFlag=Active,maybe", "CDV: actSetFlag: 'maybe' is not a valid integer value [...", nullptr},
        {"actUnknown=A", "CDV: actUnknown: Action (actUnknown) not found. [actUnknown=A]",
         "Action (actUnknown) not found."},
        {"actDisableAll=", "CDV: actDisableAll: Action (actDisableAll) not found. [actDisableAll=]",
         "Action (actDisableAll) not found."},
        {"actRequire =A", "CDV: actRequire : Action (actRequire ) not found. [...", "Action (actRequire ) not found."},
        {"actMap=Nowhere,A", "CDV: actMap: Map Nowhere was not found. [actMap=Nowhere,A]",
         "Map Nowhere was not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        boxes.clear();
        // The boxes are emptied for each row but the log is not, so the new entry is found by
        // comparing sizes.
        const qsizetype before = log.Entries().size();
        Exec(QString::fromLatin1(c.Line));
        const QStringList entries = log.Entries();
        // One line gives exactly one entry. Stopping here on a mismatch also keeps first() from
        // being called on an empty list.
        ASSERT_EQ(entries.size(), before + 1);
        const QString want = QString::fromLatin1(c.Entry);
        if (want.endsWith(QLatin1String("...")))
            EXPECT_TRUE(entries.first().startsWith(want.chopped(3))) << qPrintable(entries.first());
        else
            EXPECT_EQ(entries.first(), want);
        EXPECT_EQ(boxes.texts(), c.Box ? QStringList{QString::fromLatin1(c.Box)} : QStringList());
        EXPECT_EQ(Values(), (QStringList{"a", "b", "c"}));
    }
    // The lines that failed stored no rule.
    EXPECT_TRUE(F("A")->Actions().isEmpty());
    // Neither actRequire=Nope nor the name with the trailing space may reach A and make it
    // required.
    EXPECT_EQ(State("A"), cfsOptional);
}

TEST_F(BadInput, ALineWithoutAnActionNameIsSkippedSilently)
{
    // One line has no equals sign and one has nothing before it. The good line comes last, so the
    // required state proves that the profile ran on past both.
    Bind("[P]\nno equals sign here\n=A\nactRequire=A\n[END]\n");
    engine.ApplyProfile("P");
    EXPECT_TRUE(log.Entries().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(State("A"), cfsRequired);
}

TEST_F(BadInput, MissingFieldsOfStoredRulesAreLoggedOnce)
{
    Exec("actOnlyOneOf=A,Gone");
    engine.RecordValidations();
    engine.RecordValidations();
    // The same missing field has now been met by the line, by two record passes and by the line
    // again, yet the log may hold only one entry for it.
    Exec("actOnlyOneOf=A,Gone");
    EXPECT_EQ(log.Entries().size(), 1);
}

TEST_F(BadInput, ARuleThatFailsToRunAgainKeepsTheRecordAsItIs)
{
    runner.answers.insert("count ?", 0);
    Exec("actLimitToQuery=A,dbTbls,\"count ?\",A");
    // A has to fail first, or the unchanged result after the broken query would prove nothing.
    ASSERT_TRUE(F("A")->AnyActionFailed());
    runner.answers.remove("count ?"); // the query now fails
    engine.RecordValidations();
    EXPECT_TRUE(F("A")->AnyActionFailed()); // the last result stays
    // The first run of the query succeeded, so this entry comes from the record pass.
    EXPECT_EQ(log.Entries().size(), 1);
}

TEST_F(BadInput, ABrokenLookupListLeavesValuesAlone)
{
    kyxtest::ScratchDir program;
    SetProgramFilePath(program.file("XOQKYX"));
    program.write("CDVQuery.Txt", "SHORT,dbTbls\n"
                                  "BROKEN,dbTbls,0,\"broken sql\"\n"
                                  "COLORS,dbTbls,0,colors\n");
    // Registered before the file name is set, because the lists run their queries while that call
    // loads them.
    runner.tables.insert("colors", {{"RED", "Red"}});
    TCDVComboItemList lists;
    lists.SetQueryRunner(&runner);
    lists.SetQueryFileName("CDVQuery.Txt");
    // The lists are loaded by now and no longer need the folder; resetting it keeps the scratch
    // path from reaching other tests.
    SetProgramFilePath(QString());
    engine.SetComboList(&lists);
    ASSERT_NE(lists.LookupListByName("COLORS"), nullptr); // loading went on after the broken lines
    const qsizetype loaded = log.Entries().size();
    // SHORT has too few items and the SQL of BROKEN fails, which makes one entry each.
    EXPECT_EQ(loaded, 2);

    // Three lines add only two entries. BROKEN is accepted as a list although its query failed,
    // SHORT was never loaded, and the third line gives COLORS an SQL text of its own that fails.
    Exec({"actSetQuery=A,BROKEN", "actSetQuery=B,SHORT", "actSetQuery=C,COLORS,,\"broken sql\""});
    EXPECT_EQ(Values(), (QStringList{"a", "b", "c"}));
    const QStringList entries = log.Entries();
    ASSERT_EQ(entries.size(), loaded + 2);
    // The newest entry is at 0, so this one belongs to the second line and the next check to the
    // third.
    EXPECT_TRUE(entries.at(1).startsWith("CDV: actSetQuery: List SHORT not found"));
    EXPECT_TRUE(entries.at(0).startsWith("CDV: actSetQuery: no such table: broken sql"));
    // The local lists object is destroyed before the fixture's engine, so the engine must let go
    // of the pointer first.
    engine.SetComboList(nullptr);
}

} // namespace
