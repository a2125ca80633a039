/*
 * Checks the image, PDF and spreadsheet writers from outside: each test builds a prepared report,
 * hands it to a writer and inspects the pixels, file bytes or cells that result. Most of the tests
 * start from one two-page sample and either use it unchanged or replace a single text, so its item
 * order and positions matter to the cell names expected further down. The fault tests for PDF and
 * spreadsheet share one table of failures and one loop, which passes each failing report to the
 * writer under test, then checks the message and that no partial file is left.
 */
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/XlsxExport.h"
#include "support/SmallFilesystem.h"
#include "support/XlsxCells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace kyx::report;

namespace
{

// The positions are chosen for the spreadsheet tests. The second text sits half a millimetre lower
// than the first (40.5 against 40) yet must share its row, and the text on page two starts at the
// same left edge, 60, as the second one, so it must land in column B. The texts therefore become
// A1, B1 and B2. The box is item 0 of the first page, so the texts there are items 1 and 2, and
// tests that edit them rely on those indexes.
PreparedReport TwoPages()
{
    PreparedReport report;
    PageItem box;
    box.kind = PageItem::Rect;
    box.rect = QRectF(10, 10, 20, 20);
    box.filled = true;
    PageItem left, right, below;
    left.rect = QRectF(10, 40, 40, 5);
    left.text = QStringLiteral("Control");
    right.rect = QRectF(60, 40.5, 40, 5);
    right.text = QStringLiteral("$1,234.56");
    below.rect = QRectF(60, 50, 40, 5);
    below.text = QStringLiteral("$0.07");
    report.pages = {PreparedPage{QSizeF(Inch(8.5), Inch(11)), {box, left, right}},
                    PreparedPage{QSizeF(Inch(8.5), Inch(11)), {below}}};
    return report;
}

// Gives an empty array both when the archive cannot be opened and when it has no such entry, so a
// check that something is absent proves nothing unless another check first finds content in the
// same entry.
QByteArray ZipEntry(const QString& zipFile, const char* entry)
{
    int error = 0;
    zip_t* archive = zip_open(zipFile.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray content;
    if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
        char buffer[4096];
        zip_int64_t n = 0;
        // zip_fread gives 0 at the end and -1 on an error, and either ends the loop.
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            content.append(buffer, qsizetype(n));
        zip_fclose(file);
    }
    zip_close(archive);
    return content;
}

TEST(PagePainter, ImagesShowItemsWhereThePageModelPutsThem)
{
    const QList<QImage> images = RenderImages(TwoPages(), 100);
    ASSERT_EQ(images.size(), 2);
    // Converts millimetres to pixels at 100 dots per inch. The box spans 10 to 30 mm, about pixels
    // 39 to 118, so 20 mm (pixel 78) is inside it and 5 mm (pixel 19) is outside.
    const double dpmm = 100 / 25.4;
    EXPECT_EQ(images[0].pixelColor(int(20 * dpmm), int(20 * dpmm)), QColor(Qt::black)); // inside the box
    EXPECT_EQ(images[0].pixelColor(int(5 * dpmm), int(5 * dpmm)), QColor(Qt::white));
    EXPECT_EQ(images[0].width(), 850);
}

TEST(PagePainter, PdfHasOnePagePerPreparedPage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(WritePdf(TwoPages(), file));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after the word is part of each pattern so that the page tree's own "/Type
    // /Pages" is not counted as a page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
    QString error;
    EXPECT_FALSE(WritePdf(TwoPages(), dir.filePath(QStringLiteral("no/such/folder.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A file writer never reports a file written that is not whole, and says why: a full disk as a full disk
// (/dev/full, and a real full filesystem where the test may mount one), a text a spreadsheet cell cannot hold
// as such. Nothing is cut: such a text refuses the spreadsheet.
struct FileFault {
    const char* name;
    PreparedReport report;
    QString file; // empty: on the full filesystem
    const char* said;
    bool textFault = false; // a fault of a text, which only a spreadsheet has
};

std::vector<FileFault> FileFaults(const QString& folder)
{
    PreparedReport longText = TwoPages(), withNul = TwoPages(), withFffe = TwoPages(), withFfff = TwoPages(),
                   withHalfPair = TwoPages();
    // One UTF-16 unit over the limit of 32,767, so this also pins down the exact boundary.
    longText.pages[0].items[1].text = QString(32768, u'x'); // in cell A1
    // The NUL stands before the last digit, so a writer that treated the text as a C string would
    // silently store "$0.0".
    withNul.pages[1].items[0].text = QStringLiteral("$0.0") + QChar(0) + u'7';
    withFffe.pages[0].items[1].text = QStringLiteral("Cont") + QChar(0xFFFE) + QStringLiteral("rol");
    withFfff.pages[0].items[2].text = QStringLiteral("$1,234.56") + QChar(0xFFFF);
    // The first half of a pair with nothing after it. The same unit followed by its second half is
    // a valid character, which a later test expects to be written.
    withHalfPair.pages[0].items[1].text = QStringLiteral("Control ") + QChar(0xD83D);
    return {
        {"a full disk", TwoPages(), QStringLiteral("/dev/full"), "the disk is full"},
        {"a full filesystem", TwoPages(), QString(), "the disk is full"},
        {"a missing folder", TwoPages(), folder + QStringLiteral("/no/such/out"), "No such file or directory"},
        {"a text longer than a cell", longText, folder + QStringLiteral("/long"),
         "the text for cell A1 holds 32,768 characters, and a spreadsheet cell holds at most 32,767", true},
        {"a NUL in a text", withNul, folder + QStringLiteral("/nul"),
         "the text for cell B2 holds a NUL character, which a spreadsheet cannot store", true},
        {"a U+FFFE in a text", withFffe, folder + QStringLiteral("/fffe"),
         "the text for cell A1 holds the character U+FFFE, which a spreadsheet cannot store", true},
        {"a U+FFFF in a text", withFfff, folder + QStringLiteral("/ffff"),
         "the text for cell B1 holds the character U+FFFF, which a spreadsheet cannot store", true},
        {"half a surrogate pair in a text", withHalfPair, folder + QStringLiteral("/half"),
         "the text for cell A1 holds the character U+D83D, which a spreadsheet cannot store", true},
    };
}

using Writer = bool (*)(const PreparedReport&, const QString&, QString*);

// Runs the fault table against one writer. The small filesystem is declared after the temporary
// folder, so it is destroyed first, while the folder that holds it still exists. Where it cannot
// be mounted, its case is skipped without failing, and /dev/full still covers a full disk. Text
// faults run only when textsMatter is set.
void ExpectFaultsSaid(Writer write, const char* suffix, bool textsMatter)
{
    QTemporaryDir dir;
    kyxtest::SmallFilesystem full(dir.filePath(QStringLiteral("full")));
    if (full.mounted())
        full.fill();
    for (const FileFault& fault : FileFaults(dir.path())) {
        SCOPED_TRACE(fault.name);
        if ((fault.textFault && !textsMatter) || (fault.file.isEmpty() && !full.mounted()))
            continue; // a PDF paints any text; the full filesystem only where it can be mounted
        // The device path must stay exactly as it is, since with a suffix it would name a
        // different file.
        const QString file = (fault.file.isEmpty() ? dir.filePath(QStringLiteral("full/out")) : fault.file) +
                             (fault.file.startsWith(QLatin1String("/dev/")) ? QString() : QLatin1String(suffix));
        QString error;
        EXPECT_FALSE(write(fault.report, file, &error));
        EXPECT_TRUE(error.contains(QLatin1String(fault.said))) << error.toStdString();
        // The device node exists before and after the write, so its presence says nothing about a
        // leftover file.
        if (!file.startsWith(QLatin1String("/dev/"))) {
            EXPECT_FALSE(QFileInfo::exists(file)) << "a file short of its content stands under its name";
        }
    }
    if (full.mounted()) {
        // Hidden files are listed too, so a temporary file left under a dotted name also fails the
        // test. Only the file that took up the space may remain.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("full"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("filler")})
            << "a file cut short was left on the full disk";
    }
}

TEST(PagePainter, APdfNotWrittenWholeIsNeverReportedWritten)
{
    ExpectFaultsSaid(&WritePdf, ".pdf", false);
}

TEST(XlsxExport, ASpreadsheetNotWrittenWholeIsNeverReportedWritten)
{
    ExpectFaultsSaid(&WriteXlsx, ".xlsx", true);
}

// A text the workbook's XML carries, however unusual, is written: a control character (written escaped) and a
// character beyond the first plane (a whole surrogate pair).
TEST(XlsxExport, ControlCharactersAndWholePairsAreWritten)
{
    PreparedReport report = TwoPages();
    // The last character is the whole pair D83D DE97.
    report.pages[0].items[1].text = QStringLiteral("Con") + QChar(0x01) + QStringLiteral("trol \U0001F697");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.xlsx"));
    QString error;
    ASSERT_TRUE(WriteXlsx(report, file, &error)) << error.toStdString();
    const std::optional<QStringList> cells = xlsxtest::Cells(file);
    ASSERT_TRUE(cells.has_value());
    // Only the part after the control character is compared, so the test does not depend on how
    // the escape is read back.
    EXPECT_TRUE(cells->join(u'|').contains(QStringLiteral("trol \U0001F697"))) << cells->join(u'|').toStdString();
}

TEST(XlsxExport, TextsOfOneLineShareARowAndColumnsFollowLeftEdges)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(WriteXlsx(TwoPages(), file));
    const QByteArray sheet = ZipEntry(file, "xl/worksheets/sheet1.xml");
    // row 1: A and B; row 2 (the second page's text, at the second column's edge): B only
    EXPECT_TRUE(sheet.contains("r=\"A1\"")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("r=\"B1\""));
    EXPECT_TRUE(sheet.contains("r=\"B2\""));
    EXPECT_FALSE(sheet.contains("r=\"A2\""));
    EXPECT_TRUE(ZipEntry(file, "xl/sharedStrings.xml").contains("Control"));
}

// Amounts and counts are numbers, in the format that shows them as the page prints them; numbers that name a thing
// (WIDs, control and title numbers, numbers with a leading zero) and all other texts stay texts.
TEST(XlsxExport, AmountsAndCountsAreNumbersShownAsPrinted)
{
    // The pairs to compare are close to each other: "0" is a number but "01234" is not, and
    // "$1,234.56" is an amount while "$1,23.00", with its comma in the wrong place, stays text. An
    // 18-digit number would also lose digits as a double. Texts expect an empty format.
    const struct {
        const char* text;
        bool number;
        const char* value;
        const char* format;
    } cases[] = {{"$97.00", true, "97", "$#,##0.00"},
                 {"$1,234.56", true, "1234.56", "$#,##0.00"},
                 {"-$5.00", true, "-5", "$#,##0.00"},
                 {"$0.07", true, "0.07", "$#,##0.00"},
                 {"1234.56", true, "1234.56", "0.00"},
                 {"99999.99", true, "99999.99", "0.00"},
                 {"12", true, "12", "0"},
                 {"1,234", true, "1234", "#,##0"},
                 {"0", true, "0", "0"},
                 {"000097.00", false, "000097.00", ""},
                 {"202612140000000012", false, "202612140000000012", ""},
                 {"10000001", false, "10000001", ""},
                 {"01234", false, "01234", ""},
                 {"12/15/2026", false, "12/15/2026", ""},
                 {"TOTAL: 1", false, "TOTAL: 1", ""},
                 {"$1,23.00", false, "$1,23.00", ""}};
    PreparedReport report;
    PreparedPage page{QSizeF(Inch(8.5), Inch(11)), {}};
    double top = 10;
    for (const auto& c : cases) {
        PageItem item;
        // Tops run from 16 to 106 mm in steps of 6 with items 5 mm high, so no two share a line.
        // Each text gets a row of its own, and cell i can be compared with case i.
        item.rect = QRectF(10, top += 6, 40, 5);
        item.text = QString::fromLatin1(c.text);
        page.items << item;
    }
    report.pages << page;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("typed.xlsx"));
    ASSERT_TRUE(WriteXlsx(report, file));
    const std::optional<QList<xlsxtest::TypedCell>> cells = xlsxtest::TypedCells(file);
    ASSERT_TRUE(cells.has_value());
    // Must stop the test on a mismatch, because the loop indexes both lists with the same number.
    ASSERT_EQ(cells->size(), int(std::size(cases)));
    for (int i = 0; i < cells->size(); ++i) {
        const xlsxtest::TypedCell& cell = cells->at(i);
        EXPECT_EQ(cell.number, cases[i].number) << cases[i].text;
        // The branch follows the type found in the sheet, so a cell of the wrong type is still
        // compared in a way that fits it. A stored 1234.5599999999999 equals 1234.56 here, where a
        // comparison of texts would fail.
        if (cell.number) // as the sheet stores it: the nearest double, in up to 17 digits
            EXPECT_DOUBLE_EQ(cell.value.toDouble(), QString::fromLatin1(cases[i].value).toDouble()) << cases[i].text;
        else
            EXPECT_EQ(cell.value.toStdString(), cases[i].value) << cases[i].text;
        EXPECT_EQ(cell.format.toStdString(), cases[i].format) << cases[i].text;
    }
}

} // namespace
