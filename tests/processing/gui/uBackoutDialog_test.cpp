// The back-out form offscreen: OK only once both choices are made, and the choices it hands back.
#include "processing/gui/uBackoutDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

TEST(BackoutDialog, OkNeedsBothChoices)
{
    // (inventory item, reason item) clicked in order; -1 leaves the group alone.
    const std::tuple<int, int, bool, const char*, int> cases[] = {
        {-1, -1, false, "N/A", biNone},
        {1, -1, false, "N/A", 1},
        {-1, 2, false, "Registration requires manual processing", biNone},
        {0, 1, true, "Buyer returned vehicle", 0},
        {1, 0, true, "Buyer unable to obtain financing", 1},
    };
    for (const auto& [inventory, reason, ok, text, disposition] : cases) {
        TBackoutDialog d;
        EXPECT_FALSE(d.btnOK->isEnabled());
        if (inventory >= 0)
            d.rgInventory->button(inventory)->click();
        if (reason >= 0)
            d.rgReason->button(reason)->click();
        EXPECT_EQ(d.btnOK->isEnabled(), ok) << inventory << reason;
        EXPECT_EQ(d.GetRegReasonCode(), QLatin1String(text));
        EXPECT_EQ(static_cast<int>(d.GetInventoryDisposition()), disposition);
    }
}

} // namespace
