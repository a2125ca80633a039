// Rule records: verdicts by state and bounds, stored rules and maps, linked controls.
#include "CDVFakes.h"

#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVField.h"

#include <gtest/gtest.h>

namespace {

using cdvtest::FakeControl;
using cdvtest::FakeDataSet;
using cdvtest::FakeField;
using cdvtest::FakeHost;

// Gives each test its own dataset, scheme and host. Records are locals of the test body, so they
// are destroyed before the members they point to.
class RuleRecord : public ::testing::Test {
protected:
    RuleRecord()
    {
        m_host.m_dataSet = &m_data;
        m_host.m_scheme = &m_scheme;
    }

    // A record over a new dataset field of that type and value.
    std::unique_ptr<TCDVField> Make(CDVFieldType type, const QVariant& value, const QString& name = QStringLiteral("F"))
    {
        FakeField* field = m_data.Add(name, type);
        // Written straight to the member, because SetText would turn an empty string into null and
        // the two cases could no longer be tested apart.
        field->m_value = value;
        // The field was just appended, so its index is the count minus one. Name and index agree
        // at the start, which later tests upset on purpose.
        return std::make_unique<TCDVField>(&m_host, name, m_data.FieldCount() - 1);
    }

    FakeDataSet m_data;
    TCDVScheme m_scheme;
    FakeHost m_host;
};

// One row of the verdict table. An empty min or max and a length of 0 mean that this bound is not
// set, as the valid row with "x" and no bounds shows.
struct VerdictCase {
    const char* what;
    TCDVFieldState state;
    bool readOnly;
    CDVFieldType type;
    QVariant value;
    const char* min;
    const char* max;
    int minLength;
    int maxLength;
    bool failedRule;
    bool valid;
    const char* message; // suffix after the field name; empty when valid
    TCDVControlState shown;
};

// Joins the fixture with the table, so each row starts with a fresh dataset and record.
class Verdict : public RuleRecord, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(Verdict, FollowsStateAndChecks)
{
    const VerdictCase& c = GetParam();
    auto rec = Make(c.type, c.value);
    rec->SetFieldState(c.state);
    rec->SetReadOnly(c.readOnly);
    rec->SetMinValue(QString::fromUtf8(c.min));
    rec->SetMaxValue(QString::fromUtf8(c.max));
    rec->SetMinLength(c.minLength);
    rec->SetMaxLength(c.maxLength);
    // Storing an action with the result false is enough to make the record count a rule as failed.
    // The parameters do not matter for the verdict here.
    if (c.failedRule) {
        const QStringList params{"F", "A"};
        rec->AddAction(QStringLiteral("actLimitTo"), false, &params);
    }
    FakeControl edit(QStringLiteral("edtF"), QStringLiteral("F"), cctEdit);
    // The control serves as its own container, as this test needs no page around it.
    rec->AddControl(&edit, &edit);

    // Validate returns the verdict and, with true, also paints the linked controls. Valid reads
    // back the verdict that was kept, so both must agree.
    EXPECT_EQ(rec->Validate(true), c.valid) << c.what;
    EXPECT_EQ(rec->Valid(), c.valid) << c.what;
    if (!c.valid) {
        // The record puts the field name in front, so the table only holds what follows "F".
        EXPECT_EQ(rec->LastErrorMsg(), QStringLiteral("F") + QString::fromUtf8(c.message)) << c.what;
    }
    EXPECT_EQ(edit.m_state, c.shown) << c.what;
}

// A required field reports this text whatever went wrong, be it a missing value, a failed rule, a
// wrong length or a range. The other three texts are expected for optional fields only.
const char* const kRequired = ": requirement was failed.";
const char* const kOther = ": other validation was failed.";
const char* const kRange = ": Data is out of range.";
const char* const kLength = ": Data length requirement not met.";
using S = CDVFieldType;

// The rows fix which check wins. The integer 11 outside 5 to 10 gives the requirement text when
// required, while 4 gives the range text when optional. An optional empty string is still
// compared, so it fails against the minimum "A", and with a minimum length of 3 as well the range
// text is the one kept. A null date passes its minimum. Disabled, hidden and read-only records are
// valid even with a failed rule, and a read-only hidden field is shown as hidden, not as disabled.
INSTANTIATE_TEST_SUITE_P(
    States, Verdict,
    ::testing::Values(
        VerdictCase{"required with a value", cfsRequired, false, S::String, "x", "", "", 0, 0, false, true, "", ccsEditable},
        VerdictCase{"required empty", cfsRequired, false, S::String, "", "", "", 0, 0, false, false, kRequired, ccsInvalid},
        VerdictCase{"required null", cfsRequired, false, S::String, QVariant(), "", "", 0, 0, false, false, kRequired, ccsInvalid},
        VerdictCase{"required, a stored rule failed", cfsRequired, false, S::String, "x", "", "", 0, 0, true, false, kRequired, ccsInvalid},
        VerdictCase{"required, too short", cfsRequired, false, S::String, "abc", "", "", 5, 0, false, false, kRequired, ccsInvalid},
        VerdictCase{"required, out of range", cfsRequired, false, S::Integer, 11, "5", "10", 0, 0, false, false, kRequired, ccsInvalid},
        VerdictCase{"optional empty", cfsOptional, false, S::String, "", "", "", 0, 0, false, true, "", ccsEditable},
        VerdictCase{"optional, a stored rule failed", cfsOptional, false, S::String, "x", "", "", 0, 0, true, false, kOther, ccsInvalid},
        VerdictCase{"optional empty text below A", cfsOptional, false, S::String, "", "A", "", 0, 0, false, false, kRange, ccsInvalid},
        VerdictCase{"optional empty, min length 3", cfsOptional, false, S::String, "", "", "", 3, 0, false, false, kLength, ccsInvalid},
        VerdictCase{"range is checked before length", cfsOptional, false, S::String, "", "A", "", 3, 0, false, false, kRange, ccsInvalid},
        VerdictCase{"optional too long", cfsOptional, false, S::String, "abc", "", "", 0, 2, false, false, kLength, ccsInvalid},
        VerdictCase{"optional integer below", cfsOptional, false, S::Integer, 4, "5", "10", 0, 0, false, false, kRange, ccsInvalid},
        VerdictCase{"optional empty date with a range", cfsOptional, false, S::Date, QVariant(), "01/01/2024", "", 0, 0, false, true, "", ccsEditable},
        VerdictCase{"disabled is valid", cfsDisabled, false, S::String, "", "A", "", 3, 0, true, true, "", ccsDisabled},
        VerdictCase{"hidden is valid", cfsHidden, false, S::String, "", "", "", 0, 0, true, true, "", ccsHidden},
        VerdictCase{"read-only required", cfsRequired, true, S::String, "", "", "", 0, 0, true, true, "", ccsDisabled},
        VerdictCase{"read-only hidden", cfsHidden, true, S::String, "", "", "", 0, 0, false, true, "", ccsHidden}));

TEST_F(RuleRecord, TheTypedValueStandsInForTheStoredOne)
{
    auto rec = Make(CDVFieldType::String, QStringLiteral("stored"));
    rec->SetFieldState(cfsRequired);
    EXPECT_EQ(rec->DataFieldValue(), QVariant(QStringLiteral("stored")));
    // The variant holds an empty string and is not null, so it replaces "stored" and a required
    // field fails.
    rec->SetNewValue(QString());
    EXPECT_EQ(rec->DataFieldValue(), QVariant(QString())); // an empty text typed is a value, not null
    EXPECT_FALSE(rec->Validate(false));
    // A null variant takes the typed value away again, and the verdict goes back to the text in
    // the dataset.
    rec->SetNewValue(QVariant());
    EXPECT_TRUE(rec->Validate(false));
}

// A null integer comes back as an empty string and not as a null variant, while 7 keeps its
// integer type. For the memo only the type is checked, which must be text.
TEST_F(RuleRecord, OriginalValueIsEmptyTextForNullAndEditTextForMemo)
{
    auto empty = Make(CDVFieldType::Integer, QVariant(), QStringLiteral("N"));
    EXPECT_EQ(empty->OriFieldValue(), QVariant(QString()));
    auto number = Make(CDVFieldType::Integer, 7, QStringLiteral("I"));
    EXPECT_EQ(number->OriFieldValue(), QVariant(7));
    auto memo = Make(CDVFieldType::Memo, QStringLiteral("plain"), QStringLiteral("M"));
    EXPECT_EQ(memo->OriFieldValue().typeId(), QMetaType::QString);
}

TEST_F(RuleRecord, WritingTheValueClearsOnEmptyAndWaitsForTheTypedPass)
{
    auto rec = Make(CDVFieldType::Integer, 5);
    // Make appends its field, so the last one in the dataset is the one this record writes to.
    FakeField* field = m_data.m_fields.back().get();
    rec->SetDataFieldValue(9);
    EXPECT_EQ(field->m_value, QVariant(9));
    // An empty text clears the field. Stored as it is, it would leave an integer field that is not
    // null but has no number.
    rec->SetDataFieldValue(QString());
    EXPECT_TRUE(field->IsNull());
    rec->SetNewValue(QStringLiteral("typed"));
    // The field is still null from the clearing above, so it would show a 3 that slipped through
    // while the typed value is set.
    rec->SetDataFieldValue(3); // not while a typed value is being checked
    EXPECT_TRUE(field->IsNull());
}

// A record knows its field by name as well as by index, and the name decides when the two
// disagree.
TEST_F(RuleRecord, FindsItsDatasetFieldAfterTheFieldsMove)
{
    // Takes position 0, so that B starts at 1 and has somewhere to move to.
    m_data.Add(QStringLiteral("A"));
    auto rec = Make(CDVFieldType::String, QStringLiteral("v"), QStringLiteral("B"));
    ASSERT_EQ(rec->FieldIndex(), 1);
    std::swap(m_data.m_fields[0], m_data.m_fields[1]);
    ASSERT_NE(rec->DataField(), nullptr);
    // DataField is called before the index is read again. The new index 0 is checked only after
    // that look-up has found B at its new place.
    EXPECT_EQ(rec->DataField()->FieldName(), QStringLiteral("B"));
    EXPECT_EQ(rec->FieldIndex(), 0);

    // Index 0 exists in the dataset but belongs to another name, so the result must be null and
    // not that field.
    const TCDVField gone(&m_host, QStringLiteral("Gone"), 0);
    EXPECT_EQ(gone.DataField(), nullptr);
    const TCDVField unnamed(&m_host, QString(), 0);
    EXPECT_EQ(unnamed.DataField(), nullptr);
}

TEST_F(RuleRecord, LookupCheckNeedsBothTheListAndTheFlag)
{
    TCDVComboItemList registry;
    // The list is deleted by hand further down, while the registry and the record that refers to
    // it are both still alive.
    auto* list = new TCDVComboItem(&registry, TQueryParams());
    list->AddItem(QStringLiteral("TR1"), QStringLiteral("One step"));
    auto rec = Make(CDVFieldType::String, QStringLiteral("tr1"));
    rec->SetOnlyInLookup(true);
    EXPECT_TRUE(rec->IsInLookup()); // no list
    rec->SetComboItem(list);
    EXPECT_TRUE(rec->IsInLookup()); // code found ignoring case
    // The typed code is the one looked up: XX is not in the list, although the stored tr1 is.
    rec->SetNewValue(QStringLiteral("XX"));
    EXPECT_FALSE(rec->Validate(false));
    EXPECT_EQ(rec->LastErrorMsg(), QStringLiteral("F: Data is out of lookup range."));
    // The list is still attached and XX is still missing from it, so only the flag makes the
    // difference here.
    rec->SetOnlyInLookup(false);
    EXPECT_TRUE(rec->Validate(false));
    rec->SetOnlyInLookup(true);
    delete list; // a list that goes away leaves no dangling reference
    EXPECT_EQ(rec->ComboItem(), nullptr);
    // The flag is on and XX is still the typed value, but without a list there is nothing to check
    // against.
    EXPECT_TRUE(rec->Validate(false));
}

// Both controls show the same invalid state, yet the label takes its colour from LabelColors and
// the edit from a different set.
TEST_F(RuleRecord, PaintsLabelsAndEditsFromTheirColourSets)
{
    auto rec = Make(CDVFieldType::String, QString());
    rec->SetFieldState(cfsRequired);
    FakeControl label(QStringLiteral("lblF"), QStringLiteral("F"), cctLabel);
    FakeControl edit(QStringLiteral("edtF"), QStringLiteral("F"), cctEdit);
    rec->AddControl(&label, &label);
    rec->AddControl(&edit, &edit);

    rec->Validate(true);
    EXPECT_EQ(label.m_color, m_scheme.LabelColors.ColorInvalid);
    // The colour is spelled out here, so a change to the default scheme shows up in this test.
    EXPECT_EQ(edit.m_color, CDVColor::rgb(255, 255, 183));

    rec->SetFieldState(cfsDisabled);
    rec->Validate(true);
    EXPECT_EQ(edit.m_state, ccsDisabled);
    EXPECT_EQ(edit.m_color, m_scheme.Colors.ColorDisabled);

    // The count is remembered because a second paint in the same state and colour would otherwise
    // go unnoticed.
    const int paints = edit.m_paints;
    rec->Validate(false);
    EXPECT_EQ(edit.m_paints, paints);
    m_host.m_scheme = nullptr; // an engine without a scheme paints nothing
    rec->Validate(true);
    EXPECT_EQ(edit.m_paints, paints);
}

TEST_F(RuleRecord, LeavingDisabledCountsAsValidUntilTheNextPass)
{
    auto rec = Make(CDVFieldType::String, QString());
    rec->SetFieldState(cfsRequired);
    EXPECT_FALSE(rec->Validate(false));
    // Going to disabled runs no check yet. The check happens on the way out, while the old state
    // still applies.
    rec->SetFieldState(cfsDisabled);
    rec->SetFieldState(cfsRequired); // validated as disabled first
    // The verdict comes from the disabled state and is out of date: the field is required and
    // empty, and only the next Validate says so.
    EXPECT_TRUE(rec->Valid());
    EXPECT_EQ(rec->FieldState(), cfsRequired);
    EXPECT_FALSE(rec->Validate(false));
    rec->SetFieldState(cfsOptional); // from required nothing is validated
    // An empty optional field would pass, but the failed verdict of the required state stays until
    // somebody validates again.
    EXPECT_FALSE(rec->Valid());
}

TEST_F(RuleRecord, StoresOneRulePerActionWithItsFirstParameters)
{
    auto rec = Make(CDVFieldType::String, QStringLiteral("x"));
    const QStringList first{"F", "A", "B"};
    const QStringList second{"F", "C"};
    EXPECT_TRUE(rec->AddAction(QStringLiteral("actLimitTo"), true, &first));
    // The name matches the stored rule when case is ignored, so no second rule is made. The result
    // changes to failed, while the parameters A and B of the first call stay and C is dropped.
    EXPECT_FALSE(rec->AddAction(QStringLiteral("ACTLIMITTO"), false, &second));
    ASSERT_EQ(rec->Actions().size(), 1);
    EXPECT_EQ(rec->Actions().at(0).Params, first);
    // TRUE after the name stands for a failed rule, not a passed one. The spelling is that of the
    // first call.
    EXPECT_EQ(rec->ActionState(), QStringList{"actLimitTo=TRUE"});
    EXPECT_EQ(rec->LastErrorMsg(), QStringLiteral("F: ACTLIMITTO failed."));
    EXPECT_TRUE(rec->AnyActionFailed());

    // A rule may come without parameters. HasParams then tells a null list from an empty one.
    EXPECT_TRUE(rec->AddAction(QStringLiteral("actCopyFromTo"), true, nullptr));
    EXPECT_FALSE(rec->FindAction(QStringLiteral("actcopyfromto"))->HasParams);
    EXPECT_EQ(rec->ActionState(), (QStringList{"actLimitTo=TRUE", "actCopyFromTo=FALSE"}));

    // Reporting the same action as passed takes the failure back, so one later success is enough
    // to clear AnyActionFailed.
    rec->AddAction(QStringLiteral("actLimitTo"), true, &second);
    EXPECT_FALSE(rec->AnyActionFailed());
    rec->DeleteAction(QStringLiteral("actlimitto"));
    EXPECT_EQ(rec->ActionState(), QStringList{"actCopyFromTo=FALSE"});
    EXPECT_EQ(rec->FindAction(QStringLiteral("actLimitTo")), nullptr);
}

TEST_F(RuleRecord, KeepsOneMapPerName)
{
    auto rec = Make(CDVFieldType::String, QStringLiteral("x"));
    const QStringList specs{"Make:4", "Year"};
    const QStringList other{"VIN"};
    EXPECT_FALSE(rec->GetMapped());
    EXPECT_TRUE(rec->AddMap(QStringLiteral("MapA"), &specs));
    EXPECT_FALSE(rec->AddMap(QStringLiteral("mapa"), &other));
    EXPECT_TRUE(rec->AddMap(QStringLiteral("MapB"), &other));
    // A map without specs is stored like the others and counts as new.
    EXPECT_TRUE(rec->AddMap(QStringLiteral("MapC"), nullptr));
    EXPECT_EQ(rec->Maps().at(0).Specs, specs);
    // The argument names the maps to keep, not those to delete: of MapA, MapB and MapC only MapB
    // is left, matched without regard to case.
    rec->DeleteAllMaps({"MAPB"});
    ASSERT_EQ(rec->Maps().size(), 1);
    EXPECT_EQ(rec->Maps().at(0).Name, QStringLiteral("MapB"));
    rec->DeleteMap(QStringLiteral("mapb"));
    EXPECT_FALSE(rec->GetMapped());
}

// A link holds a control and the set of containers it was reached through. It lasts as long as at
// least one container is left.
TEST_F(RuleRecord, LinksEachControlOnceThroughItsContainers)
{
    auto rec = Make(CDVFieldType::String, QStringLiteral("x"));
    QObject pageA;
    QObject pageB;
    FakeControl edit(QStringLiteral("edtF"), QStringLiteral("F"), cctEdit);
    EXPECT_TRUE(rec->AddControl(&edit, &pageA));
    // False means that the control was already linked, not that the call failed: pageB is still
    // added as a second container. The repeated call adds nothing, so the count stays at 2.
    EXPECT_FALSE(rec->AddControl(&edit, &pageB));
    EXPECT_FALSE(rec->AddControl(&edit, &pageB));
    ASSERT_EQ(rec->Controls().Count(), 1);
    EXPECT_EQ(rec->Controls().Controls(0)->Containers().size(), 2);
    EXPECT_TRUE(rec->IsContainedBy(&pageB));

    rec->ClearControls(&pageA);
    EXPECT_EQ(rec->Controls().Count(), 1);
    EXPECT_FALSE(rec->IsContainedBy(&pageA));
    // This was the last container, so the link itself goes and index 0 is now out of range.
    rec->ClearControls(&pageB);
    EXPECT_EQ(rec->Controls().Count(), 0);
    EXPECT_THROW(rec->Controls().Controls(0), CDVListError);
}

// Controls can be deleted without telling the record. The link then stays in the list with a null
// control, and whatever walks the list has to step over it.
TEST_F(RuleRecord, ADestroyedControlIsSkipped)
{
    auto rec = Make(CDVFieldType::String, QString());
    QObject page;
    auto* edit = new FakeControl(QStringLiteral("edtF"), QStringLiteral("F"), cctEdit);
    rec->AddControl(edit, &page);
    delete edit;
    EXPECT_EQ(rec->Controls().Controls(0)->GetControl(), nullptr);
    rec->Validate(true);
    // The star addresses every linked control, so the dead link is surely visited.
    rec->SetCaption(QStringLiteral("*"), QStringLiteral("x"));
    EXPECT_TRUE(rec->FirstCaption().isEmpty());
}

TEST_F(RuleRecord, GivesCaptionsHintsAndListsToItsControls)
{
    auto rec = Make(CDVFieldType::String, QStringLiteral("x"));
    QObject page;
    FakeControl label1(QStringLiteral("lbl1"), QStringLiteral("F"), cctLabel);
    FakeControl label2(QStringLiteral("lbl2"), QStringLiteral("F"), cctLabel);
    FakeControl combo(QStringLiteral("cbF"), QStringLiteral("F"), cctCombo);
    FakeControl radio(QStringLiteral("rgF"), QStringLiteral("F"), cctRadio);
    FakeControl edit(QStringLiteral("edtF"), QStringLiteral("F"), cctEdit);
    // The order matters for captions below: label2 is linked after label1, so its caption is the
    // one FirstCaption returns.
    for (FakeControl* c : {&label1, &label2, &combo, &radio, &edit})
        rec->AddControl(c, &page);

    EXPECT_TRUE(rec->FirstCaption().isEmpty());
    rec->SetCaption(QStringLiteral("lbl1"), QStringLiteral("First:"));
    rec->SetCaption(QStringLiteral("lbl2"), QStringLiteral("Last:"));
    EXPECT_EQ(rec->FirstCaption(), QStringLiteral("Last:")); // the label linked last
    rec->SetCaption(QStringLiteral("LBL1"), QStringLiteral("no"));   // names are compared exactly
    EXPECT_EQ(label1.m_caption, QStringLiteral("First:"));

    rec->SetHint(QStringLiteral("*"), QStringLiteral("help"));
    EXPECT_EQ(edit.m_hint, QStringLiteral("help"));
    EXPECT_EQ(label2.m_hint, QStringLiteral("help"));

    // Only the combo and the radio group take the list. The edit is linked to the same record and
    // must keep empty codes.
    rec->SetLookupList({"A", "B"}, {"Alpha", "Beta"}, 1);
    EXPECT_EQ(combo.m_codes, (QStringList{"A", "B"}));
    EXPECT_EQ(radio.m_descs, (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(radio.m_selected, 1);
    EXPECT_TRUE(edit.m_codes.isEmpty());

    rec->Controls().SetValidateType(cvtOnExit);
    EXPECT_EQ(edit.m_validateType, cvtOnExit);
    rec->RefreshControls();
    // One repaint in all, so handing over captions, hints and lists above did not ask for one.
    EXPECT_EQ(combo.m_repaints, 1);
}

// The records have no host, which is enough here because nothing asks them for a dataset field.
TEST(FieldList, FindsRecordsByNameIgnoringCase)
{
    TCDVFieldList list;
    EXPECT_EQ(list.AddAField(std::make_unique<TCDVField>(nullptr, QStringLiteral("Owner1"), 0)), 0);
    EXPECT_EQ(list.AddAField(std::make_unique<TCDVField>(nullptr, QStringLiteral("Zip"), 1)), 1);
    // A name that differs only in case is refused with -1. The list keeps the record it has, and
    // the count stays at 2.
    EXPECT_EQ(list.AddAField(std::make_unique<TCDVField>(nullptr, QStringLiteral("OWNER1"), 2)), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FieldByName(QStringLiteral("owner1"))->FieldIndex(), 0);
    EXPECT_EQ(list.FieldByName(QStringLiteral("none")), nullptr);

    list.Exchange(0, 1);
    EXPECT_EQ(list.Fields(0)->FieldName(), QStringLiteral("Zip"));
    // Look-ups follow the swap: Owner1 was at 0 and is now found at 1.
    EXPECT_EQ(list.IndexOf(QStringLiteral("OWNER1")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("none")), -1);
}

TEST(FieldList, IndexErrorsCarryTheirMessages)
{
    TCDVFieldList list;
    list.AddAField(std::make_unique<TCDVField>(nullptr, QStringLiteral("A"), 0));
    // Returns the text of a list error, or a fixed text when the call goes through. An exception
    // of another type is not caught and fails the test.
    const auto message = [](const auto& call) {
        try {
            call();
        } catch (const CDVListError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { list.Fields(-1); }), "Invalid Field Name.");
    EXPECT_EQ(message([&] { list.SetCDVField(-1, nullptr); }), "Field Index is out of range.");
    // Index 1 is just past the only record. The test asks for some list error and leaves its
    // wording open, unlike the negative index above.
    EXPECT_NE(message([&] { list.Fields(1); }), "no error");
    TCDVCtrlList controls;
    EXPECT_EQ(message([&] { controls.SetControl(0, nullptr); }), "Index out of range.");
}

TEST(FieldList, ClearsControlsOfOneContainer)
{
    TCDVFieldList list;
    list.AddAField(std::make_unique<TCDVField>(nullptr, QStringLiteral("A"), 0));
    list.AddAField(std::make_unique<TCDVField>(nullptr, QStringLiteral("B"), 1));
    QObject page;
    QObject form;
    FakeControl a(QStringLiteral("edtA"), QStringLiteral("A"), cctEdit);
    FakeControl b(QStringLiteral("edtB"), QStringLiteral("B"), cctEdit);
    list.Fields(0)->AddControl(&a, &page);
    list.Fields(1)->AddControl(&b, &form);
    // Both records are visited, but only A has a control reached through page. The control on form
    // must survive until the call that clears everything.
    list.ClearControlOf(&page);
    EXPECT_EQ(list.Fields(0)->Controls().Count(), 0);
    EXPECT_EQ(list.Fields(1)->Controls().Count(), 1);
    list.ClearControls();
    EXPECT_EQ(list.Fields(1)->Controls().Count(), 0);
}

} // namespace
