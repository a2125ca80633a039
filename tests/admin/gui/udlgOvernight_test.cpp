#include "admin/gui/udlgOvernight.h"
#include "framework/gui/uCustomKyxForm.h"
#include "support/GuiTestSupport.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

// The window cannot be closed while the pass runs; afterwards Close gives 1 for a pass and 2 for a failure, and
// every company (more than seven included) has its marks.
TEST(OvernightDialog, ClosesOnlyAfterThePassWithItsResult)
{
    for (const bool passed : {true, false}) {
        QStringList names;
        for (int i = 1; i <= 9; ++i)
            names << QStringLiteral("Co%1").arg(i);
        bool closeWhileRunning = true;
        TdlgOvernight* raw = nullptr;
        std::unique_ptr<TdlgOvernight> form(MakeKyxForm<TdlgOvernight>(
            names, false, [&](IOvernightView& view) {
                closeWhileRunning = raw->CloseBtn()->isEnabled();
                raw->reject();
                for (int i = 0; i < 9; ++i)
                    view.ShowMark(i, osInitialBackup, !passed && i == 8);
                TOvernightOutcome out;
                out.Started = true;
                out.Ok = passed;
                return out;
            }));
        raw = form.get();
        EXPECT_FALSE(form->StepLabel(osHost)->isEnabled());
        form->show();
        QTRY_VERIFY(form->CloseBtn()->isEnabled());
        EXPECT_FALSE(closeWhileRunning);
        EXPECT_TRUE(form->isVisible()); // the reject during the pass was ignored
        EXPECT_EQ(form->TitleLabel()->text(), QStringLiteral("Daily Processing Complete"));
        for (int i = 0; i < 9; ++i) {
            QTableWidgetItem* mark = form->Marks()->item(osInitialBackup, i + 1);
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(mark->data(Qt::UserRole).toBool(), !passed && i == 8);
        }
        form->CloseBtn()->click();
        EXPECT_EQ(form->result(), passed ? 1 : 2);
    }
}

// The marks grid and Close keep their place in the tab order and Close its caption.
TEST(OvernightDialog, TheControlsKeepTheirCaptionsAndTabOrder)
{
    TdlgOvernight form({QStringLiteral("Co1")}, true, [](IOvernightView&) { return TOvernightOutcome{}; });
    EXPECT_EQ(guitest::FocusOrder(form), QStringList({"MarkGrid", "CloseBtn '&Close'"}));
}

// The step captions turn bold while their step runs and stay bold once the pass is over: each one keeps room for
// its whole bold text, before and after.
TEST(OvernightDialog, TheStepCaptionsAreNeverClipped)
{
    std::vector<std::pair<QString, int>> whileRunning;
    TdlgOvernight* raw = nullptr;
    std::unique_ptr<TdlgOvernight> form(MakeKyxForm<TdlgOvernight>(
        QStringList{QStringLiteral("Co1")}, true, [&](IOvernightView& view) {
            view.StepRunning(osIntegrity, true);
            QLabel* label = raw->StepLabel(osIntegrity);
            whileRunning.emplace_back(label->text(), label->width() - label->sizeHint().width());
            view.StepRunning(osIntegrity, false);
            return TOvernightOutcome{};
        }));
    raw = form.get();
    form->show();
    QTRY_VERIFY(form->CloseBtn()->isEnabled());
    ASSERT_EQ(whileRunning.size(), 1u);
    EXPECT_GE(whileRunning[0].second, 0) << whileRunning[0].first.toStdString() << " is clipped while its step runs";
    for (int step = 0; step < form->Marks()->rowCount(); ++step) {
        QLabel* label = form->StepLabel(step);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->font().bold());
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString() << " is clipped";
    }
}
