/*
 * Checks that a PreparedReport written by Save comes back from Load with the same content, and
 * that Load answers an unusable file with no value and a reason. Each test uses a temporary folder
 * that is removed when the test ends.
 */
#include "platform/report/PageModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kyx::report;

TEST(PreparedReport, SavedPagesLoadBackUnchanged)
{
    PreparedReport report;
    report.title = QStringLiteral("Bundle");
    PageItem text;
    text.rect = QRectF(10, 20, 30, 5);
    text.text = QStringLiteral("Caf\u00e9 $1,234.56\nsecond line");
    text.style.bold = true;
    text.style.alignment = Qt::AlignRight;
    PageItem image;
    image.kind = PageItem::Image;
    image.rect = QRectF(0, 0, 20, 10);
    // Seven one-bit pixels do not fill a byte, and QImage pads each row to 32 bits, so row length
    // and width differ. Pixel (6, 2), compared at the end, is the last one of the image.
    image.image = QImage(7, 3, QImage::Format_Mono);
    image.image.fill(1);
    image.smooth = false;
    report.pages = {PreparedPage{QSizeF(215.9, 279.4), {text, image}}, PreparedPage{QSizeF(100, 50), {}}};

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Complete.rpt"));
    ASSERT_TRUE(report.Save(file));
    const auto loaded = PreparedReport::Load(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->title, report.title);
    EXPECT_EQ(loaded->Dump(), report.Dump());
    EXPECT_FALSE(loaded->pages[0].items[1].smooth);
    EXPECT_EQ(loaded->pages[0].items[1].image.pixel(6, 2), report.pages[0].items[1].image.pixel(6, 2));
}

TEST(PreparedReport, AForeignOrTruncatedFileIsRefusedWithAReason)
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("old.rpt"));
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QRP\x01 prepared report of another program");
    file.close();
    QString error;
    EXPECT_FALSE(PreparedReport::Load(foreign, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be read")));

    PreparedReport report;
    report.pages = {PreparedPage{QSizeF(100, 50), {PageItem{}}}};
    const QString whole = dir.filePath(QStringLiteral("whole.rpt"));
    ASSERT_TRUE(report.Save(whole));
    QFile cut(whole);
    // Cutting the tail leaves the start of the file intact, so the reason differs from the foreign
    // file's: "damaged", not "cannot be read".
    ASSERT_TRUE(cut.resize(cut.size() - 4));
    EXPECT_FALSE(PreparedReport::Load(whole, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("damaged")));
}
