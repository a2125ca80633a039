/*
 * Exercises the preview window: paging, zoom, printing copies, saving and loading pages, and
 * docking into a host widget. Most tests build a small report with Pages and drive TfrmPreview
 * directly; the last goes through the registered handler and an id instead. The dialog service and
 * the preview handler are process-wide, so the fixture resets them around its tests.
 */
#include "reports/windows/XOQ_prev.h"

#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

namespace
{

std::shared_ptr<const kyx::report::PreparedReport> Pages(int count, const QString& title = QStringLiteral("DEBIT"))
{
    auto report = std::make_shared<kyx::report::PreparedReport>();
    report->title = title;
    for (int i = 0; i < count; ++i) {
        kyx::report::PreparedPage page;
        // US Letter in millimetres, 8.5 by 11 inches.
        page.sizeMm = QSizeF(215.9, 279.4);
        kyx::report::PageItem item;
        item.rect = QRectF(10, 10, 80, 6);
        item.text = QStringLiteral("page %1").arg(i + 1);
        page.items << item;
        report->pages << page;
    }
    return report;
}

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override { TDialogService::Instance().Reset(); }
    void TearDown() override
    {
        // Empty handlers replace whatever RegisterPreviewWindow installed, so a registration does
        // not carry over into the next test.
        kyx::report::SetPreviewHandler({}, {});
        TDialogService::Instance().Reset();
    }
    kyxtest::ScratchDir scratch;
};

} // namespace

TEST(PreviewText, CaptionAndPreparedFileName)
{
    EXPECT_EQ(PreviewCaption(QStringLiteral("T"), 1), QStringLiteral("T - 1 page"));
    EXPECT_EQ(PreviewCaption(QStringLiteral("T"), 3), QStringLiteral("T - 3 pages"));
    // The suffix is added only when the path holds no dot; in the third case the dot in the
    // directory name is enough to leave the path unchanged.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"/tmp/day", "/tmp/day.qrp"}, {"/tmp/day.rpt", "/tmp/day.rpt"}, {"/tmp/a.b/day", "/tmp/a.b/day"}};
    for (const auto& c : cases)
        EXPECT_EQ(PreparedFileName(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected));
}

TEST_F(PreviewTest, PagesStayWithinTheReport)
{
    TfrmPreview preview({Pages(3), nullptr, {}});
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("DEBIT - 3 pages"));
    preview.PreviousPage();
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.LastPage();
    preview.NextPage();
    EXPECT_EQ(preview.CurrentPage(), 3);
    preview.ShowPage(99);
    EXPECT_EQ(preview.CurrentPage(), 3);
    preview.FirstPage();
    preview.NextPage();
    EXPECT_EQ(preview.CurrentPage(), 2);
    // Zoom is capped, so a request for 1000 ends at 500.
    preview.SetZoomPercent(1000);
    EXPECT_EQ(preview.ZoomPercent(), 500);
    preview.SetZoomMode(TfrmPreview::ZoomMode::Hundred);
    EXPECT_EQ(preview.ZoomPercent(), 100);
}

TEST_F(PreviewTest, PrintRunsOncePerCopyAndStopsAtAFailure)
{
    int printed = 0;
    bool accept = true;
    // The callback captures both locals by reference, so they are declared before the preview and
    // outlive it. Its return value tells Print whether that copy succeeded.
    TfrmPreview preview({Pages(1), nullptr, [&] {
                             ++printed;
                             return accept;
                         }});
    preview.SetCopies(3);
    EXPECT_TRUE(preview.Print());
    EXPECT_EQ(printed, 3);
    // The copy count is still 3, but the first refusal ends the loop, so printed stops at 1.
    accept = false;
    printed = 0;
    EXPECT_FALSE(preview.Print());
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(preview.IsBusy());
}

TEST_F(PreviewTest, SavedPagesLoadBackAndAMissingFileKeepsTheShownOnes)
{
    TfrmPreview first({Pages(2), nullptr, {}});
    // Saved without an extension, the file lands as saved.qrp, which the next check and the later
    // load rely on.
    ASSERT_TRUE(first.SaveTo(scratch.file(QStringLiteral("saved"))));
    ASSERT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("saved.qrp"))));
    EXPECT_TRUE(first.SaveTo(scratch.file(QStringLiteral("saved.pdf"))));

    TfrmPreview second({Pages(1, QStringLiteral("OTHER")), nullptr, {}});
    EXPECT_TRUE(second.LoadReport(scratch.file(QStringLiteral("saved.qrp"))));
    EXPECT_EQ(second.PageCount(), 2);
    // Loading replaces the title as well as the pages: OTHER with 1 page becomes DEBIT with 2.
    EXPECT_EQ(second.windowTitle(), QStringLiteral("DEBIT - 2 pages"));

    const QString garbage = scratch.file(QStringLiteral("garbage.qrp"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("KYXRPT\xff\xff\xff\xff not pages at all"));
    // Closing flushes the bytes to disk before LoadReport opens the same path.
    file.close();
    for (const QString& bad : {scratch.file(QStringLiteral("gone.qrp")), garbage}) {
        // Clearing per pass keeps the Shown count at exactly 1 for each bad file, and the queued
        // answer serves the error message that the load raises.
        TDialogService::Instance().Reset();
        TDialogService::Instance().QueueAnswer(mrOk);
        EXPECT_FALSE(second.LoadReport(bad));
        // A failed load leaves the two pages loaded earlier in place.
        EXPECT_EQ(second.PageCount(), 2);
        ASSERT_EQ(TDialogService::Instance().Shown().size(), 1);
        EXPECT_EQ(TDialogService::Instance().Shown().first().text, QStringLiteral("Unable load selected file: ") + bad);
    }
}

TEST_F(PreviewTest, TheRegisteredWindowDocksIntoItsHostAndClosesByItsId)
{
    RegisterPreviewWindow();
    ASSERT_TRUE(kyx::report::PreviewAvailable());
    QWidget host;
    const quintptr id = kyx::report::ShowPreview({Pages(1), &host, {}});
    ASSERT_NE(id, 0u);
    // QPointer turns null when the widget is destroyed, which lets the last check detect deletion
    // without touching freed memory.
    QPointer<TfrmPreview> preview = host.findChild<TfrmPreview*>();
    ASSERT_TRUE(preview);
    // The id is the window's address as an integer, so it identifies the preview only while that
    // window exists.
    EXPECT_EQ(reinterpret_cast<quintptr>(preview.data()), id);
    EXPECT_FALSE(preview->isWindow());
    kyx::report::ClosePreview(id);
    // No event loop runs here, so the pending deletion must be delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
}
