// The multi-selection dialog: moving entries between the two sides, and what accept and cancel hand back.
#include "Lib/gui/DDVMultiValueDialog.h"
#include "platform/ui/DialogService.h"

#include <QLabel>

#include <gtest/gtest.h>

// With true, a move takes the whole side and appends it. Alpha and Charlie land behind Bravo, and
// moving everything back keeps Bravo, Alpha, Charlie instead of restoring the first arrangement.
TEST(DDVMultiValueDialog, MovesKeepTheOrderTheyWereMadeIn)
{
    TdlgMultiValue dialog("Select Letter(s)", {"Alpha", "Charlie"}, {"Bravo"});
    EXPECT_EQ(dialog.windowTitle(), "Select Letter(s)");
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"&Choose From", "&Selected"}));
    dialog.MoveToSelected(true);
    EXPECT_EQ(dialog.Selected(), (QStringList{"Bravo", "Alpha", "Charlie"}));
    EXPECT_TRUE(dialog.ChooseFrom().isEmpty());
    dialog.MoveToChooseFrom(true);
    EXPECT_EQ(dialog.ChooseFrom(), (QStringList{"Bravo", "Alpha", "Charlie"}));
}

TEST(DDVMultiValueDialog, AcceptHandsBackTheSidesCancelLeavesThem)
{
    TDialogService& service = TDialogService::Instance();
    service.Reset();
    // The queued handlers play the user and are used in order: the first run moves Alpha across
    // and accepts, the second cancels.
    service.QueueDialog(
        [](QDialog& d) {
            static_cast<TdlgMultiValue&>(d).MoveToSelected(true);
            return mrOk;
        },
        "dlgMultiValue");
    service.QueueDialog([](QDialog&) { return mrCancel; }, "dlgMultiValue");
    QStringList from{"Alpha"}, selected{"Bravo"};
    ASSERT_TRUE(RunMultiValueDialog("t", from, selected));
    EXPECT_EQ(selected, (QStringList{"Bravo", "Alpha"}));
    EXPECT_TRUE(from.isEmpty());
    // The lists carry over from the accepted run, so a cancel must leave Bravo, Alpha as they are.
    EXPECT_FALSE(RunMultiValueDialog("t", from, selected));
    EXPECT_EQ(selected, (QStringList{"Bravo", "Alpha"}));
    // The service is shared by the process, so nothing queued here may reach a later test.
    service.Reset();
}
