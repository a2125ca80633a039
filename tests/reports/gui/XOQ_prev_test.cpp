#include "reports/gui/XOQ_prev.h"

#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"
#include "support/ShownBoxes.h"
#include "support/TestSupport.h"
#include "support/XlsxCells.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QProcess>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>
#include <QSpinBox>
#include <QTest>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

std::shared_ptr<const kyx::report::PreparedReport> Pages(int count, const QString& title = QStringLiteral("DEBIT"))
{
    auto report = std::make_shared<kyx::report::PreparedReport>();
    report->title = title;
    for (int i = 0; i < count; ++i) {
        kyx::report::PreparedPage page;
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
        TDialogService::Instance().Reset();
    }
    kyxtest::ScratchDir scratch;
};

QToolButton* ToolButtonWithTip(QWidget& window, const QString& tip)
{
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->toolTip() == tip)
            return button;
    ADD_FAILURE() << "no tool button " << tip.toStdString();
    return nullptr;
}

} // namespace

TEST(PreviewText, CaptionAndPreparedFileName)
{
    EXPECT_EQ(PreviewCaption(QStringLiteral("T"), 1), QStringLiteral("T - 1 page"));
    EXPECT_EQ(PreviewCaption(QStringLiteral("T"), 3), QStringLiteral("T - 3 pages"));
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
    preview.SetZoomPercent(1000);
    EXPECT_EQ(preview.ZoomPercent(), 500);
    preview.SetZoomMode(TfrmPreview::ZoomMode::Hundred);
    EXPECT_EQ(preview.ZoomPercent(), 100);
}

// "Pa&ge", "&Zoom" and "&Copies" mark the key that puts the focus into their box; none shows its "&".
TEST_F(PreviewTest, TheToolBarCaptionsMarkTheirKeysInsteadOfShowingTheAmpersand)
{
    TfrmPreview preview({Pages(3), nullptr, {}});
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    QStringList captions;
    for (QLabel* label : preview.findChildren<QLabel*>()) {
        if (!label->text().contains(u'&'))
            continue;
        captions << label->text();
        auto* box = qobject_cast<QSpinBox*>(label->buddy());
        ASSERT_NE(box, nullptr) << qPrintable(label->text()) << " shows its ampersand";
        const QChar key = label->text().at(label->text().indexOf(u'&') + 1);
        QTest::keyClick(&preview, key.toLatin1(), Qt::AltModifier);
        EXPECT_TRUE(box->hasFocus()) << qPrintable(label->text());
    }
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Copies"), QStringLiteral("&Zoom"), QStringLiteral("Pa&ge")}));
}

TEST_F(PreviewTest, PrintRunsOncePerCopyAndStopsAtAFailure)
{
    int printed = 0;
    bool accept = true;
    TfrmPreview preview({Pages(1), nullptr, [&] {
                             ++printed;
                             return accept;
                         }});
    preview.SetCopies(3);
    EXPECT_TRUE(preview.Print());
    EXPECT_EQ(printed, 3);
    accept = false;
    printed = 0;
    EXPECT_FALSE(preview.Print());
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(preview.IsBusy());
}

TEST_F(PreviewTest, SavedPagesLoadBackAndAMissingFileKeepsTheShownOnes)
{
    TfrmPreview first({Pages(2), nullptr, {}});
    ASSERT_TRUE(first.SaveTo(scratch.file(QStringLiteral("saved"))));
    ASSERT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("saved.qrp"))));
    EXPECT_TRUE(first.SaveTo(scratch.file(QStringLiteral("saved.pdf"))));

    TfrmPreview second({Pages(1, QStringLiteral("OTHER")), nullptr, {}});
    EXPECT_TRUE(second.LoadReport(scratch.file(QStringLiteral("saved.qrp"))));
    EXPECT_EQ(second.PageCount(), 2);
    EXPECT_EQ(second.windowTitle(), QStringLiteral("DEBIT - 2 pages"));

    const QString garbage = scratch.file(QStringLiteral("garbage.qrp"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("KYXRPT\xff\xff\xff\xff not pages at all"));
    file.close();
    for (const QString& bad : {scratch.file(QStringLiteral("gone.qrp")), garbage}) {
        TDialogService::Instance().Reset();
        TDialogService::Instance().QueueAnswer(mrOk);
        EXPECT_FALSE(second.LoadReport(bad));
        EXPECT_EQ(second.PageCount(), 2);
        ASSERT_EQ(TDialogService::Instance().Shown().size(), 1);
        EXPECT_EQ(TDialogService::Instance().Shown().first().text, QStringLiteral("Unable load selected file: ") + bad);
    }
}

namespace
{

QByteArray SavedBytes(const kyx::report::PreparedReport& report, const QString& file)
{
    EXPECT_TRUE(report.Save(file));
    QFile saved(file);
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    return saved.readAll();
}

QByteArray Patched(QByteArray bytes, int offset, const QByteArray& with)
{
    return bytes.replace(offset, with.size(), with);
}

template <typename T> QByteArray StreamBytes(T value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// Pages whose images hold these many pixels each (one bit a pixel, so that the test itself stays small).
kyx::report::PreparedReport WithImages(const QList<QSize>& sizes)
{
    kyx::report::PreparedReport report;
    kyx::report::PreparedPage page;
    page.sizeMm = QSizeF(215.9, 279.4);
    for (const QSize& size : sizes) {
        kyx::report::PageItem item;
        item.kind = kyx::report::PageItem::Image;
        item.rect = QRectF(0, 0, 20, 10);
        item.image = QImage(size, QImage::Format_Mono);
        item.image.fill(0);
        page.items << item;
    }
    report.pages << page;
    return report;
}

} // namespace

// A saved file is whatever the clerk picks: one that is cut off, claims absurd counts or sizes, or would unpack
// into more pixels than any report holds is refused with the message, and the shown pages stay.
TEST_F(PreviewTest, ADamagedOrOversizedSavedFileIsRefusedAndKeepsTheShownPages)
{
    // "DEBIT" (title at 8, 14 bytes), page count at 22, first page's size at 26, its item count at 42, its first
    // item's kind at 46; the second page ends with an image.
    auto report = std::make_shared<kyx::report::PreparedReport>(*Pages(2));
    kyx::report::PageItem image;
    image.kind = kyx::report::PageItem::Image;
    image.rect = QRectF(10, 20, 30, 10);
    image.image = QImage(40, 12, QImage::Format_RGB32);
    image.image.fill(Qt::red);
    report->pages[1].items << image;
    const QByteArray whole = SavedBytes(*report, scratch.file(QStringLiteral("whole.qrp")));
    ASSERT_EQ(whole.mid(22, 4), StreamBytes(qint32(2)));
    ASSERT_EQ(whole.mid(42, 4), StreamBytes(qint32(1)));

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the version", whole.left(6)},
        {"cut in the title", whole.left(15)},
        {"cut in the page count", whole.left(24)},
        {"cut in the page size", whole.left(30)},
        {"cut in the item count", whole.left(44)},
        {"cut in the first item", whole.left(60)},
        {"cut in the image", whole.left(whole.size() - 30)},
        {"last byte missing", whole.left(whole.size() - 1)},
        {"huge title length", Patched(whole, 8, StreamBytes(qint32(0x7ffffff0)))},
        {"huge page count", Patched(whole, 22, StreamBytes(qint32(0x7fffffff)))},
        {"negative page count", Patched(whole, 22, StreamBytes(qint32(-1)))},
        {"huge item count", Patched(whole, 42, StreamBytes(qint32(0x7fffffff)))},
        {"page size not a number", Patched(whole, 26, StreamBytes(std::nan("")))},
        {"huge page size", Patched(whole, 26, StreamBytes(1e300))},
        {"unknown item kind", Patched(whole, 46, StreamBytes(qint32(99)))},
        {"one image beyond a page at 500 dpi",
         SavedBytes(WithImages({QSize(6000, 5000)}), scratch.file(QStringLiteral("big.tmp")))},
        {"more pixels than a file may hold",
         SavedBytes(WithImages(QList<QSize>(5, QSize(4500, 4500))), scratch.file(QStringLiteral("many.tmp")))},
    };

    TfrmPreview preview({Pages(1, QStringLiteral("OTHER")), nullptr, {}});
    ASSERT_TRUE(preview.LoadReport(scratch.file(QStringLiteral("whole.qrp"))));
    EXPECT_EQ(preview.PageCount(), 2);
    const QString bad = scratch.file(QStringLiteral("bad.qrp"));
    const auto refused = [&](const char* what) {
        SCOPED_TRACE(what);
        TDialogService::Instance().Reset();
        TDialogService::Instance().QueueAnswer(mrOk);
        EXPECT_FALSE(preview.LoadReport(bad));
        EXPECT_EQ(preview.PageCount(), 2);
        ASSERT_EQ(TDialogService::Instance().Shown().size(), 1);
        EXPECT_EQ(TDialogService::Instance().Shown().first().text, QStringLiteral("Unable load selected file: ") + bad);
    };
    for (const auto& c : cases) {
        scratch.write(QStringLiteral("bad.qrp"), c.bytes);
        refused(c.what);
    }

    // A file larger than any prepared report is not read at all.
    scratch.write(QStringLiteral("bad.qrp"), whole);
    QFile grown(bad);
    ASSERT_TRUE(grown.resize(64LL * 1024 * 1024 + 1));
    refused("oversized file");
}

// Save and Load ask for their file through the dialog service: a test answers them, and one it does not answer
// is recorded as its fault instead of waiting for a click.
TEST_F(PreviewTest, SaveAndLoadAskTheirFileThroughTheDialogService)
{
    TDialogService& svc = TDialogService::Instance();
    TfrmPreview first({Pages(2), nullptr, {}});
    const QString file = scratch.file(QStringLiteral("asked.qrp"));
    svc.QueueFileName(file, QStringLiteral("Save"));
    ToolButtonWithTip(first, QStringLiteral("Save"))->click();
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(svc.Shown().size(), 1);
    EXPECT_EQ(svc.Shown().first().kind, TDialogRecord::FileName);
    EXPECT_EQ(svc.Shown().first().text,
              QStringLiteral("QuickReport files (*.qrp);;PDF files (*.pdf);;Excel files (*.xlsx)"));

    TfrmPreview second({Pages(1, QStringLiteral("OTHER")), nullptr, {}});
    QToolButton* load = ToolButtonWithTip(second, QStringLiteral("Load a saved report"));
    svc.QueueFileName({}, QStringLiteral("Load")); // cancelled
    load->click();
    EXPECT_EQ(second.PageCount(), 1);
    svc.QueueFileName(file, QStringLiteral("Load"));
    load->click();
    EXPECT_EQ(second.PageCount(), 2);
    EXPECT_EQ(svc.Shown().last().caption, QStringLiteral("Load"));
    EXPECT_EQ(svc.Shown().last().text, QStringLiteral("QuickReport files (*.qrp)"));

    kyxtest::ShownBoxes boxes;
    load->click();
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_FALSE(boxes.Boxes().first().answered);
    EXPECT_EQ(second.PageCount(), 2);
}

// A free-standing preview goes away when the clerk turns to another window, but not when its own load dialog
// takes the activation: closing then would free the window under the dialog.
TEST_F(PreviewTest, ItsOwnDialogKeepsThePreviewOpenAnotherWindowClosesIt)
{
    QPointer<TfrmPreview> preview = new TfrmPreview({Pages(1), nullptr, {}});
    guitest::ShowActive(*preview);
    QToolButton* load = nullptr;
    for (QToolButton* button : preview->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Load a saved report"))
            load = button;
    ASSERT_NE(load, nullptr);

    // The real load dialog, as the clerk gets it.
    TDialogService::Instance().SetMode(TDialogService::Mode::Interactive);
    const auto scripted = qScopeGuard([] { TDialogService::Instance().SetMode(TDialogService::Mode::Scripted); });
    bool dialogActive = false;
    bool openMeanwhile = false;
    // Runs inside the dialog's own event loop.
    QTimer::singleShot(0, preview, [&] {
        dialogActive = QTest::qWaitFor([] {
            QWidget* modal = QApplication::activeModalWidget();
            return qobject_cast<QFileDialog*>(modal) != nullptr && QApplication::activeWindow() == modal;
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        openMeanwhile = !preview.isNull() && preview->isVisible();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    load->click();
    EXPECT_TRUE(dialogActive) << "the load dialog took the activation from the preview";
    EXPECT_TRUE(openMeanwhile);
    ASSERT_FALSE(preview.isNull());

    guitest::ShowActive(*preview);
    QWidget other;
    guitest::ShowActive(other);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
}

// In the real Save box a name typed with the extension of one of the box's types is saved in that type, whatever
// type was left chosen, under the name as typed; any other name is saved in the type chosen: "typed.pdf" left under
// the QuickReport type is a PDF that a PDF reader opens, not the prepared pages under a PDF's name. What was written
// is told by the file's first bytes.
TEST_F(PreviewTest, SaveWritesTheTypeOfATypedExtensionElseTheChosenTypeUnderTheNameAsTyped)
{
    TfrmPreview preview({Pages(1), nullptr, {}});
    const struct {
        const char* typed;
        const char* type;
        const char* saved;
        const char* kind;
    } cases[] = {{"typed.pdf", "QuickReport files (*.qrp)", "typed.pdf", "pdf"},
                 {"SHOUT.PDF", "QuickReport files (*.qrp)", "SHOUT.PDF", "pdf"},
                 {"typed.xlsx", "QuickReport files (*.qrp)", "typed.xlsx", "workbook"},
                 {"sheet.pdf", "Excel files (*.xlsx)", "sheet.pdf", "pdf"},
                 {"pages.qrp", "PDF files (*.pdf)", "pages.qrp", "prepared"},
                 {"pages.qrp", "Excel files (*.xlsx)", "pages.qrp", "prepared"},
                 {"rep.xlsx", "PDF files (*.pdf)", "rep.xlsx", "workbook"},
                 {"plain", "QuickReport files (*.qrp)", "plain.qrp", "prepared"},
                 {"notes.txt", "QuickReport files (*.qrp)", "notes.txt", "prepared"},
                 {"rep.v2", "PDF files (*.pdf)", "rep.v2", "pdf"},
                 {"old.xls", "PDF files (*.pdf)", "old.xls", "pdf"},
                 {"book", "Excel files (*.xlsx)", "book.xlsx", "workbook"}};
    TDialogService::Instance().SetMode(TDialogService::Mode::Interactive);
    const auto scripted = qScopeGuard([] { TDialogService::Instance().SetMode(TDialogService::Mode::Scripted); });
    int n = 0;
    for (const auto& c : cases) {
        const QString folder = scratch.file(QStringLiteral("case-%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        QTimer::singleShot(0, &preview, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->setDirectory(folder);
            box->selectNameFilter(QString::fromLatin1(c.type));
            auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, QString::fromLatin1(c.typed));
            QTest::keyClick(name, Qt::Key_Return);
        });
        ToolButtonWithTip(preview, QStringLiteral("Save"))->click();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QString::fromLatin1(c.saved)})
            << c.typed << " as " << c.type;
        QFile written(QDir(folder).filePath(QString::fromLatin1(c.saved)));
        const QByteArray head = written.open(QIODevice::ReadOnly) ? written.read(4) : QByteArray();
        const QString kind = head == "KYXR"               ? QStringLiteral("prepared")
                             : head == "%PDF"             ? QStringLiteral("pdf")
                             : head == "PK\x03\x04"       ? QStringLiteral("workbook")
                                                          : QStringLiteral("unknown");
        EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << c.typed << " as " << c.type;
    }
}

TEST_F(PreviewTest, TheRegisteredWindowDocksIntoItsHostAndClosesByItsId)
{
    const kyx::report::PreviewHost previews = PreviewWindows();
    ASSERT_TRUE(previews.Available());
    QWidget host;
    const quintptr id = previews.Show({Pages(1), &host, {}});
    ASSERT_NE(id, 0u);
    QPointer<TfrmPreview> preview = host.findChild<TfrmPreview*>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(reinterpret_cast<quintptr>(preview.data()), id);
    EXPECT_FALSE(preview->isWindow());
    previews.Close(id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
}

// A preview of its own comes up in front of the main window, tied to it and centred over it on its screen,
// not at the screen's corner over the menu and not behind.
TEST_F(PreviewTest, AWindowOfItsOwnOpensInFrontOfTheMainWindowOnItsScreen)
{
    const kyx::report::PreviewHost previews = PreviewWindows();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    QRect mainArea({0, 0}, QSize(400, 300));
    mainArea.moveCenter(screen.center() + QPoint(0, 20));
    main.setGeometry(mainArea);
    guitest::ShowActive(main);
    const quintptr id = previews.Show({Pages(1), nullptr, {}});
    ASSERT_NE(id, 0u);
    QPointer<TfrmPreview> preview = reinterpret_cast<TfrmPreview*>(id);
    const auto closing = qScopeGuard([id, &previews] { previews.Close(id); });
    ASSERT_TRUE(preview->isWindow() && preview->isVisible());
    ASSERT_NE(preview->windowHandle(), nullptr);
    EXPECT_EQ(preview->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_EQ(preview->screen(), main.screen());
    EXPECT_TRUE(screen.contains(preview->frameGeometry())) << preview->frameGeometry().x() << ","
                                                          << preview->frameGeometry().y() << " "
                                                          << preview->frameGeometry().width() << "x"
                                                          << preview->frameGeometry().height() << " on "
                                                          << screen.width() << "x" << screen.height();
    EXPECT_NE(preview->frameGeometry().topLeft(), screen.topLeft());
    // Centred over the main window as far as the screen lets it be.
    const QPoint offCentre = preview->frameGeometry().center() - main.frameGeometry().center();
    if (preview->frameGeometry().width() < screen.width()) {
        EXPECT_LE(std::abs(offCentre.x()), 1);
    }
    if (preview->frameGeometry().height() < screen.height()) {
        EXPECT_LE(std::abs(offCentre.y()), 1);
    }
}

// Docked into a host that is shown afterwards, the preview opens at its page area's width, not at the least zoom
// its first, not yet laid out size gave.
TEST_F(PreviewTest, ADockedPreviewOpensAtThePageWidth)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* preview = new TfrmPreview({Pages(1), nullptr, {}});
    layout->addWidget(preview);
    host.resize(900, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    auto* scroll = preview->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QWidget* page = scroll->widget();
    const QWidget* area = scroll->viewport();
    EXPECT_GT(preview->ZoomPercent(), 50);
    EXPECT_NEAR(page->width(), area->width() - 4, 8);
    // A wider host widens the page again.
    const int before = preview->ZoomPercent();
    host.resize(1300, 700);
    QCoreApplication::processEvents();
    EXPECT_GT(preview->ZoomPercent(), before);
}

namespace
{

// The extent of what is drawn on the shown page: the pixels that are not white.
QRect InkOf(const TfrmPreview& preview)
{
    const auto* scroll = preview.findChild<QScrollArea*>();
    const auto* view = scroll ? qobject_cast<const QLabel*>(scroll->widget()) : nullptr;
    if (view == nullptr)
        return {};
    const QImage image = view->pixmap().toImage();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// The page is drawn at the zoom with its texts: at 50 % a text takes half the room it takes at 100 %, as the cell
// it stands in does, so that no cell cuts its text at the Reports window's usual zoom of about 75 %.
TEST_F(PreviewTest, TextsShrinkAndGrowWithThePage)
{
    auto report = std::make_shared<kyx::report::PreparedReport>();
    kyx::report::PageItem wid;
    wid.rect = QRectF(10, 10, 150, 8); // wide: the text is never clipped, so its own size shows
    wid.text = QStringLiteral("2026121700000000");
    report->pages.append({{215.9, 279.4}, {wid}});
    TfrmPreview preview({report, nullptr, {}});
    preview.SetZoomPercent(100);
    const QRect full = InkOf(preview);
    ASSERT_GT(full.width(), 40);
    for (const int zoom : {50, 75, 200}) {
        preview.SetZoomPercent(zoom);
        const QRect ink = InkOf(preview);
        EXPECT_NEAR(ink.width(), full.width() * zoom / 100.0, full.width() * 0.08 + 2) << zoom << " %";
        EXPECT_NEAR(ink.height(), full.height() * zoom / 100.0, full.height() * 0.15 + 2) << zoom << " %";
        EXPECT_NEAR(ink.left(), full.left() * zoom / 100.0, 3) << zoom << " %";
    }
}

namespace
{

QString PdfToText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// What Save writes is read back as the clerk's programs would: the PDF's text, the workbook's cells, the
// prepared pages.
TEST_F(PreviewTest, SaveWritesTheTypeOfTheNameAndItReadsBack)
{
    TfrmPreview preview({Pages(1), nullptr, {}});
    const QString names[] = {scratch.file(QStringLiteral("rep.pdf")), scratch.file(QStringLiteral("rep.xlsx")),
                             scratch.file(QStringLiteral("rep"))};
    for (const QString& name : names) {
        TDialogService::Instance().QueueFileName(name, QStringLiteral("Save"));
        ToolButtonWithTip(preview, QStringLiteral("Save"))->click();
    }
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_TRUE(PdfToText(names[0]).contains(QStringLiteral("page 1")));
    const std::optional<QStringList> cells = xlsxtest::Cells(names[1]);
    ASSERT_TRUE(cells.has_value()) << "not a workbook";
    EXPECT_TRUE(cells->contains(QStringLiteral("A1=page 1"))) << cells->join(u' ').toStdString();
    const auto prepared = kyx::report::PreparedReport::Load(names[2] + QStringLiteral(".qrp"));
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->PageCount(), 1);
}
