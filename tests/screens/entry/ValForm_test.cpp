// The validation form's keys offscreen: Enter moves on like Tab except on a button, Tab goes to its set
// target, the validation jump stops at the next empty validated field; each state wears its colour.
#include "platform/ui/DialogService.h"
#include "screens/entry/ValForm.h"
#include "support/GuiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// Builds one form with four line edits and a button, the edits registered as the validated fields
// of a single group. The tests send it real key events and read back the focus and the style
// sheets; dialogs nobody answers are collected in shown.
class TValFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&form);
        // The edits join the form in this order, which is also the tab order, so edits[0] to
        // edits[3] and then the button is the path the keys walk.
        for (const char* name : {"edtA", "edtB", "edtC", "edtD"}) {
            auto* e = new QLineEdit;
            e->setObjectName(QString::fromLatin1(name));
            layout->addWidget(e);
            edits << e;
        }
        button = new QPushButton(QStringLiteral("Save"));
        // A QPushButton clicks itself on Enter only while it is auto-default or default; with that
        // off, the Enter test looks at the focus alone.
        button->setAutoDefault(false);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++pressed; });
        group = &form.AddGroup();
        for (QLineEdit* e : edits)
            form.AddValidated(*group, e);
        TDialogService::Instance().Reset();
        TDialogService::Instance().SetUnansweredHandler([this](const QString& d) { shown << d; });
    }
    // The handler captures this fixture and the service outlives it, so the handler is taken out
    // before the fixture is destroyed.
    void TearDown() override { TDialogService::Instance().SetUnansweredHandler({}); }
    // Qt reports a focus widget only while a window of the program is active, hence ShowActive
    // before the key tests.
    QWidget* focused() const { return QApplication::focusWidget(); }

    TValForm form;
    QList<QLineEdit*> edits;
    QPushButton* button = nullptr;
    TValGroup* group = nullptr;
    int pressed = 0;
    QStringList shown;
};

TEST_F(TValFormTest, EnterMovesOnExceptOnAButton)
{
    guitest::ShowActive(form);
    guitest::Focus(edits[0]);
    QTest::keyClick(edits[0], Qt::Key_Return);
    EXPECT_EQ(focused(), edits[1]);
    guitest::Focus(button);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(focused(), button) << "a button keeps its Enter";
}

TEST_F(TValFormTest, TabGoesToItsTargetAndTheJumpStopsAtAnEmptyField)
{
    guitest::ShowActive(form);
    // An ordinary Tab from edits[0] would reach edits[1], so landing on edits[3] proves the target
    // was used.
    form.OnTabGoto = edits[3];
    guitest::Focus(edits[0]);
    QTest::keyClick(edits[0], Qt::Key_Tab);
    EXPECT_EQ(focused(), edits[3]);
    // With the target cleared only the jump decides: edits[1] and edits[2] get text, so edits[3]
    // is the first empty field after edits[0].
    form.OnTabGoto = nullptr;
    form.ValidationJump = true;
    edits[1]->setText(QStringLiteral("X"));
    edits[2]->setText(QStringLiteral("Y"));
    guitest::Focus(edits[0]);
    QTest::keyClick(edits[0], Qt::Key_Tab);
    EXPECT_EQ(focused(), edits[3]) << "the filled fields are passed";
}

TEST_F(TValFormTest, ColoursFollowTheStateAndAnUnknownStateIsNotShown)
{
    guitest::ShowActive(form);
    edits[0]->setText(QStringLiteral("X"));
    // Both edits[1] and edits[2] are empty; being disabled must win over being invalid.
    edits[2]->setEnabled(false);
    form.MasterGroup().InitValidation();
    EXPECT_TRUE(edits[0]->styleSheet().contains(form.ColorValid.name()));
    EXPECT_TRUE(edits[1]->styleSheet().contains(form.ColorInvalid.name()));
    EXPECT_TRUE(edits[2]->styleSheet().contains(form.ColorDisabled.name()));
    const QString before = edits[3]->styleSheet();
    // 7 is a state without a colour: the style sheet must stay as it was and no dialog may appear.
    form.ColorValControl(7, edits[3]);
    EXPECT_EQ(edits[3]->styleSheet(), before);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
}

} // namespace
