// The exception dialog's own behaviour: its sizing with and without details, its buttons and border.
#include "framework/gui/ExceptionDlg.h"
#include "support/GuiTestSupport.h"
#include "support/QStringPrinter.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(ExceptionDialog, DetailsToggleBetweenAFixedShortHeightAndTheLastFullHeight)
{
    kyx::exreport::TReport report{QStringLiteral("Broken."), {QStringLiteral("Exception class: E")}};
    TExceptionDialog dialog(report);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_NE(dialog.findChild<QLabel*>(QStringLiteral("ErrorIcon")), nullptr);
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("ErrorIcon"))->pixmap().isNull());

    const int shortHeight = dialog.ShortHeight();
    ASSERT_GT(shortHeight, 0);
    EXPECT_LT(shortHeight, TExceptionDialog::kFullHeight);
    EXPECT_EQ(dialog.height(), shortHeight);
    EXPECT_EQ(dialog.minimumHeight(), shortHeight);
    EXPECT_EQ(dialog.maximumHeight(), shortHeight);
    EXPECT_EQ(dialog.DetailsButton()->text(), QStringLiteral("&Details >>"));

    dialog.DetailsButton()->click();
    EXPECT_TRUE(dialog.DetailsVisible());
    EXPECT_EQ(dialog.DetailsButton()->text(), QStringLiteral("<< &Details"));
    EXPECT_EQ(dialog.minimumHeight(), shortHeight + 100);
    EXPECT_GT(dialog.maximumHeight(), shortHeight + 100);
    EXPECT_EQ(dialog.height(), TExceptionDialog::kFullHeight);

    dialog.resize(dialog.width(), shortHeight + 150); // the clerk makes it smaller
    dialog.DetailsButton()->click();
    EXPECT_EQ(dialog.height(), shortHeight);
    dialog.DetailsButton()->click();
    EXPECT_EQ(dialog.height(), shortHeight + 150); // the height it had when last shown
}

// The report, its buttons and the details keep their captions and their tab order.
TEST(ExceptionDialog, TheControlsKeepTheirCaptionsAndTabOrder)
{
    const kyx::exreport::TReport report{QStringLiteral("Broken."), {QStringLiteral("Exception class: E")}};
    TExceptionDialog dialog(report);
    EXPECT_EQ(guitest::FocusOrder(dialog),
              QStringList({"TextLabel", "OkBtn '&OK'", "DetailsBtn '&Details >>'", "DetailsMemo"}));
}
