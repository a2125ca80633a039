// The name-change question: the names it shows and which names the clerk's answer keeps.
#include "processing/gui/udlgOwnNameChange.h"
#include "support/DialogServiceFixture.h"
#include "support/WidgetOutline.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace
{

using NameChangeTest = kyxtest::DialogServiceFixture;

// The callback reads the labels, picks a side and gives the answer; RunNameChange then reports the
// answer as its result and the chosen side through takeState.
TEST_F(NameChangeTest, ClerkKeepsTheEnteredOrTheStatesNames)
{
    // The entered pair comes first, then the state's pair. The second state name is empty here, as
    // for a record with a single owner.
    const TNameChoice names{QStringLiteral("JOHN PUBLIC"), QStringLiteral("JANE PUBLIC"), QStringLiteral("JOHN Q DOE"),
                            QString()};
    const struct {
        const char* name;
        bool pickState;
        int answer;
    } cases[] = {{"entered", false, mrOk}, {"state's", true, mrOk}, {"cancelled", false, mrCancel}};
    for (const auto& c : cases) {
        QStringList shown;
        svc.QueueDialog(
            [&](QDialog& d) {
                auto& dialog = dynamic_cast<TdlgNameChange&>(d);
                shown << dialog.windowTitle() << dialog.lblEntered1->text() << dialog.lblEntered2->text()
                      << dialog.lblPennDOT1->text();
                EXPECT_TRUE(dialog.rdbEntered->isChecked()) << "the entered names are proposed";
                // For the rows that keep the entered names this sets an unchecked button to
                // unchecked, so the proposed choice stands.
                dialog.rdbPennDOT->setChecked(c.pickState);
                return c.answer;
            },
            QStringLiteral("dlgNameChange"));
        // The flag starts as the opposite of what is expected, so it matches only if RunNameChange
        // writes it. This holds for the cancelled row too: it starts true and must come back
        // false.
        bool takeState = !c.pickState;
        EXPECT_EQ(RunNameChange(names, takeState), c.answer) << c.name;
        EXPECT_EQ(takeState, c.pickState) << c.name;
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Name Change Confirmation"), QStringLiteral("JOHN PUBLIC"),
                                      QStringLiteral("JANE PUBLIC"), QStringLiteral("JOHN Q DOE")}))
            << c.name;
    }
    EXPECT_TRUE(unanswered.isEmpty());
}

// Compares the dialog with a text outline, one line per control, so a changed caption, hint, check
// state or position shows up as a differing line. The two string pieces of lblConfirmation join
// into one line.
TEST(NameChangeDialog, KeepsItsControlsCaptionsAndTabOrder)
{
    TdlgNameChange dialog;
    dialog.AddNames({QStringLiteral("JOHN PUBLIC"), QStringLiteral("JANE PUBLIC"), QStringLiteral("JOHN Q DOE"),
                     QStringLiteral("JANE Q DOE")});
    EXPECT_EQ(guitest::Outline(dialog), guitest::Lines({
        "QLabel lblConfirmation 'Name entered does not match PennDOT record. If the name entered is incorrect "
        "please cancel and correct name on owner screen. Otherwise click OK to continue.'",
        "QGroupBox grbSelection ' Selection '",
        "QRadioButton rdbEntered 'Entered  [ Owner 1/Owner 2 ]' [on]",
        "QRadioButton rdbPennDOT 'PennDOT Plate Inquiry [ Owner 1/Owner 2 ]' [off]",
        "QFrame bvlEntered",
        "QLabel lblEntered1 'JOHN PUBLIC'",
        "QLabel lblEntered2 'JANE PUBLIC'",
        "QFrame bvlPennDOT",
        "QLabel lblPennDOT1 'JOHN Q DOE'",
        "QLabel lblPennDOT2 'JANE Q DOE'",
        "QPushButton btnContinue '&OK' tip 'Confirm inventory selection'",
        "QPushButton btnCancel '&Cancel' tip 'Cancel'",
    }));
    // The outline does not tell the default button, so it is checked apart: Enter is meant to
    // press OK.
    EXPECT_TRUE(dialog.btnContinue->isDefault());
}

} // namespace
