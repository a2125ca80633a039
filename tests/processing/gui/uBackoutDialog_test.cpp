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
    // Item 0 is "Set inventory to Available", item 1 "Return to PennDOT"; a pending deal sends BACK or BACR.
    const std::tuple<int, int, bool, const char*, TBackoutInventory, const char*> cases[] = {
        {-1, -1, false, "N/A", biNone, "BACK"},
        {1, -1, false, "N/A", biRetain, "BACR"},
        {-1, 2, false, "Registration requires manual processing", biNone, "BACK"},
        {0, 1, true, "Buyer returned vehicle", biReturn, "BACK"},
        {1, 0, true, "Buyer unable to obtain financing", biRetain, "BACR"},
    };
    for (const auto& [inventory, reason, ok, text, disposition, recordType] : cases) {
        TBackoutDialog d;
        EXPECT_FALSE(d.btnOK->isEnabled());
        if (inventory >= 0)
            d.rgInventory->button(inventory)->click();
        if (reason >= 0)
            d.rgReason->button(reason)->click();
        EXPECT_EQ(d.btnOK->isEnabled(), ok) << inventory << reason;
        EXPECT_EQ(d.GetRegReasonCode(), QLatin1String(text));
        if (inventory >= 0) {
            EXPECT_EQ(d.rgInventory->button(inventory)->text(),
                      inventory == 0 ? QStringLiteral("Set inventory to Available") : QStringLiteral("Return to PennDOT"));
        }
        EXPECT_EQ(d.GetInventoryDisposition(), disposition) << inventory;
        EXPECT_EQ(BackoutRecordType(false, d.GetInventoryDisposition()), QLatin1String(recordType)) << inventory;
    }
}

} // namespace
