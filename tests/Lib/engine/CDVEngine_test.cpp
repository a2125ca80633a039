// The validation engine without a window: linking a tree of plain objects, field, typed, record and
// validation passes, the state kept per field, the report to the root and the engine's switches.
#include "EngineFixture.h"
#include "Lib/validation/CDVFiles.h"

#include <gtest/gtest.h>

using cdvtest::EngineTest;
using cdvtest::FakeControl;

namespace
{

TEST_F(EngineTest, LinksRuleAwareObjectsDepthFirstBelowTheRoot)
{
    AddFields({"A", "B"});
    auto* panel = new QObject(&root);
    panel->setObjectName("pnlOwner");
    auto* edit = Control("edtA", "A", cctEdit, panel);
    auto* label = Control("lblA", "a", cctLabel, panel);
    auto* inner = Control("inner", "B", cctEdit, edit); // inside a rule-aware control: not walked
    auto* other = Control("btnGo", "NotAField", cctButton, panel);
    auto* twin = Control("btnGo", "AlsoNotAField", cctButton);
    engine.SetCaptionSet("Caps");
    engine.SetHintSet("Hints");
    Bind("[Caps]\nlblA=Owner name\n[Hints]\nedtA=Type the owner\n[END]\n");

    EXPECT_EQ(F("A")->Controls().Count(), 2);
    EXPECT_EQ(F("B")->Controls().Count(), 0);
    EXPECT_EQ(engine.NonDataControlCount(), 1); // the second "btnGo" is dropped
    EXPECT_EQ(engine.NonDataControl("BTNGO")->Component(), other);
    EXPECT_EQ(label->m_caption, QStringLiteral("Owner name"));
    EXPECT_EQ(edit->m_hint, QStringLiteral("Type the owner"));
    EXPECT_EQ(other->m_engine, &engine); // non-data controls get the engine too
    EXPECT_EQ(twin->m_engine, &engine);
    EXPECT_EQ(inner->m_engine, nullptr);

    ASSERT_EQ(engine.Containers().Count(), 1); // the root
    engine.AddContainer(panel, 0, 1);
    engine.AddContainer(panel, 0, 1);
    EXPECT_EQ(engine.Containers().Count(), 2);
    EXPECT_EQ(F("A")->Controls().Controls(0)->Containers().size(), 2);
    EXPECT_EQ(engine.Containers().ItemByControl(panel)->InvalidImageIndex(), 1);
    engine.RemoveContainer(panel);
    EXPECT_EQ(engine.Containers().Count(), 1);
    EXPECT_EQ(F("A")->Controls().Count(), 2); // still linked through the root
}

TEST_F(EngineTest, UserInterfaceEngineLinksNothing)
{
    AddFields({"A"});
    Control("edtA", "A");
    engine.SetUIMode(true);
    Bind();
    EXPECT_EQ(F("A")->Controls().Count(), 0);
    EXPECT_EQ(engine.Containers().Count(), 0);
}

TEST_F(EngineTest, ADestroyedRootDropsItsControlsAndContainers)
{
    AddFields({"A"});
    Bind();
    auto* form = new QObject;
    Control("edtA", "A", cctEdit, form);
    engine.SetRootContainer(form);
    ASSERT_EQ(F("A")->Controls().Count(), 1);
    delete form;
    EXPECT_EQ(engine.RootContainer(), nullptr);
    EXPECT_EQ(F("A")->Controls().Count(), 0);
    EXPECT_EQ(engine.Containers().Count(), 0);
}

TEST_F(EngineTest, ValidationPassKeepsAStatePerFieldAndPaintsIt)
{
    AddFields({"A", "B", "C", "D"});
    auto* sheet = new QObject(&root);
    sheet->setObjectName("tbsOwner");
    auto* editA = Control("edtA", "A", cctEdit, sheet);
    auto* labelA = Control("lblA", "A", cctLabel, sheet);
    auto* editB = Control("edtB", "B");
    auto* editD = Control("edtD", "D");
    labelA->m_caption = QStringLiteral("Owner");
    Bind("[INIT]\nactRequire=A,C\nactDisable=B\nactHidden=D\n[END]\n");
    engine.AddContainer(sheet);
    int reported = -1;
    engine.OnRecordValidationReport = [&](TCDV*, ICDVDataSet* ds, int fails) {
        EXPECT_EQ(ds, &data);
        reported = fails;
    };
    engine.ApplyProfile("INIT");

    EXPECT_EQ(reported, 2);
    EXPECT_EQ(engine.Errors(), (QStringList{"A: requirement was failed.", "C: requirement was failed."}));
    EXPECT_EQ(editA->m_state, ccsInvalid);
    EXPECT_EQ(editA->m_color, scheme.Colors.ColorInvalid);
    EXPECT_EQ(labelA->m_color, scheme.LabelColors.ColorInvalid);
    EXPECT_EQ(editB->m_state, ccsDisabled);
    EXPECT_EQ(editB->m_color, scheme.Colors.ColorDisabled);
    EXPECT_EQ(editD->m_state, ccsHidden);
    EXPECT_EQ(editD->m_color, scheme.Colors.ColorEditable);
    EXPECT_EQ(engine.IsValidIn(sheet), 1);
    EXPECT_EQ(engine.IsValidIn(&root), 1); // A's controls are below the root too; C has none
    EXPECT_EQ(engine.IsValidIn(editA), 0); // not a container
    QStringList report;
    EXPECT_FALSE(engine.Valid(&report));
    EXPECT_EQ(report, engine.Errors());
    QStringList messages;
    EXPECT_FALSE(engine.AreFieldsValid("A,B,C,X", &messages));
    EXPECT_EQ(messages, (QStringList{"Owner is invalid", "Field:C is invalid"}));

    Set("A", "x");
    Set("C", "y");
    engine.ApplyValidation();
    EXPECT_TRUE(engine.Valid());
    EXPECT_EQ(editA->m_state, ccsEditable);
    EXPECT_EQ(engine.IsValidIn(sheet), 0);
    EXPECT_TRUE(engine.AreFieldsValid("A,B,C", &messages));
}

TEST_F(EngineTest, EveryPassIsReportedToTheRootWithMessage1125)
{
    AddFields({"A"});
    Bind("[INIT]\nactRequire=A\n[END]\n");
    engine.ApplyProfile("INIT");
    engine.RecordValidations();
    engine.ValidateUIField("A", "typed", true);
    engine.ValidateUIField("A", "typed", false); // no validation pass asked
    ASSERT_EQ(root.engines.size(), 3);
    EXPECT_EQ(root.engines.first(), &engine);
    EXPECT_EQ(root.lParams, (QList<qintptr>{0, 0, 0}));
}

TEST_F(EngineTest, AProfileWithoutADatasetRunsButReportsNothing)
{
    auto* phone = new QObject(&root);
    phone->setObjectName("pnlPhone");
    phone->setProperty("visible", true);
    const QString path = dir.write("CDV_Profile.txt", "[CUSTOMIZE frm]\nactSetControl=pnlPhone,Visible,FALSE\n[END]\n");
    scheme.SetProfileName(path);
    engine.SetCDVScheme(&scheme);
    engine.SetUIMode(true);
    engine.SetRootContainer(&root);
    engine.ApplyProfile("CUSTOMIZE frm");
    EXPECT_FALSE(phone->property("visible").toBool());
    EXPECT_TRUE(root.engines.isEmpty());
}

TEST_F(EngineTest, TypedValueIsSeenByTheRulesAndCascadesButIsNotWritten)
{
    AddFields({"A", "B", "C"});
    Bind();
    Exec({"actCopyFromTo=A,B", "actCopyFromTo=B,C"});
    engine.ValidateUIField("A", "typed", false);
    EXPECT_EQ(V("A"), QString());
    EXPECT_EQ(V("B"), QStringLiteral("typed"));
    EXPECT_EQ(V("C"), QStringLiteral("typed")); // B's own rule ran when B was written
    EXPECT_TRUE(F("A")->NewValue().isNull());
    EXPECT_EQ(data.State(), CDVDataSetState::Edit);

    engine.ValidateUIField("X", "ignored", false);
    engine.FieldValidations("A", false); // on request: the dataset value (empty) is copied
    EXPECT_EQ(V("B"), QString());
}

TEST_F(EngineTest, StoredGroupRulesJudgeAgainOnEveryChange)
{
    AddFields({"A", "B"});
    Bind();
    Set("A", "1");
    Exec("actOnlyOneOf=A,B");
    EXPECT_EQ(State("B"), cfsDisabled);
    engine.ValidateUIField("A", "", false);
    EXPECT_EQ(State("A"), cfsRequired);
    EXPECT_EQ(State("B"), cfsRequired);
}

TEST_F(EngineTest, CopyKeepsItsFirstPairForLaterChanges)
{
    AddFields({"A", "B", "C"});
    Bind();
    Set("A", "x");
    Exec("actCopyFromTo=A,B,A,C");
    EXPECT_EQ(V("C"), QStringLiteral("x"));
    engine.ValidateUIField("A", "y", false);
    EXPECT_EQ(V("B"), QStringLiteral("y"));
    EXPECT_EQ(V("C"), QStringLiteral("x"));
}

TEST_F(EngineTest, RecordPassRunsRulesThenMapsAndDoesNotNest)
{
    AddFields({"A", "B", "N"});
    Bind("[M=!]\nactNoOfOccurance=N,A,B\n[END]\n");
    Exec({"actCopyFromTo=A,B", "actMap=M,A"});
    int after = 0;
    engine.OnAfterValidation = [&](TCDV* e) {
        ++after;
        e->RecordValidations(); // a nested pass does nothing
    };
    Set("A", "v");
    engine.RecordValidations(true);
    EXPECT_EQ(V("B"), QStringLiteral("v"));
    EXPECT_EQ(V("N"), QStringLiteral("2")); // the map ran after the copy
    EXPECT_EQ(after, 1);
    EXPECT_EQ(root.engines.size(), 1);

    engine.SetSuspended(true);
    engine.RecordValidations();
    engine.SetSuspended(false);
    data.m_active = false;
    engine.RecordValidations();
    EXPECT_EQ(after, 1);
}

TEST_F(EngineTest, ASuspendedEngineAnswersValidAndIgnoresTypedValues)
{
    AddFields({"A", "B"});
    Control("edtA", "A");
    Bind();
    Exec({"actRequire=A", "actCopyFromTo=A,B"});
    engine.ApplyValidation();
    ASSERT_FALSE(engine.Valid());
    engine.SetSuspended(true);
    EXPECT_TRUE(engine.Valid());
    EXPECT_EQ(engine.IsValidIn(&root), 0);
    engine.ValidateUIField("A", "x", true);
    EXPECT_EQ(V("B"), QString());
    engine.SetSuspended(false);
    engine.SetActive(false);
    EXPECT_TRUE(engine.Valid());
}

TEST_F(EngineTest, ValidateOnActiveRunsARecordPass)
{
    AddFields({"A"});
    Bind();
    int passes = 0;
    engine.OnAfterValidation = [&](TCDV*) { ++passes; };
    engine.SetActive(false);
    engine.SetValidateOnActive(true);
    engine.SetActive(true);
    EXPECT_EQ(passes, 1);
}

TEST_F(EngineTest, AReadOnlyEngineWritesNothingAndShowsFieldsDisabled)
{
    AddFields({"A", "B", "C"});
    auto* editA = Control("edtA", "A");
    auto* editC = Control("edtC", "C");
    Bind();
    Exec({"actRequire=A", "actHidden=C", "actSetFlag=ReadOnly,TRUE", "actSetValueTo=A,x,B,y", "actClear=B"});
    EXPECT_EQ(V("A"), QString());
    EXPECT_EQ(V("B"), QString());
    engine.ApplyValidation();
    EXPECT_TRUE(engine.Valid());
    EXPECT_EQ(editA->m_state, ccsDisabled);
    EXPECT_EQ(editC->m_state, ccsHidden);
    engine.SetReadOnly(false);
    EXPECT_FALSE(engine.Valid());
}

TEST_F(EngineTest, UpdateFieldValueWritesOnlyChangesAndCascadesOnlyThen)
{
    Add("A");
    Add("N", CDVFieldType::Integer);
    Bind("[M=!]\nactSetValueTo=A,mapped\n[END]\n");
    Set("N", 3);
    Exec("actMap=M,N");
    Set("A", QVariant());
    EXPECT_FALSE(engine.UpdateFieldValue(F("N"), 3)); // same value as the field's text
    EXPECT_FALSE(engine.UpdateFieldValue(F("N"), "3"));
    EXPECT_FALSE(engine.UpdateFieldValue(F("A"), QString())); // empty on empty
    EXPECT_EQ(V("A"), QString());                             // and no cascade ran
    EXPECT_TRUE(engine.UpdateFieldValue(F("N"), 4));
    EXPECT_EQ(V("A"), QStringLiteral("mapped"));
    data.m_active = false;
    EXPECT_FALSE(engine.UpdateFieldValue(F("A"), "closed"));
}

TEST_F(EngineTest, ClearDisabledFieldsClearsTheirValues)
{
    AddFields({"A", "B"});
    Bind();
    SetAll({"A=x", "B=y"});
    Exec({"actSetFlag=DisableAction,1", "actDisable=A"});
    EXPECT_EQ(V("A"), QStringLiteral("x"));
    engine.ClearDisabledFields();
    EXPECT_EQ(V("A"), QString());
    EXPECT_EQ(V("B"), QStringLiteral("y"));
}

TEST_F(EngineTest, NewTableDiscardsEveryRule)
{
    AddFields({"A"});
    Bind();
    Exec({"actRequire=A", "actLimitTo=A,X"});
    cdvtest::FakeDataSet other;
    other.Add("A");
    engine.SetTable(&other);
    EXPECT_EQ(State("A"), cfsOptional);
    EXPECT_TRUE(F("A")->Actions().isEmpty());
    engine.SetTable(nullptr);
}

TEST_F(EngineTest, ActivityReportListsEveryActionLine)
{
    AddFields({"A", "B"});
    Bind();
    engine.SetActivityReport(true);
    Exec({"actRequire=A,B", "actLimitTo=A,X", "actLimitTo=A,Y", "actUnknown=1"});
    QStringList activity;
    engine.GetActivity(&activity);
    EXPECT_EQ(activity,
              (QStringList{"Act: actRequire           =A,B", "Act: actLimitTo           =A,X",
                           "Act: actLimitTo           =A,Y", "actLimitTo on A: rule already stored; parameters ignored",
                           "Act: actUnknown           =1"}));
    engine.ClearActivity();
    engine.GetActivity(&activity);
    EXPECT_TRUE(activity.isEmpty());
}

TEST_F(EngineTest, ProfilesThatRunThemselvesStopAtTheDepthLimit)
{
    AddFields({"A", "N"});
    Bind("[LOOP]\nactNoOfOccurance=N,A\nactRun=LOOP\n[END]\n[PING]\nactRun=PONG\n[END]\n[PONG]\nactRun=PING\n[END]\n");
    engine.ApplyProfile("LOOP");
    engine.ApplyProfile("PING");
    ASSERT_FALSE(log.Entries().isEmpty());
    EXPECT_TRUE(log.Entries().first().contains("Rules nest deeper than 32 levels"));
    EXPECT_EQ(root.engines.size(), 2);
}

TEST_F(EngineTest, DebugReportOnlyUnderTheDeveloperSwitch)
{
    AddFields({"A", "B"});
    Control("edtA", "A");
    Bind();
    Exec({"actCopyFromTo=A,B", "actMap=M,A:2"});
    QStringList list;
    engine.DebugReport(true, QString(), &list);
    EXPECT_TRUE(list.isEmpty());

    TCDV::SetDebugReportEnabled(true);
    const QString file = dir.file("debug.txt");
    engine.DebugReport(true, file, &list);
    TCDV::SetDebugReportEnabled(false);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_TRUE(list.first().startsWith("Recorded on : "));
    EXPECT_TRUE(list.contains("Enfoced:            False"));
    EXPECT_TRUE(list.contains("Override ZIP:       True"));
    EXPECT_TRUE(list.contains("Action:actCopyFromTo-A,B"));
    EXPECT_TRUE(list.contains("actCopyFromTo=FALSE"));
    EXPECT_TRUE(list.contains("Maps:M-A:2"));
    EXPECT_TRUE(list.contains("Control[0]:edtA(1;)"));
    EXPECT_EQ(list.last(), QStringLiteral("==============End of Report=============="));
    QStringList saved;
    ASSERT_TRUE(CDVReadLines(file, &saved, nullptr));
    EXPECT_EQ(saved, list);

    list.clear();
    TCDV::SetDebugReportEnabled(true);
    engine.DebugReport(false, dir.file("no/such/folder/x.txt"), &list);
    TCDV::SetDebugReportEnabled(false);
    EXPECT_TRUE(list.last().startsWith("Uabled to save to a file - "));
}

} // namespace
