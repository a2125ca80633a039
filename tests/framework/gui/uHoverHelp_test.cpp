/*
 * Checks the hover balloon in two layers: plain functions that place it and compose its texts, and
 * a real form whose tool bar buttons set it off. The form tests send enter and leave events
 * straight to a button, then drive the balloon's two timers through kyxtest::Tick instead of
 * waiting out the seconds. The balloon is one shared object reached through HoverHelp(), and its
 * setting and help text come from static sources, so the fixture installs those before a test and
 * clears them afterwards.
 */
#include "support/GuiTestSupport.h"
#include "support/TestClock.h"
#include "framework/gui/cXOQToolBtn.h"
#include "framework/gui/uCustomKyxForm.h"
#include "framework/gui/uHoverHelp.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

TEST(HoverHelpText, PositionBesideTheControl)
{
    // Window client at (100, 100) on screen, 800 x 600; balloon 235 x 135; control 30 x 20.
    const QPoint origin(100, 100);
    const QSize window(800, 600), balloon(235, 135), control(30, 20);
    // The control is given in screen coordinates, the expected result relative to the window's
    // client corner. For (850, 110) the control starts at 750, and 750 + 235 passes 800, so x is
    // 750 + 30 - 235 = 545. For (110, 545) the space below starts at 445 + 20 = 465, and 465 + 135
    // is exactly 600; that counts as no room, so y is 445 - 135 = 310.
    struct Case {
        QPoint control;
        QPoint expected;
    } cases[] = {
        {{110, 110}, {10, 30}},                            // room right and below
        {{850, 110}, {545, 30}},                           // near the right edge: right edges line up
        {{110, 600}, {10, 365}},                           // near the bottom: above
        {{850, 600}, {545, 365}}, {{110, 545}, {10, 310}}, // exactly no room below on the left side
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoverPosition(c.control, control, origin, window, balloon), c.expected)
            << c.control.x() << "," << c.control.y();
}

TEST(HoverHelpText, CaptionShortcutImageAndHelpText)
{
    // The long text has to exceed kHoverHelpMaxChars, or the size check below would not show that
    // it is cut.
    const auto help = [](int tag) { return tag == 7 ? QString(1500, u'x') : QString(); };
    THoverSource action;
    action.HasAction = true;
    action.Caption = "Save";
    action.Shortcut = "Ctrl+S";
    action.Hint = "Saves the deal";
    action.ImageIndex = 3;
    action.Tag = 7;
    // The 9 stands for the image in use so far; the action's own index 3 must win over it.
    THoverTexts t = ComposeHoverTexts(action, 9, help);
    EXPECT_EQ(t.Caption, QStringLiteral("Save (Ctrl+S)"));
    EXPECT_EQ(t.Hint, QStringLiteral("Saves the deal"));
    EXPECT_EQ(t.ImageIndex, 3);
    EXPECT_EQ(t.Help.size(), kHoverHelpMaxChars);

    THoverSource plain; // a control without caption, shortcut or image properties
    plain.Hint = "hint";
    t = ComposeHoverTexts(plain, 9, help);
    EXPECT_EQ(t.Caption, QString());
    EXPECT_EQ(t.ImageIndex, 9); // the previous image stays
    EXPECT_EQ(t.Help, QString());
}

class HoverFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source captures this fixture and is asked anew on later events, so a test can flip
        // enabled halfway through. TearDown has to replace it before the fixture is gone.
        THoverHelp::SetEnabledSource([this] { return enabled; });
        THoverHelp::SetHelpTextSource([](int tag) { return QStringLiteral("help %1").arg(tag); });
        form.setObjectName("frmTest");
        form.resize(600, 400);
        bar = new TXOQToolBar(&form);
        bar->setObjectName("tbMain");
        // The ampersand marks the mnemonic and must not reach the balloon, where the caption is
        // expected to begin with "Save".
        save = new QAction("&Save", &form);
        save->setObjectName("actSave");
        save->setShortcut(QKeySequence("Ctrl+S"));
        // The tag travels as a dynamic property; the help source above turns it into "help 42".
        save->setProperty("Tag", 42);
        save->setToolTip("Saves it");
        bar->addAction(save);
        other = new QAction("Print", &form);
        other->setObjectName("actPrint");
        bar->addAction(other);
        outside = new QLabel("outside", &form);
        outside->move(10, 100);
        // The bar and its actions are in place before this call, and the wiring test later looks
        // for the mark on the buttons they got.
        form.AfterConstruction();
        guitest::ShowActive(form);
    }
    void TearDown() override
    {
        // The balloon outlives the test and may have this form as its parent, so it is switched
        // off while the form still exists.
        HoverHelp().SwitchHover(nullptr, nullptr, false);
        THoverHelp::SetEnabledSource({});
        THoverHelp::SetHelpTextSource({});
    }
    QWidget* ButtonOf(QAction* a) { return bar->widgetForAction(a); }
    // The balloon's timers: the rest before it shows, and how long it stays.
    static QTimer& ShowTimer() { return *HoverHelp().findChild<QTimer*>(QStringLiteral("tmrHoverEnter")); }
    static QTimer& HideTimer() { return *HoverHelp().findChild<QTimer*>(QStringLiteral("tmrHover")); }
    void Enter(QWidget* w)
    {
        // sendEvent delivers the event before it returns, so a test can check the effect on its
        // next line without a real mouse or an event loop.
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    }
    void Leave(QWidget* w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }

    bool enabled = true;
    TCustomKyxForm form;
    // The bar, the actions and the label have the form as their Qt parent and are deleted with it.
    TXOQToolBar* bar = nullptr;
    QAction* save = nullptr;
    QAction* other = nullptr;
    QLabel* outside = nullptr;
};

TEST_F(HoverFormTest, ABalloonShowsAfterASecondWithTheActionsTexts)
{
    Enter(ButtonOf(save));
    EXPECT_FALSE(HoverHelp().isVisible());
    EXPECT_EQ(ShowTimer().interval(), 1000);
    ASSERT_TRUE(kyxtest::Tick(ShowTimer()));
    EXPECT_TRUE(HoverHelp().isVisible());
    EXPECT_EQ(HoverHelp().parentWidget(), &form);
    // The shortcut is expected in the platform's own notation, which differs between systems, so
    // the text is built here rather than written out.
    EXPECT_EQ(HoverHelp().CaptionText(),
              QStringLiteral("Save (%1)").arg(QKeySequence("Ctrl+S").toString(QKeySequence::NativeText)));
    EXPECT_EQ(HoverHelp().HintText(), QStringLiteral("Saves it"));
    EXPECT_EQ(HoverHelp().HelpText(), QStringLiteral("help 42"));
    EXPECT_FALSE(kyxtest::Tick(ShowTimer())); // shown once, not again every second
    Leave(ButtonOf(save));
    EXPECT_FALSE(HoverHelp().isVisible());
}

TEST_F(HoverFormTest, TheBalloonHidesFiveSecondsAfterTheMouseCameToRest)
{
    Enter(ButtonOf(save));
    EXPECT_EQ(HideTimer().interval(), 5000);
    ASSERT_TRUE(kyxtest::Tick(ShowTimer()));
    ASSERT_TRUE(HoverHelp().isVisible());
    ASSERT_TRUE(kyxtest::Tick(HideTimer()));
    EXPECT_FALSE(HoverHelp().isVisible());
    // Both timers must be at rest now, or the balloon could come back over a mouse that has not
    // moved.
    EXPECT_FALSE(ShowTimer().isActive());
    EXPECT_FALSE(HideTimer().isActive());
}

TEST_F(HoverFormTest, TextsAreRebuiltOnlyForAnotherControl)
{
    Enter(ButtonOf(save));
    const QString key = HoverHelp().Key();
    Leave(ButtonOf(save));
    Enter(ButtonOf(other));
    // Key and caption are read with no timer fired: the texts are composed on entering the button,
    // not when the balloon shows. "Print" has no shortcut, so no brackets follow it.
    EXPECT_NE(HoverHelp().Key(), key);
    EXPECT_EQ(HoverHelp().CaptionText(), QStringLiteral("Print"));
    Leave(ButtonOf(other));
}

TEST_F(HoverFormTest, DisabledControlsAndTheSettingOffShowNothing)
{
    // Nothing is pending that could show the balloon later.
    save->setEnabled(false);
    Enter(ButtonOf(save));
    EXPECT_FALSE(kyxtest::Tick(ShowTimer()));
    EXPECT_FALSE(HoverHelp().isVisible());
    // Enabled again, so that in the second half the setting alone can keep the balloon away.
    save->setEnabled(true);

    enabled = false;
    Enter(ButtonOf(save));
    EXPECT_FALSE(kyxtest::Tick(ShowTimer()));
    EXPECT_FALSE(HoverHelp().isVisible());
    // The platform's own hint stays on while the setting is off, and is replaced while it is on.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), ButtonOf(save)->mapToGlobal(QPoint(2, 2)));
    // In Qt an event filter that returns true stops the event: false lets the button go on to its
    // own tool tip, true suppresses it.
    EXPECT_FALSE(form.KyxCore().eventFilter(ButtonOf(save), &tip));
    enabled = true;
    EXPECT_TRUE(form.KyxCore().eventFilter(ButtonOf(save), &tip));
}

TEST_F(HoverFormTest, ControlsOutsideToolBarsAreNotWired)
{
    EXPECT_TRUE(ButtonOf(save)->property("kyxHoverWired").toBool());
    // The label carries no such property at all; an unset property reads as false.
    EXPECT_FALSE(outside->property("kyxHoverWired").toBool());
}
