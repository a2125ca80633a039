// The deal-type dialog: each deal type the dialog offers checks its own choice and reads back unchanged, so
// confirming the dialog never changes a deal's type by itself.
#include "screens/lists/udlgDealType.h"

#include <QRadioButton>
#include <gtest/gtest.h>

TEST(DealTypeDialog, EachTypeChecksItsChoiceAndReadsBack)
{
    TdlgDealType dialog(false, true);
    const struct {
        TDealType written;
        QRadioButton* checked;
        TDealType read;
    } cases[] = {
        {ttTitleRegOneStep, dialog.rbTitleRegOne, ttTitleRegOneStep},
        {ttTitleRegTwoStep, dialog.rbTitleRegTwo, ttTitleRegTwoStep},
        {ttTitleOnly, dialog.rbTitleOnly, ttTitleOnly},
        {ttInTransit, dialog.rbInTransit, ttInTransit},
        // types the dialog does not offer
        {ttTitleReg, dialog.rbTitleRegOne, ttTitleRegOneStep},
        {ttRegi, dialog.rbTitleRegOne, ttTitleRegOneStep},
    };
    for (const auto& c : cases) {
        dialog.SetDealType(c.written);
        EXPECT_TRUE(c.checked->isChecked()) << int(c.written);
        EXPECT_EQ(dialog.DealType(), c.read) << int(c.written);
    }
}

TEST(DealTypeDialog, NothingCheckedReadsAsOneStep)
{
    TdlgDealType dialog(false, true);
    dialog.rbTitleRegOne->setAutoExclusive(false);
    dialog.rbTitleRegOne->setChecked(false);
    EXPECT_EQ(dialog.DealType(), ttTitleRegOneStep);
}

TEST(DealTypeDialog, StationAndSettingDecideTheChoicesOffered)
{
    TdlgDealType fni(true, true);
    EXPECT_FALSE(fni.rbTitleRegOne->isEnabled());
    EXPECT_FALSE(fni.rbTitleOnly->isEnabled());
    EXPECT_FALSE(fni.rbTitleRegTwo->isEnabled());
    EXPECT_TRUE(fni.rbInTransit->isEnabled());
    TdlgDealType single(false, false);
    EXPECT_TRUE(single.rbTitleRegOne->isEnabled());
    EXPECT_FALSE(single.rbInTransit->isEnabled());
    EXPECT_EQ(single.windowTitle(), QStringLiteral("Choose Transaction Type"));
}
