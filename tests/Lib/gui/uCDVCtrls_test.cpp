/*
 * Checks the combo and edit that have no data field of their own, using real key events on a shown
 * window. Most tests need only the fixture's two controls; one also sets up a Backend to see what
 * an engine does to them. The combo holds codes and descriptions as parallel lists, and its value
 * is the code whichever of the two is displayed.
 */
#include "ControlsFixture.h"
#include "Lib/gui/uCDVCtrls.h"

#include <QVBoxLayout>

using namespace ctltest;

namespace
{

class PlainControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window is the parent of both controls and deletes them, so the raw pointers are
        // never freed here.
        auto* layout = new QVBoxLayout(&window);
        combo = new TCDVComboBox(&window);
        combo->setObjectName("cboColor");
        combo->SetItems({"BL", "BR", "GR"});
        combo->SetDescList({"BLUE", "BROWN", "GREEN"});
        edit = new TCDVEdit(&window);
        edit->setObjectName("edtFilter");
        layout->addWidget(combo);
        layout->addWidget(edit);
        ShowActive(window);
    }
    QWidget window;
    TCDVComboBox* combo = nullptr;
    TCDVEdit* edit = nullptr;
};

} // namespace

TEST_F(PlainControlsTest, ValuesByCode)
{
    EXPECT_EQ(combo->GetValue(), QString());
    combo->SetValue("GR");
    EXPECT_EQ(combo->GetValue(), QStringLiteral("GR"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("GREEN"));
    // A code that is not among the items clears the choice; it does not keep GREEN.
    combo->SetValue("XX");
    EXPECT_EQ(combo->GetValue(), QString());
}

// B fits both BLUE and BROWN, so repeated presses go BL, BR and round to BL again. X begins no
// description and changes nothing, while Backspace clears the choice.
TEST_F(PlainControlsTest, LettersStepThroughTheDescriptions)
{
    Focus(combo);
    QTest::keyClick(combo, Qt::Key_B);
    EXPECT_EQ(combo->GetValue(), QStringLiteral("BL"));
    QTest::keyClick(combo, Qt::Key_B);
    EXPECT_EQ(combo->GetValue(), QStringLiteral("BR"));
    QTest::keyClick(combo, Qt::Key_B);
    EXPECT_EQ(combo->GetValue(), QStringLiteral("BL"));
    QTest::keyClick(combo, Qt::Key_X);
    EXPECT_EQ(combo->GetValue(), QStringLiteral("BL"));
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->GetValue(), QString());
}

TEST_F(PlainControlsTest, ShowCodeLeavesTypingToTheComboAndDrawsTwoColumns)
{
    combo->SetComboType(cbtShowCode);
    EXPECT_TRUE(combo->TwoColumns());
    Focus(combo);
    QTest::keyClicks(combo, "GR");
    EXPECT_EQ(combo->GetValue(), QStringLiteral("GR")); // the platform's search over the codes shown
    combo->SetComboType(cbtDescCode);
    EXPECT_FALSE(combo->TwoColumns()); // the plain combo draws descriptions only here
    combo->showPopup();
    EXPECT_EQ(combo->DroppedWidth(), combo->CharWidth() * 2 + 4); // the code length
    combo->hidePopup();
}

TEST_F(PlainControlsTest, AnEngineHidesDisablesAndHintsButNeverCaptions)
{
    // As a local, the backend and its engine end before the fixture's window and controls do.
    Backend be;
    be.Bind(&window, "[Hints]\nedtFilter=Owner filter\n[END]\n[Caps]\nedtFilter=Never\n[END]\n", QString());
    be.engine->SetHintSet("Hints");
    be.engine->SetCaptionSet("Caps");
    // The hint and caption sets are named after Bind has already handed over the window, so the
    // root is taken away and given again to make the engine take up the controls with both sets
    // known.
    be.engine->SetRootContainer(nullptr);
    edit->setText("keep");
    be.engine->SetRootContainer(&window);
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Owner filter"));
    EXPECT_EQ(edit->text(), QStringLiteral("KEEP")); // the caption set never reached it
    ASSERT_NE(be.engine->NonDataControl("edtFilter"), nullptr);
    edit->CDVInvalidate(ccsDisabled, CDVColor::system(CDVColor::BtnFace));
    EXPECT_FALSE(edit->isEnabled());
    edit->CDVInvalidate(ccsHidden, CDVColor());
    EXPECT_FALSE(edit->isVisible());
    QTest::keyClicks(edit, "x");
}

TEST_F(PlainControlsTest, EditIsUpperCase)
{
    Focus(edit);
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(edit->text(), QStringLiteral("ABC"));
}
