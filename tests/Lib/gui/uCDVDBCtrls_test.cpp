/*
 * Drives the data-bound controls with real keys, clicks and focus changes, and checks both what
 * the engine hears and what reaches the row. Each test adds controls with Add, calls Bind with a
 * small profile, then types and often calls Leave. Many profiles use actCopyFromTo as a probe: the
 * value the engine hears for one field appears at once in a second field, while the first field
 * may still hold its old value. That tells reporting apart from writing.
 */
#include "ControlsFixture.h"
#include "Lib/gui/uCDVDBCtrls.h"

#include <QFormLayout>
#include <QLineEdit>

using namespace ctltest;

namespace
{

// A window holding the controls under test, bound to the backend.
class DataControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = new QFormLayout(&window);
        other = new QLineEdit(&window);
        layout->addRow("other", other);
    }
    // Call this before Bind, so that the engine finds the control under the root. The object name
    // matters as well, since a profile can address a control by it.
    template <class C> C* Add(const QString& name, const QString& field)
    {
        auto* c = new C(&window);
        c->setObjectName(name);
        c->SetDataSource(be.source.get());
        c->SetDataField(field);
        layout->addRow(name, c);
        return c;
    }
    void Bind(const QString& profile = "[INIT]\n[END]\n")
    {
        be.Bind(&window, profile);
        ShowActive(window);
    }
    void Leave()
    {
        // The target is a plain line edit with no field, so moving there makes the tested control
        // lose focus without touching the row. Pending events are then run before the test looks
        // at the result.
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // The typed values the engine heard, as "field=value".
    QStringList Heard() const { return heard; }
    void Listen()
    {
        be.engine->OnAfterValidation = nullptr;
        be.engine->OnSetValueTo = nullptr;
    }

    // Declared before the window, so it is destroyed after it: the controls go while their data
    // source and engine still exist.
    Backend be;
    QWidget window;
    QFormLayout* layout = nullptr;
    QLineEdit* other = nullptr;
    QStringList heard;
};

} // namespace

TEST_F(DataControlsTest, EditReportsEachChangeAndWritesOnLeaving)
{
    auto* owner = Add<TCDVDBEdit>("edtOwnerName", "OwnerName");
    Add<TCDVDBEdit>("edtMailName", "MailName");
    Bind("[INIT]\nactCopyFromTo=OwnerName,MailName\n[END]\n");
    Focus(owner);
    QTest::keyClicks(owner, "jo smith");
    EXPECT_EQ(owner->text(), QStringLiteral("JO SMITH")); // upper case
    // The engine saw each typed value at once: the copy is already in the row.
    EXPECT_EQ(be.V("MailName"), QStringLiteral("JO SMITH"));
    // The edit has reported but not yet written: its own field stays empty until the focus leaves.
    EXPECT_EQ(be.V("OwnerName"), QString());
    Leave();
    EXPECT_EQ(be.V("OwnerName"), QStringLiteral("JO SMITH"));
}

// A ZIP field's mask shows the hyphen; the engine hears and the field stores the digits only, as the mask
// keeps no literals.
TEST_F(DataControlsTest, AMaskedEditStoresWhatTheMaskKeeps)
{
    be.F("VIN")->SetEditMask("00000\\-9999;0; ");
    auto* zip = Add<TCDVDBEdit>("edtZip", "VIN");
    Add<TCDVDBEdit>("edtLienName", "LienName");
    Bind("[INIT]\nactCopyFromTo=VIN,LienName\n[END]\n");
    Focus(zip);
    // Typing has to start at the first mask position for the nine digits to fall on both sides of
    // the hyphen.
    zip->home(false);
    QTest::keyClicks(zip, "171011234");
    EXPECT_EQ(zip->displayText(), QStringLiteral("17101-1234"));
    EXPECT_EQ(be.V("LienName"), QStringLiteral("171011234")); // what the engine heard
    Leave();
    EXPECT_EQ(be.V("VIN"), QStringLiteral("171011234"));
    // Posting and rereading the row shows that the mask is put back over the bare digits when the
    // field is loaded.
    be.table->Post();
    be.table->Refresh();
    EXPECT_EQ(zip->displayText(), QStringLiteral("17101-1234"));
}

TEST_F(DataControlsTest, OnExitAndNeverAndASuspendedEngine)
{
    auto* owner = Add<TCDVDBEdit>("edtOwnerName", "OwnerName");
    Add<TCDVDBEdit>("edtMailName", "MailName");
    Bind("[INIT]\nactCopyFromTo=OwnerName,MailName\n[END]\n");
    // With cvtOnExit the engine hears nothing while typing, so MailName stays empty until Leave.
    owner->SetValidateType(cvtOnExit);
    Focus(owner);
    QTest::keyClicks(owner, "A");
    EXPECT_EQ(be.V("MailName"), QString());
    Leave();
    EXPECT_EQ(be.V("MailName"), QStringLiteral("A"));

    // Back to immediate reporting, so only the suspension can explain why MailName keeps its A.
    owner->SetValidateType(cvtImmediate);
    be.engine->SetSuspended(true);
    Focus(owner);
    QTest::keyClicks(owner, "B");
    EXPECT_EQ(be.V("MailName"), QStringLiteral("A"));
    // The engine is running again before the last key, so here only cvtNever can account for the
    // silence.
    be.engine->SetSuspended(false);
    owner->SetValidateType(cvtNever);
    QTest::keyClicks(owner, "C");
    EXPECT_EQ(be.V("MailName"), QStringLiteral("A"));
}

TEST_F(DataControlsTest, StatesShowAsVisibilityEnabledAndColour)
{
    auto* owner = Add<TCDVDBEdit>("edtOwnerName", "OwnerName");
    auto* business = Add<TCDVDBEdit>("edtBusinessName", "BusinessName");
    auto* vin = Add<TCDVDBEdit>("edtVIN", "VIN");
    Bind("[INIT]\nactRequire=OwnerName\nactDisable=BusinessName\nactHidden=VIN\n[END]\n");
    // A required field that is empty gets its own background; one typed character satisfies the
    // rule and brings back the application's normal base colour.
    EXPECT_EQ(owner->palette().color(QPalette::Base), QColor(255, 255, 183));
    EXPECT_FALSE(business->isEnabled());
    EXPECT_FALSE(vin->isVisible());
    Focus(owner);
    QTest::keyClicks(owner, "X");
    EXPECT_EQ(owner->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

TEST_F(DataControlsTest, CheckBoxReportsItsValuesAlsoOnExit)
{
    auto* lien = Add<TCDVDBCheckBox>("chkLienholder", "Lienholder");
    Add<TCDVDBEdit>("edtLienName", "LienName");
    Bind("[INIT]\nactCopyFromTo=Lienholder,LienName\n[END]\n");
    EXPECT_FALSE(lien->isChecked()); // row 1 holds "N"
    Focus(lien);
    QTest::keyClick(lien, Qt::Key_Space);
    EXPECT_EQ(be.V("LienName"), QStringLiteral("Y"));
    // From here the second Space clears the box, but LienName keeps Y until the focus leaves; then
    // both fields hold N.
    lien->SetValidateType(cvtOnExit);
    QTest::keyClick(lien, Qt::Key_Space);
    EXPECT_EQ(be.V("LienName"), QStringLiteral("Y"));
    Leave();
    EXPECT_EQ(be.V("LienName"), QStringLiteral("N"));
    EXPECT_EQ(be.V("Lienholder"), QStringLiteral("N"));
    // Row 2 holds Y, so the box must follow the row and not the last click.
    be.table->Next();
    EXPECT_TRUE(lien->isChecked());
}

TEST_F(DataControlsTest, RadioGroupTakesItsLookupListAndReportsTheValue)
{
    auto* type = Add<TCDVDBRadioGroup>("rgOwnerType", "OwnerType");
    Add<TCDVDBEdit>("edtMailName", "MailName");
    Bind("[INIT]\nactSetQuery=OwnerType,OWNERTYPE\nactCopyFromTo=OwnerType,MailName\n[END]\n");
    // The lookup list supplies both sides: descriptions become the captions and codes the values.
    // This is an ASSERT because the click below needs the second button.
    ASSERT_EQ(type->Items(), (QStringList{"Individual", "Business"}));
    EXPECT_EQ(type->Values(), (QStringList{"I", "B"}));
    EXPECT_EQ(type->Columns(), 2);
    EXPECT_EQ(type->Value(), QStringLiteral("I"));
    // The buttons are named after the group plus their index, so _1 is Business.
    auto* business = type->findChild<QAbstractButton*>("rgOwnerType_1");
    ASSERT_TRUE(business);
    QTest::mouseClick(business, Qt::LeftButton);
    EXPECT_EQ(be.V("OwnerType"), QStringLiteral("B"));
    EXPECT_EQ(be.V("MailName"), QStringLiteral("B"));
    // Index -1 means no button is chosen, and the value is then empty.
    type->SetItemIndex(-1);
    EXPECT_EQ(type->Value(), QString());
}

TEST_F(DataControlsTest, ComboSearchesByPrefixWithZeroAndKeepsNavigationKeys)
{
    auto* trans = Add<TCDVDBComboBox>("cboTransType", "TransType");
    Bind("[INIT]\nactSetQuery=TransType,TRANS\n[END]\n");
    EXPECT_EQ(trans->ComboType(), cbtShowCode);
    EXPECT_EQ(trans->ChosenCode(), QStringLiteral("01"));
    EXPECT_EQ(trans->currentText(), QStringLiteral("01")); // the edit part shows the code
    Focus(trans);
    // The search runs over codes from their first character: 1 skips 01 and finds 10.
    QTest::keyClick(trans, Qt::Key_1);
    EXPECT_EQ(trans->ChosenCode(), QStringLiteral("10"));
    // Unlike an edit, the combo writes its field on the key press, with no Leave needed.
    EXPECT_EQ(be.V("TransType"), QStringLiteral("10"));
    QTest::keyClick(trans, Qt::Key_Z); // no match: the choice stays
    EXPECT_EQ(trans->ChosenCode(), QStringLiteral("10"));
    QTest::keyClick(trans, Qt::Key_Escape);
    // A lone 0 fits both 01 and 02, so the second digit has to extend the search and not start a
    // new one.
    QTest::keyClicks(trans, "02");
    EXPECT_EQ(trans->ChosenCode(), QStringLiteral("02"));
    EXPECT_EQ(be.V("TransType"), QStringLiteral("02"));
    // The list order is 01, 02, 10, so one step down from 02 gives 10.
    QTest::keyClick(trans, Qt::Key_Down); // arrows reach the combo
    EXPECT_EQ(trans->ChosenCode(), QStringLiteral("10"));
    // Backspace drops the whole choice, not one character, and empties the field too.
    QTest::keyClick(trans, Qt::Key_Backspace);
    EXPECT_EQ(trans->currentIndex(), -1);
    EXPECT_EQ(be.V("TransType"), QString());
}

TEST_F(DataControlsTest, ComboWritesTheDescriptionIntoDescField)
{
    auto* plate = Add<TCDVDBComboBox>("cboPlateType", "PlateType");
    plate->SetDescField("PlateTagCodeDesc");
    Bind("[INIT]\nactSetQuery=PlateType,PLATES_PASS\n[END]\n");
    EXPECT_EQ(plate->ComboType(), cbtDescCode);
    Focus(plate);
    // This type searches the descriptions: V finds VANITY, whereas both codes begin with P and
    // would not match.
    QTest::keyClick(plate, Qt::Key_V);
    EXPECT_EQ(plate->ChosenCode(), QStringLiteral("PV"));
    EXPECT_EQ(plate->currentText(), QStringLiteral("VANITY"));
    EXPECT_EQ(be.V("PlateTagCodeDesc"), QStringLiteral("VANITY"));
    // Clearing the choice must empty the description field along with the code, or the row would
    // keep a description without a code.
    QTest::keyClick(plate, Qt::Key_Delete);
    EXPECT_EQ(be.V("PlateTagCodeDesc"), QString());
    EXPECT_EQ(be.V("PlateType"), QString());
}

TEST_F(DataControlsTest, DateEditNormalisesSeparatorsAndReportsOnlyValidDates)
{
    auto* date = Add<TCDVDBDateEdit>("dtPurchase", "PurchaseDate");
    auto* mail = Add<TCDVDBEdit>("edtMailName", "MailName");
    Bind("[INIT]\nactCopyFromTo=PurchaseDate,MailName\n[END]\n");
    Q_UNUSED(mail)
    Focus(date);
    date->home(false);
    QTest::keyClicks(date, "12-31-2024");
    // Typed hyphens end up as the slashes of the date format, and the engine hears the date in
    // that same form.
    EXPECT_EQ(date->displayText(), QStringLiteral("12/31/2024"));
    EXPECT_EQ(be.V("MailName"), QStringLiteral("12/31/2024"));
    Leave();
    EXPECT_EQ(be.F("PurchaseDate")->AsDate(), QDate(2024, 12, 31));

    Focus(date);
    // The old date is selected so that the new digits replace it from the first position.
    date->selectAll();
    QTest::keyClicks(date, "02302024"); // no such day: reported as empty, never written
    EXPECT_EQ(be.V("MailName"), QString());
    // On leaving, the impossible date is dropped and the edit shows the stored date again.
    Leave();
    EXPECT_EQ(be.F("PurchaseDate")->AsDate(), QDate(2024, 12, 31));
    EXPECT_EQ(date->displayText(), QStringLiteral("12/31/2024"));
}

TEST_F(DataControlsTest, LabelsTakeTheirBuddysFieldAndTheLabelAction)
{
    auto* owner = Add<TCDVDBEdit>("edtOwnerName", "OwnerName");
    auto* label = new TCDVLabel("&Owner name", &window);
    label->setObjectName("lblOwnerName");
    label->setBuddy(owner);
    auto* loose = new TCDVLabel("Loose", &window);
    loose->setObjectName("lblLoose");
    // This buddy is a plain line edit without a data field, so the label's field name stays empty.
    loose->setBuddy(other);
    layout->addRow(label);
    layout->addRow(loose);
    // Set before Bind, so that the label already has its bold, coloured look when the required
    // field is first judged.
    be.scheme.LabelAction = claBoldColor;
    Bind("[INIT]\nactRequire=OwnerName\n[END]\n");
    EXPECT_EQ(label->CDVFieldName(), QStringLiteral("OwnerName"));
    EXPECT_EQ(loose->CDVFieldName(), QString());
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    QStringList messages;
    be.engine->AreFieldsValid("OwnerName", &messages);
    // The message takes its wording from the label's caption, without the ampersand that marks the
    // shortcut key.
    EXPECT_EQ(messages, QStringList{"Owner name is invalid"});
    Focus(owner);
    QTest::keyClicks(owner, "X");
    EXPECT_FALSE(label->font().bold());
}

TEST_F(DataControlsTest, ComboEditButtonFollowsTheEngine)
{
    auto* vin = Add<TCDVDBComboEdit>("ceVIN", "VIN");
    Bind("[INIT]\nactSetControl=ceVIN,showbutton,FALSE\n[END]\n");
    EXPECT_FALSE(vin->ShowButton());
    // The profile hid the button; the setter can show it again afterwards.
    vin->SetJVDBShowButton(true);
    EXPECT_TRUE(vin->ShowButton());
}
