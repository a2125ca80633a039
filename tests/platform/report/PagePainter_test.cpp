#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/XlsxExport.h"
#include "support/XlsxCells.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace kyx::report;

namespace
{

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
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
    QString error;
    EXPECT_FALSE(WritePdf(TwoPages(), dir.filePath(QStringLiteral("no/such/folder.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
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
    ASSERT_EQ(cells->size(), int(std::size(cases)));
    for (int i = 0; i < cells->size(); ++i) {
        const xlsxtest::TypedCell& cell = cells->at(i);
        EXPECT_EQ(cell.number, cases[i].number) << cases[i].text;
        if (cell.number) // as the sheet stores it: the nearest double, in up to 17 digits
            EXPECT_DOUBLE_EQ(cell.value.toDouble(), QString::fromLatin1(cases[i].value).toDouble()) << cases[i].text;
        else
            EXPECT_EQ(cell.value.toStdString(), cases[i].value) << cases[i].text;
        EXPECT_EQ(cell.format.toStdString(), cases[i].format) << cases[i].text;
    }
}

} // namespace
