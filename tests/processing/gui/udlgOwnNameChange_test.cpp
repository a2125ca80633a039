// The name-change question: the names it shows and which names the clerk's answer keeps.
#include "processing/gui/udlgOwnNameChange.h"
#include "support/DialogServiceFixture.h"

#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace
{

using NameChangeTest = kyxtest::DialogServiceFixture;

TEST_F(NameChangeTest, ClerkKeepsTheEnteredOrTheStatesNames)
{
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
                dialog.rdbPennDOT->setChecked(c.pickState);
                return c.answer;
            },
            QStringLiteral("dlgNameChange"));
        bool takeState = !c.pickState;
        EXPECT_EQ(RunNameChange(names, takeState), c.answer) << c.name;
        EXPECT_EQ(takeState, c.pickState) << c.name;
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Name Change Confirmation"), QStringLiteral("JOHN PUBLIC"),
                                      QStringLiteral("JANE PUBLIC"), QStringLiteral("JOHN Q DOE")}))
            << c.name;
    }
    EXPECT_TRUE(unanswered.isEmpty());
}

} // namespace
