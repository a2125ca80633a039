/*
 * Drives the bundle date dialog end to end without a clerk: the fixture saves two one-page bundle
 * files, 21 and 22 January, and each test queues its answer before calling SelectBundle. The
 * queued handler fills in the real form and returns the button result, mrYes to print and mrNo to
 * display. The tests then read the spooler's jobs, the preview host and BundlePath to see what the
 * choice led to.
 */
#include "reports/gui/udlgBundle.h"

#include "reports/ActivityFixture.h"
#include "reports/uBundleReports.h"

#include <QListWidget>
#include <QSpinBox>

using namespace rpttest;

namespace
{

class BundleDialogTest : public ActivityTest
{
protected:
    void SetUp() override
    {
        ActivityTest::SetUp();
        company = scratch.file(QStringLiteral("COMPANY/C123"));
        QDir().mkpath(company + QStringLiteral("/Printer"));
        kyx::report::PreparedReport pages;
        pages.title = QStringLiteral("COMPLETE REPORT");
        pages.pages << kyx::report::PreparedPage{QSizeF(215.9, 279.4), {}};
        for (const char* name : {"20250121Complete.rpt", "20250122Complete.rpt"})
            ASSERT_TRUE(pages.Save(company + QStringLiteral("/Printer/") + QString::fromLatin1(name)));
    }
    // Answers the dialog: selects the rows, sets the copies and closes with result.
    void Answer(QList<int> rows, int copies, int result)
    {
        // The handler runs later, inside SelectBundle, when Answer has already returned, so it
        // captures its arguments by value.
        TDialogService::Instance().QueueDialog(
            [rows, copies, result](QDialog& dialog) {
                // The cast is unchecked, so this handler may only meet a TBundleDialogForm.
                auto& form = static_cast<TBundleDialogForm&>(dialog);
                form.ReportList()->clearSelection();
                for (int row : rows)
                    form.ReportList()->item(row)->setSelected(true);
                form.CopiesBox()->setValue(copies);
                return result;
            },
            QStringLiteral("BundleDialogForm"));
    }
    QString company;
    QWidget panel;
};

} // namespace

TEST_F(BundleDialogTest, PrintPrintsTheFirstSelectedDateCopiesTimes)
{
    TBundleReports bundles(*reports, company, stSingle);
    // Row 1 is selected before row 0, yet the path below is row 0's date: list order decides, not
    // selection order. Two dates at three copies give 3 jobs, not 6.
    Answer({1, 0}, 3, mrYes);
    SelectBundle(bundles, &panel);
    EXPECT_EQ(spooler->jobs.size(), 3);
    EXPECT_EQ(bundles.BundlePath(), company + QStringLiteral("/Printer/20250122")); // newest is first in the list
}

TEST_F(BundleDialogTest, DisplayDocksIntoThePanelAndNoSelectionSaysSo)
{
    TBundleReports bundles(*reports, company, stSingle);
    QWidget* shownIn = nullptr;
    reports->SetPreviewHost({[&](const kyx::report::PreviewRequest& request) {
                                 shownIn = request.host;
                                 return quintptr(1);
                             },
                             [](quintptr) {}});
    Answer({1}, 1, mrNo);
    SelectBundle(bundles, &panel);
    EXPECT_EQ(shownIn, &panel);
    EXPECT_EQ(bundles.BundlePath(), company + QStringLiteral("/Printer/20250121"));

    Answer({}, 1, mrYes);
    // Queued after the dialog's own answer because the message comes up once the dialog has closed
    // with nothing selected.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("No bundle date selected"));
    SelectBundle(bundles, &panel);
    EXPECT_TRUE(spooler->jobs.isEmpty());
}
