// The validation actions on field states, groups, values, lists, custom rules, field changes,
// explosions and maps: each family's effect and removal form as a table of cases.
#include "EngineFixture.h"
#include "Lib/validation/CDVVinAnswer.h"

#include <gtest/gtest.h>

using cdvtest::ActionCase;
using cdvtest::FakeControl;
using cdvtest::Harness;
using cdvtest::RunCases;

namespace
{

// Runs action lines through the validation engine and checks the states, values and stored rules
// they leave on the fields. Most tests hand RunCases a table whose rows hold a case name, starting
// values, the lines to run in order and the checks that must hold afterwards; a profile text and a
// setup function may follow the table. Tests that need events, controls or checks between steps
// drive a Harness directly. There, RecordValidations runs the stored rules again and
// ValidateUIField plays a typed change, a difference on which the data change and explosion
// results rest.
const QStringList kFields{"A", "B", "C", "D"};

TEST(CDVActionStates, SetStatesOfNamedOrAllFields)
{
    // The star means all fields only when it is the sole item: in actRequire=*,A it is taken as a
    // name, so B stays optional. With no flag set, actDisable empties A in the same step.
    // DisableAction has to be set to 2 or 1 by an earlier line for the value x to survive.
    RunCases(
        kFields,
        {
            {"named", {}, {"actRequire=A,B"}, {"A required", "B required", "C optional"}},
            {"all", {}, {"actRequire=*"}, {"A required", "D required"}},
            {"star among names is a name", {}, {"actRequire=*,A"}, {"A required", "B optional"}},
            {"name in any case", {}, {"ACTREQUIRE=a"}, {"A required"}},
            {"optional again", {}, {"actRequire=*", "actOptional=B"}, {"A required", "B optional"}},
            {"hidden", {}, {"actHidden=C"}, {"C hidden"}},
            {"disable clears at once", {"A=x"}, {"actDisable=A"}, {"A disabled", "A="}},
            {"disable keeps with cdaKeepData",
             {"A=x"},
             {"actSetFlag=DisableAction,2", "actDisable=A"},
             {"A disabled", "A=x"}},
            {"disable keeps with cdaClearOnDataPost", {"A=x"}, {"actSetFlag=DisableAction,1", "actDisable=A"}, {"A=x"}},
        });
}

TEST(CDVActionStates, ReadOnlyFlagsAndTheInvertingStar)
{
    // Names after the star are exceptions: TRUE,*,B locks A and C but not B, and FALSE,*,B frees A
    // while B keeps the lock from the line before. With nothing after the star there is no
    // exception. A flag that is not TRUE in some letter case counts as false, so even yes unlocks
    // A. Once the engine itself is read-only, the field action cannot make A editable.
    RunCases(
        kFields,
        {
            {"all but one read-only", {}, {"actReadOnly=TRUE,*,B"}, {"A readonly", "B editable", "C readonly"}},
            {"all but one editable", {}, {"actReadOnly=TRUE,*", "actReadOnly=FALSE,*,B"}, {"A editable", "B readonly"}},
            {"flag in any case", {}, {"actReadOnly=true,A"}, {"A readonly", "B editable"}},
            {"any other flag is false", {}, {"actReadOnly=TRUE,A", "actReadOnly=yes,A"}, {"A editable"}},
            {"nothing on a read-only engine", {}, {"actSetFlag=ReadOnly,TRUE", "actReadOnly=FALSE,A"}, {"A readonly"}},
        });
}

TEST(CDVActionGroups, StatesFollowTheFilledMembers)
{
    // The number of filled members decides the states. With actOnlyOneOf, no filled member makes
    // them all required; otherwise the filled ones are optional and the empty ones disabled, so
    // A=1,B=2 disables only C. The Optional form differs when nothing is filled. actAllOrNothing
    // requires every member while the group is partly filled, as with one of three, and none when
    // it is full or empty. The rule is stored on each member, so removal through B must also reset
    // A and C.
    RunCases(
        kFields,
        {
            {"only one of: two filled",
             {"A=1", "B=2"},
             {"actOnlyOneOf=A,B,C"},
             {"A optional", "B optional", "C disabled", "A has actOnlyOneOf", "C has actOnlyOneOf",
              "D lacks actOnlyOneOf"}},
            {"only one of: none filled", {}, {"actOnlyOneOf=A,B,C"}, {"A required", "B required", "C required"}},
            {"only one of optional: none filled", {}, {"actOnlyOneOfOptional=A,B"}, {"A optional", "B optional"}},
            {"only one of optional: one filled", {"A=1"}, {"actOnlyOneOfOptional=A,B"}, {"A optional", "B disabled"}},
            {"all or nothing: one filled",
             {"A=1"},
             {"actAllOrNothing=A,B,C"},
             {"A required", "B required", "C required"}},
            {"all or nothing: all filled", {"A=1", "B=1"}, {"actAllOrNothing=A,B"}, {"A optional", "B optional"}},
            {"all or nothing: none filled", {}, {"actAllOrNothing=A,B"}, {"A optional", "B optional"}},
            {"removal through any member",
             {"A=1"},
             {"actAllOrNothing=A,B,C", "actAllOrNothing=B"},
             {"A optional", "C optional", "A lacks actAllOrNothing", "C lacks actAllOrNothing"}},
            {"group rules never clear", {"A=1"}, {"actOnlyOneOf=A,B"}, {"A=1", "B disabled"}},
        });
}

TEST(CDVActionValues, WriteCopyAndClear)
{
    // A source item that names a field gives that field's value, otherwise its own text.
    // actSetValueTo puts the target first, actCopyFromTo the source, and the copy rule is stored
    // on the source field, so a literal source stores nothing. An item without a partner is
    // dropped after the complete pairs have run. actNoOfOccurance writes to its first field and is
    // stored on the counted ones: with B and D filled, A becomes 2. actRemoveOccurance=A,B,X
    // therefore drops the rule from B and leaves it on C.
    RunCases(kFields,
             {
                 {"set literal", {}, {"actSetValueTo=A,R"}, {"A=R"}},
                 {"set from field", {"B=x"}, {"actSetValueTo=A,B"}, {"A=x"}},
                 {"set pairs", {}, {"actSetValueTo=A,1,B,2"}, {"A=1", "B=2"}},
                 {"set odd item: the pairs before still run", {}, {"actSetValueTo=A,1,B"}, {"A=1", "B="}},
                 {"set empty only", {"A=keep"}, {"actSetEmptyTo=A,1,B,2"}, {"A=keep", "B=2"}},
                 {"copy two pairs", {"A=x"}, {"actCopyFromTo=A,B,A,C"}, {"B=x", "C=x", "A has actCopyFromTo"}},
                 {"copy a literal stores nothing", {}, {"actCopyFromTo=lit,B"}, {"B=lit", "B lacks actCopyFromTo"}},
                 {"copy odd item ignored", {"A=x"}, {"actCopyFromTo=A,B,C"}, {"B=x", "C="}},
                 {"clear", {"A=1", "B=2"}, {"actClear=A,B"}, {"A=", "B="}},
                 {"clear if equal", {"A=N"}, {"actClearIf=A,N"}, {"A="}},
                 {"clear if: case counts", {"A=n"}, {"actClearIf=A,N"}, {"A=n"}},
                 {"clear if: exactly two items", {"A=N"}, {"actClearIf=A,N,X"}, {"A=N"}},
                 {"count filled",
                  {"B=1", "D=4"},
                  {"actNoOfOccurance=A,B,C,D"},
                  {"A=2", "B has actNoOfOccurance", "C has actNoOfOccurance", "A lacks actNoOfOccurance"}},
                 {"count removed",
                  {},
                  {"actNoOfOccurance=A,B,C", "actRemoveOccurance=A,B,X"},
                  {"B lacks actNoOfOccurance", "C has actNoOfOccurance"}},
             });
}

TEST(CDVActionValues, SetValueToPassesLiteralsThroughTheEvent)
{
    Harness h(kFields);
    h.Bind();
    // Lowercasing shows which values went through the event: one that still has its capitals did
    // not.
    h.engine.OnSetValueTo = [](TCDV*, QString& value) { value = value.toLower(); };
    h.Set("B", "FIELD");
    h.Exec({"actSetValueTo=A,LIT,C,B", "actSetEmptyTo=D,EMPTY"});
    EXPECT_EQ(h.V("A"), QStringLiteral("lit"));
    EXPECT_EQ(h.V("C"), QStringLiteral("FIELD")); // field values are not translated
    EXPECT_EQ(h.V("D"), QStringLiteral("EMPTY")); // nor are the literals of actSetEmptyTo
}

TEST(CDVActionValues, MainFieldSwapsIntoPosition)
{
    Harness h(kFields);
    h.Bind();
    // Names are placed from the front. C trades places with A, giving C,B,A,D, then A trades with
    // B at the second position, giving C,A,B,D. X names no field and moves nothing.
    h.Exec("actMainField=C,A,X");
    QStringList order;
    for (const auto& f : h.engine.Fields())
        order << f->FieldName();
    EXPECT_EQ(order, (QStringList{"C", "A", "B", "D"}));
}

TEST(CDVActionBounds, RangeAndLengthSetTheFieldsBounds)
{
    Harness h({"A", "B"});
    h.Bind();
    h.Set("B", "3");
    h.Exec("actRange=A,B,Z");
    EXPECT_EQ(h.F("A")->MinValue(), QStringLiteral("3")); // a bound naming a field takes its value now
    // No field here is called Z, so the text itself becomes the upper bound.
    EXPECT_EQ(h.F("A")->MaxValue(), QStringLiteral("Z"));
    h.Exec("actLength=A,2,4");
    EXPECT_EQ(h.F("A")->MinLength(), 2);
    EXPECT_EQ(h.F("A")->MaxLength(), 4);
    // A length that is not a number counts as 0 and a left-out maximum becomes 0 too, so the 2 and
    // 4 set before do not linger.
    h.Exec("actLength=A,x");
    EXPECT_EQ(h.F("A")->MinLength(), 0);
    EXPECT_EQ(h.F("A")->MaxLength(), 0);
}

// Query answers of the list-rule cases: the first column of the first row.
void answerQueries(Harness& h)
{
    // The list rules read 1 as a match and 0 as no match. The null variant plays a query that
    // returned no row, which actNotInListOf accepts just like 0.
    h.runner.answers.insert(QStringLiteral("known ?"), 1);
    h.runner.answers.insert(QStringLiteral("unknown ?"), 0);
    h.runner.answers.insert(QStringLiteral("none ?"), QVariant());
}

TEST(CDVActionLists, LimitToListsAndQueries)
{
    // actLimitTo ignores letter case but does not exempt an empty value, which passes only if the
    // list holds an empty item, written as a pair of quotes. A line with just the field name
    // removes the rule, and the field passes again at once. The two query rules read the same
    // answer in opposite ways: 1 passes actLimitToQuery and fails actNotInListOf. actNotInQuery
    // stores its rule under the name actNotInListOf, so the checks look for that name.
    RunCases(
        kFields,
        {
            {"limit to: listed in other case", {"A=red"}, {"actLimitTo=A,RED,BLUE"}, {"A passes", "A has actLimitTo"}},
            {"limit to: not listed", {"A=green"}, {"actLimitTo=A,RED"}, {"A fails"}},
            {"limit to: empty value needs an empty item", {}, {"actLimitTo=A,RED"}, {"A fails"}},
            {"limit to: empty item", {}, {"actLimitTo=A,RED,\"\""}, {"A passes"}},
            {"limit to: removal",
             {"A=green"},
             {"actLimitTo=A,RED", "actLimitTo=A"},
             {"A passes", "A lacks actLimitTo"}},
            {"query: found",
             {"A=x"},
             {"actLimitToQuery=A,dbTbls,\"known ?\",A"},
             {"A passes", "A has actLimitToQuery"}},
            {"query: not found", {"A=x"}, {"actLimitToQuery=A,dbTbls,\"unknown ?\",A"}, {"A fails"}},
            {"query: removal",
             {"A=x"},
             {"actLimitToQuery=A,dbTbls,\"unknown ?\",A", "actLimitToQuery=A"},
             {"A passes", "A lacks actLimitToQuery"}},
            {"query: removal by empty SQL",
             {"A=x"},
             {"actLimitToQuery=A,dbTbls,\"unknown ?\",A", "actLimitToQuery=A,dbTbls,\"\""},
             {"A lacks actLimitToQuery"}},
            {"not in list: unused", {"A=x"}, {"actNotInListOf=A,dbData,\"unknown ?\",A"}, {"A passes"}},
            {"not in list: no row", {"A=x"}, {"actNotInListOf=A,dbData,\"none ?\",A"}, {"A passes"}},
            {"not in list: used", {"A=x"}, {"actNotInListOf=A,dbData,\"known ?\",A"}, {"A fails"}},
            {"not in query is not in list",
             {"A=x"},
             {"actNotInQuery=A,dbData,\"known ?\",A"},
             {"A fails", "A has actNotInListOf", "A lacks actNotInQuery"}},
            {"not in query: removal",
             {"A=x"},
             {"actNotInQuery=A,dbData,\"known ?\",A", "actNotInQuery=A"},
             {"A lacks actNotInListOf"}},
        },
        {}, answerQueries);
}

TEST(CDVActionLists, QueryParametersAreBoundFieldValuesOrLiterals)
{
    Harness h(kFields);
    h.Bind();
    h.runner.answers.insert(QStringLiteral("known ?"), 1);
    h.Set("A", "O'Brien");
    h.Set("B", "2");
    // The leading A names the field to be judged and is not itself a query parameter, so A stands
    // again after the SQL. The last item names no field and is bound as the text it is.
    h.Exec("actLimitToQuery=A,dbCompany,\"known ?\",A,B,literal");
    // Ends the test when no query ran, since first() must not be called on an empty list.
    ASSERT_EQ(h.runner.calls.size(), 1);
    // The runner notes database, SQL and parameters separated by bars. The apostrophe arrives
    // unchanged because the value travels beside the SQL text and is not pasted into it.
    EXPECT_EQ(h.runner.calls.first(), QStringLiteral("dbCompany|known ?|O'Brien,2,literal"));
}

TEST(CDVActionLists, LimitToKeepsItsFirstValuesUntilRemoved)
{
    Harness h({"F"});
    h.Bind();
    h.Set("F", "C");
    // With no removal line between them, the second line is judged by its own item but does not
    // replace the parameters the first one stored.
    h.Exec({"actLimitTo=F,A,B", "actLimitTo=F,C"});
    EXPECT_FALSE(h.F("F")->AnyActionFailed()); // the second line judged with C
    h.engine.RecordValidations();
    EXPECT_TRUE(h.F("F")->AnyActionFailed()); // the stored rule still lists A and B
    EXPECT_EQ(h.F("F")->FindAction("actLimitTo")->Params, (QStringList{"F", "A", "B"}));
}

TEST(CDVActionCustom, HandlerDecidesAndRemovalDropsTheRule)
{
    Harness h(kFields);
    h.Bind();
    QStringList asked;
    h.engine.OnCustomValidation = [&](TCDV*, const QString& name, bool& valid) {
        asked << name;
        // The answer hangs on B as it is at the time of the call, so changing B later flips the
        // result without a new action line.
        valid = h.V("B") == QLatin1String("ok");
    };
    h.Exec("actCustom=TitleCheck,A,B");
    EXPECT_TRUE(h.Check("A has actCustomTitleCheck"));
    EXPECT_TRUE(h.Check("B fails"));
    h.Set("B", "ok");
    h.engine.RecordValidations(); // the stored rule runs again through the dispatcher
    EXPECT_TRUE(h.Check("B passes"));
    // Three calls in all over the line and the record pass; a change in how often the stored rule
    // is run shows up here.
    EXPECT_EQ(asked, (QStringList{"TitleCheck", "TitleCheck", "TitleCheck"}));
    // The rule name alone, without fields, takes the rule off every field that holds it. It is
    // stored under the action name with the rule name appended, which lets a field carry several
    // custom rules.
    h.Exec("actCustom=TitleCheck");
    EXPECT_TRUE(h.Check("A lacks actCustomTitleCheck"));
    EXPECT_TRUE(h.Check("B lacks actCustomTitleCheck"));
}

TEST(CDVActionCustom, WithoutAHandlerTheRulePasses)
{
    // The rule is stored all the same, which shows that the pass comes from the absent handler and
    // not from a line that was skipped.
    RunCases(kFields, {{"no handler", {}, {"actCustom=X,A"}, {"A passes", "A has actCustomX"}}});
}

// SHORT, LONG and EXACT write to B, C and D respectively, so the values left behind tell which of
// them ran.
const char* kChangeProfiles = R"([SHORT]
actSetValueTo=B,short
[END]
[LONG]
actSetValueTo=C,long
[END]
[EXACT]
actSetValueTo=D,exact
[END]
[CHANGED]
actNoOfOccurance=D,A,B,C
[END]
)";

TEST(CDVActionChanges, MapByLengthRunsEveryMatchingPair)
{
    // Matching does not stop at the first hit. The four characters of abcd are below 5 and above
    // 3, so SHORT and LONG both run, while @9 does not match and D stays empty. In the second row
    // @3 matches abc, and the pair with the question mark runs nothing.
    RunCases(kFields,
             {
                 {"both of < and >",
                  {"A=abcd"},
                  {"actMapByLength=A,<5,SHORT,>3,LONG,@9,EXACT"},
                  {"B=short", "C=long", "D=", "A has actMapByLength"}},
                 {"equal length", {"A=abc"}, {"actMapByLength=A,@3,EXACT,?3,LONG"}, {"D=exact", "C="}},
                 {"removal", {"A=abc"}, {"actMapByLength=A,@3,EXACT", "actMapByLength=A"}, {"A lacks actMapByLength"}},
             },
             QString::fromLatin1(kChangeProfiles));
}

TEST(CDVActionChanges, DataChangeRunsOnANullFieldAndOnTypedChanges)
{
    Harness h(kFields);
    h.Bind(QString::fromLatin1(kChangeProfiles));
    h.Exec("actDataChange=A,SHORT");
    EXPECT_EQ(h.V("B"), QStringLiteral("short")); // A is null: it differs from the empty text
    h.Set("A", "v");
    // B is emptied so that a later short can only come from a new run of the profile.
    h.Set("B", QVariant());
    h.engine.RecordValidations();
    EXPECT_EQ(h.V("B"), QString()); // A holds a value now: a record pass runs nothing
    h.engine.ValidateUIField("A", "typed", false);
    EXPECT_EQ(h.V("B"), QStringLiteral("short")); // a typed change does
    h.Set("B", QVariant());
    // Unlike actMapByLength=A, the bare field name does not take this rule away: it stays on A
    // with no profile left to run.
    h.Exec("actDataChange=A");
    h.engine.ValidateUIField("A", "again", false);
    EXPECT_EQ(h.V("B"), QString()); // stored again without profiles: later changes run nothing
    EXPECT_TRUE(h.Check("A has actDataChange"));
}

TEST(CDVActionExplosions, VinFillsFieldsOnlyOnATypedChangeOfTheVin)
{
    Harness h({"VIN", "Make", "Year"});
    // Kept to watch the validate type: the rule moves the control to cvtOnExit, and removing the
    // rule moves it to cvtImmediate.
    auto* edit = h.Control("edtVIN", "VIN");
    h.Bind();
    int decoded = 0;
    h.engine.OnVINExplosion = [&](TCDV*, const QString& vin, QStringList& values) {
        ++decoded;
        // The year is cut from the VIN passed in, so 1FA1999 gives 1999. That also proves the
        // handler receives the typed text and not the OLD held by the field.
        values << QStringLiteral("MAKE=FORD") << QStringLiteral("Year=") + vin.right(4);
    };
    h.Set("VIN", "OLD");
    // Each item after the VIN field pairs a field with a value name in the decoder's answer.
    h.Exec("actVINExplosion=VIN,Make=Make,Year=Year");
    EXPECT_EQ(decoded, 0); // not a change of the VIN field
    EXPECT_EQ(edit->m_validateType, cvtOnExit);
    h.engine.RecordValidations();
    EXPECT_EQ(decoded, 0);
    h.engine.ValidateUIField("VIN", "1FA1999", false);
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(h.V("Make"), QStringLiteral("FORD")); // value names ignore letter case
    EXPECT_EQ(h.V("Year"), QStringLiteral("1999"));
    EXPECT_EQ(h.V("VIN"), QStringLiteral("OLD")); // the typed value is not written by the engine
    h.Exec("actVINExplosion=VIN");
    EXPECT_TRUE(h.Check("VIN lacks actVINExplosion"));
    EXPECT_EQ(edit->m_validateType, cvtImmediate);
}

// What the decoder answered for a new VIN decides the vehicle's fields: decoded values are written, a VIN that did
// not decode empties them, and a workstation that cannot decode at all leaves what the clerk typed there.
TEST(CDVActionExplosions, VinFieldsFollowTheDecodersAnswer)
{
    // Every row starts with TYPED and 2001 in the fields, so those texts in make and year mean
    // left alone, and empty texts mean cleared. A name absent from a successful answer clears its
    // field too, as the year does in the second row. An empty answer acts like VALID=FALSE; only
    // the kVinDecodingUnavailable entry keeps the old values.
    const struct {
        const char* name;
        QStringList answer;
        const char* make;
        const char* year;
    } cases[] = {
        {"decoded", {"Make=FORD", "Year=1999", "VALID=TRUE"}, "FORD", "1999"},
        {"partly decoded", {"Make=FORD", "VALID=TRUE"}, "FORD", ""},
        {"not decoded", {"VALID=FALSE"}, "", ""},
        {"no answer", {}, "", ""},
        {"decoding unavailable", {"VALID=FALSE", kVinDecodingUnavailable}, "TYPED", "2001"},
        {"decoding unavailable in any case", {"VALID=FALSE", kVinDecodingUnavailable.toLower()}, "TYPED", "2001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each row keeps the rule and values of one answer from reaching the
        // next.
        Harness h({"VIN", "Make", "Year"});
        h.Control("edtVIN", "VIN");
        h.Bind();
        h.engine.OnVINExplosion = [&](TCDV*, const QString&, QStringList& values) { values = c.answer; };
        h.Set("VIN", "OLD");
        h.Set("Make", "TYPED");
        h.Set("Year", "2001");
        h.Exec("actVINExplosion=VIN,Make=Make,Year=Year");
        h.engine.ValidateUIField("VIN", "1FA1999", false);
        EXPECT_EQ(h.V("Make"), QLatin1String(c.make));
        EXPECT_EQ(h.V("Year"), QLatin1String(c.year));
    }
}

TEST(CDVActionExplosions, ZipFillsCityStateAndCountyAndOffersTheCities)
{
    Harness h({"Zip", "City", "State", "County"});
    auto* city = h.Control("cbCity", "City", cctCombo);
    h.Bind();
    // For 17101 the handler leaves state and index as it received them, so the PA and the selected
    // city 0 seen later come from the engine, PA being the last item of the action line. The other
    // branch sets its own state and an index of -1, which means that no city is chosen.
    h.engine.OnZipExplosion = [](TCDV*, const QString& zip, QStringList& cities, QString& state, QString& county,
                                 int& index) {
        if (zip == QLatin1String("17101")) {
            cities = {"HARRISBURG"};
            county = QStringLiteral("DAUPHIN");
        } else {
            cities = {"A TOWN", "B TOWN"};
            state = QStringLiteral("NJ");
            index = -1;
        }
    };
    h.Set("City", "OLD");
    h.Exec("actZipExplosion=Zip,City,State,County,PA");
    EXPECT_EQ(h.V("City"), QStringLiteral("OLD")); // not a typed change of the ZIP: nothing exploded
    h.engine.ValidateUIField("Zip", "17101", false);
    EXPECT_EQ(h.V("City"), QStringLiteral("HARRISBURG")); // one city is chosen
    EXPECT_EQ(h.V("State"), QStringLiteral("PA"));        // the default state stayed
    EXPECT_EQ(h.V("County"), QStringLiteral("DAUPHIN"));
    EXPECT_EQ(city->m_codes, QStringList{"HARRISBURG"});
    EXPECT_EQ(city->m_selected, 0);
    // City still holds HARRISBURG from the first ZIP, so the empty value checked next shows that
    // an unchosen list clears the old city, even though the list is still offered in the combo.
    h.engine.ValidateUIField("Zip", "08001", false);
    EXPECT_EQ(h.V("City"), QString()); // several cities and none chosen
    EXPECT_EQ(h.V("State"), QStringLiteral("NJ"));
    EXPECT_EQ(city->m_descs, (QStringList{"A TOWN", "B TOWN"}));
    h.Exec("actZipExplosion=Zip");
    EXPECT_TRUE(h.Check("Zip lacks actZipExplosion"));
}

TEST(CDVActionExplosions, ZipOfARecordPassChangesNothing)
{
    Harness h({"Zip", "City", "State"});
    h.Bind();
    int calls = 0;
    h.engine.OnZipExplosion = [&](TCDV*, const QString&, QStringList&, QString&, QString&, int&) { ++calls; };
    h.SetAll({"Zip=17101", "City=HARRISBURG", "State=PA"});
    // Neither this line nor the record pass may call the handler. Its answer would hold no cities,
    // so a call could wipe an address that was loaded with the record.
    h.Exec("actZipExplosion=Zip,City,State");
    h.engine.RecordValidations();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(h.V("City"), QStringLiteral("HARRISBURG"));
    EXPECT_EQ(h.V("State"), QStringLiteral("PA"));
}

// A section is named by map and key. The exclamation mark takes a key that has no section of its
// own, the question mark is a template in which [mapkey] becomes the key, and the star is the
// fallback. Tmpl has both of the last two, so the text never would appear only if the fallback won
// over the template. For actIndirectMap the database name acts as the map and the query's answer
// as the key, which leads to dbTbls=HEAVY.
const char* kMapProfile = R"([Deal=FO__1999]
actSetValueTo=C,exact
[END]
[Deal=!]
actSetValueTo=C,other
[END]
[Deal=]
actSetValueTo=C,empty
[END]
[Tmpl=?]
actSetValueTo=C,"got [mapkey]"
[END]
[Tmpl=*]
actSetValueTo=C,never
[END]
[Fall=K1]
actSetValueTo=C,k1
[END]
[Fall=*]
actSetValueTo=C,fallback
[END]
[dbTbls=HEAVY]
actRequire=D
[END]
)";

TEST(CDVActionMaps, KeysChooseTheSections)
{
    // The key joins the field values, each filled with underscores up to the width after its
    // colon: FO at width 4 and then 1999 give FO__1999. A width never shortens, so LONGER at width
    // 2 stays whole and falls to the section for other keys. An empty key still runs the template,
    // leaving nothing after got. actUnMap=*,deal removes every map except the ones named, in any
    // letter case.
    RunCases(
        kFields,
        {
            {"padded key", {"A=FO", "B=1999"}, {"actMap=Deal,A:4,B"}, {"C=exact", "A maps Deal", "B maps Deal"}},
            {"any other key", {"A=X"}, {"actMap=Deal,A:4"}, {"C=other"}},
            {"empty key", {}, {"actMap=Deal,A"}, {"C=empty"}},
            {"longer values are not cut", {"A=LONGER"}, {"actMap=Deal,A:2,B"}, {"C=other"}},
            {"template with the key", {"A=Q"}, {"actMap=Tmpl,A"}, {"C=got Q"}},
            {"template before fallback", {}, {"actMap=Tmpl,A"}, {"C=got "}},
            {"fallback", {"A=Z"}, {"actMap=Fall,A"}, {"C=fallback"}},
            {"unmap one", {}, {"actMap=Fall,A", "actMap=Deal,A", "actUnMap=Fall"}, {"A unmaps Fall", "A maps Deal"}},
            {"unmap all but",
             {},
             {"actMap=Fall,A", "actMap=Deal,A,B", "actUnMap=*,deal"},
             {"A unmaps Fall", "A maps Deal", "B maps Deal"}},
            {"indirect",
             {"A=PICKUP"},
             {"actIndirectMap=A,Class,dbTbls,\"weight ?\""},
             {"D required", "A has actIndirectMap"}},
            {"indirect removal",
             {"A=PICKUP"},
             {"actIndirectMap=A,Class,dbTbls,\"weight ?\"", "actIndirectMap=A"},
             {"A lacks actIndirectMap"}},
        },
        QString::fromLatin1(kMapProfile),
        [](Harness& h) { h.runner.answers.insert(QStringLiteral("weight ?"), QStringLiteral("HEAVY")); });
}

TEST(CDVActionMaps, StoredMapsTriggerAgainWithTheNewKeyAndTranslate)
{
    Harness h(kFields);
    h.Bind(QString::fromLatin1(kMapProfile));
    QStringList keys;
    h.engine.OnMapTranslate = [&](TCDV*, const QString& map, QString& key) {
        // Noted before the key is replaced, so the list shows what the engine built and not what
        // the handler returned.
        keys << map + u':' + key;
        if (key == QLatin1String("TR"))
            key = QStringLiteral("FO__1999");
    };
    h.Set("A", "X");
    h.Exec("actMap=Deal,A");
    EXPECT_EQ(h.V("C"), QStringLiteral("other"));
    // The key is built from the typed TR, which has no section; only the translated FO__1999 leads
    // to the exact one.
    h.engine.ValidateUIField("A", "TR", false);
    EXPECT_EQ(h.V("C"), QStringLiteral("exact"));
    EXPECT_EQ(keys, (QStringList{"Deal:X", "Deal:TR"}));
}

TEST(CDVActionMaps, IndirectMapBindsTheNamedFieldOrLiteral)
{
    Harness h(kFields);
    h.Bind(QString::fromLatin1(kMapProfile));
    h.runner.answers.insert(QStringLiteral("weight ?"), QStringLiteral("HEAVY"));
    h.SetAll({"A=own", "B=other"});
    // With nothing after the SQL the mapped field itself is bound; an item there takes its place.
    // B holds other, so own in the second recorded call can only have been read from A. The item
    // lit names no field and is bound as text.
    h.Exec({"actIndirectMap=A,x,dbTbls,\"weight ?\"", "actIndirectMap=B,x,dbTbls,\"weight ?\",A",
            "actIndirectMap=C,x,dbTbls,\"weight ?\",lit"});
    EXPECT_EQ(h.runner.calls, (QStringList{"dbTbls|weight ?|own", "dbTbls|weight ?|own", "dbTbls|weight ?|lit"}));
}

// actValidate judges the named fields now, without painting their controls and without a validation pass: the
// screen and the error list keep what the last pass found until the next one.
TEST(CDVActionValidate, JudgesTheNamedFieldsWithoutPaintingThem)
{
    Harness h({"A", "B", "C"});
    FakeControl* a = h.Control("edtA", "A");
    FakeControl* b = h.Control("edtB", "B");
    h.Bind();
    h.Exec("actRange=B,1,5");
    h.SetAll({"B=9"});
    // Leaves an error for B on the list, as 9 lies outside 1 to 5. The later steps must not
    // disturb it.
    h.engine.ApplyValidation(); // a pass with every field optional and nothing stored yet
    ASSERT_EQ(h.engine.Errors(), QStringList{"B: Data is out of range."});
    // Both counts are taken after the pass, so a difference later on can only come from the lines
    // that follow.
    const int paintsA = a->m_paints, paintsB = b->m_paints;
    const qsizetype reports = h.root.engines.size();

    h.Exec("actRequire=A");
    // The two judgements must now turn round: A is required but empty, and B has come into range.
    // The list still naming B therefore proves that it was not rebuilt.
    h.SetAll({"B=3"});
    // The unknown name stands last and is only logged; A and B are judged regardless.
    h.Exec("actValidate=A,B,NoSuch");
    EXPECT_FALSE(h.F("A")->Valid());
    EXPECT_EQ(h.F("A")->LastErrorMsg(), QStringLiteral("A: requirement was failed."));
    EXPECT_TRUE(h.F("B")->Valid());
    EXPECT_EQ(a->m_paints, paintsA);
    EXPECT_EQ(b->m_paints, paintsB);
    EXPECT_EQ(h.engine.Errors(), QStringList{"B: Data is out of range."}); // the last pass's list
    EXPECT_EQ(h.root.engines.size(), reports);                           // no report to the form
    EXPECT_TRUE(h.log.Entries().join(u'\n').contains(QStringLiteral("NoSuch")));

    h.SetAll({"A=x"});
    // Judging again takes back the earlier failure of A without a validation pass in between.
    h.Exec("actValidate=A");
    EXPECT_TRUE(h.F("A")->Valid());
    EXPECT_TRUE(h.F("C")->Valid()); // not named, never judged invalid
}

TEST(CDVActionMaps, PadUnderScore)
{
    // The width is a minimum: FO gains two underscores to reach 4, while FORD is already longer
    // than 2 and is kept whole.
    EXPECT_EQ(PadUnderScore("FO", 4), QStringLiteral("FO__"));
    EXPECT_EQ(PadUnderScore("FORD", 2), QStringLiteral("FORD"));
    EXPECT_EQ(PadUnderScore("", 0), QString());
}

} // namespace
