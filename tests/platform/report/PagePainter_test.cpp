#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/XlsxExport.h"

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
    EXPECT_TRUE(ZipEntry(file, "xl/sharedStrings.xml").contains("$1,234.56"));
}

} // namespace
