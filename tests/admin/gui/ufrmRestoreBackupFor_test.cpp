/*
 * Drives the progress form through a restore and a backup, from Begin over Member and Written to
 * End, reading its panels and meters after the steps.
 */
#include "admin/gui/ufrmRestoreBackupFor.h"

#include <gtest/gtest.h>

TEST(RestoreBackupForm, ShowsTheCompanyTheMemberInHandAndHowFarTheWorkCame)
{
    TfrmRestoreBackup form(QStringLiteral("Keystone Auto"));
    form.Begin(false, QStringLiteral("/data/DATA/Company 2"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Restore Progress Status"));
    EXPECT_EQ(form.PanelText("CompanyNamePanel"), QStringLiteral("Keystone Auto"));
    form.Member(QStringLiteral("DATA/Tables.sqlite"), 2, 4);
    EXPECT_EQ(form.PanelText("NamePanel"), QStringLiteral("DATA/Tables.sqlite"));
    EXPECT_EQ(form.PanelText("NumberPanel"), QStringLiteral("2 of 4"));
    // Member 2 of 4 is half of a restore, which has no second phase.
    EXPECT_EQ(form.MeterValue("TotalMeter"), 50);
    form.End();
    EXPECT_FALSE(form.isVisible());

    // A backup: the members are gathered (first half), then compressed while the archive closes (second half).
    form.Begin(true, {});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Backup Progress Status"));
    form.Member(QStringLiteral("a"), 4, 4);
    // All 4 members are gathered, yet a backup is only half done.
    EXPECT_EQ(form.MeterValue("TotalMeter"), 50);
    form.Written(0.5);
    EXPECT_EQ(form.MeterValue("Meter"), 50);
    // The gathering gives 50, and half of the remaining 50 adds 25.
    EXPECT_EQ(form.MeterValue("TotalMeter"), 75);
    form.End();
}
