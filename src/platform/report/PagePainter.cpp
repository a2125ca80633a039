#include "platform/report/PagePainter.h"

#include "platform/text/SafeFile.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace kyx::report
{
namespace
{

QRectF ToDevice(const QRectF& mm, double dotsPerMm)
{
    return {mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm};
}

QPen PenOf(const PageItem& item, double dotsPerMm)
{
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, item.penMm * dotsPerMm));
    return pen;
}

void PaintText(const PageItem& item, QPainter& painter, const QRectF& box)
{
    painter.setFont(FontOf(item.style));
    painter.setPen(Qt::black);
    int flags = int(item.style.alignment);
    if (item.style.wordWrap)
        flags |= Qt::TextWordWrap;
    painter.drawText(box, flags, item.text);
}

void PaintItem(const PageItem& item, QPainter& painter, double dotsPerMm)
{
    const QRectF box = ToDevice(item.rect, dotsPerMm);
    switch (item.kind) {
    case PageItem::Text:
        PaintText(item, painter, box);
        break;
    case PageItem::Rect:
        painter.setPen(PenOf(item, dotsPerMm));
        painter.setBrush(item.filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        painter.drawRect(box);
        break;
    case PageItem::Line:
        painter.setPen(PenOf(item, dotsPerMm));
        painter.drawLine(box.topLeft(), box.bottomRight());
        break;
    case PageItem::Image:
        painter.setRenderHint(QPainter::SmoothPixmapTransform, item.smooth);
        painter.drawImage(box, item.image);
        break;
    }
}

} // namespace

void PaintPage(const PreparedPage& page, QPainter& painter, double dotsPerMm)
{
    RegisterFontSubstitutes();
    painter.save();
    for (const PageItem& item : page.items)
        PaintItem(item, painter, dotsPerMm);
    painter.restore();
}

// The file's own failure (a full disk shows first in the writer's start or at the flush), else what the PDF
// writer itself could not do.
static QString PdfFailure(const QFileDevice& file, const QString& otherwise)
{
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("%1 could not be written: %2").arg(file.fileName(), kyx::WriteFailure(file));
    return QStringLiteral("%1: %2").arg(file.fileName(), otherwise);
}

// Paints the pages into file, open for writing; false with error when not every byte reached it.
static bool PaintPdf(const PreparedReport& report, QFileDevice& file, QString* error)
{
    QPdfWriter writer(&file);
    constexpr int kDpi = 600;
    writer.setResolution(kDpi);
    writer.setTitle(report.title);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    for (int p = 0; p < report.pages.size(); ++p) {
        const PreparedPage& page = report.pages[p];
        writer.setPageSize(QPageSize(page.sizeMm, QPageSize::Millimeter));
        if (p == 0 ? !painter.begin(&writer) : !writer.newPage()) {
            if (error)
                *error = PdfFailure(file, QStringLiteral("the PDF could not be started."));
            return false;
        }
        PaintPage(page, painter, kDpi / 25.4);
    }
    if (report.pages.isEmpty())
        painter.begin(&writer); // an empty report still gives a valid one-page file
    // Every byte must be in the file before the PDF counts as written: the writer itself ignores failed writes.
    const bool ended = painter.end();
    if (!ended || !file.flush() || file.error() != QFileDevice::NoError) {
        if (error)
            *error = PdfFailure(file, QStringLiteral("the PDF could not be finished."));
        return false;
    }
    return true;
}

// Opens file for writing and paints the pages into it; false with error when it cannot be opened or not every byte
// reached it.
static bool OpenAndPaintPdf(const PreparedReport& report, QFileDevice& file, QString* error)
{
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return PaintPdf(report, file, error);
}

bool WritePdf(const PreparedReport& report, const QString& fileName, QString* error)
{
    if (kyx::NamesDeviceOrPipe(fileName)) {
        QFile file(fileName);
        return OpenAndPaintPdf(report, file, error);
    }
    // Written beside its final name and renamed only once whole: a PDF cut short (a full disk) never stands under
    // the name a reader would open, and a file of that name keeps its old content.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(false);
    if (!OpenAndPaintPdf(report, file, error)) {
        file.cancelWriting();
        return false;
    }
    // The rename comes after the file's sync, where a full disk may show last.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("%1 could not be written: %2").arg(fileName, kyx::WriteFailure(file));
        return false;
    }
    return true;
}

// Texts are laid out at the resolution the PDF is written at and the whole page scaled to the image's: at a
// screen's few dots per mm a font's size would be rounded to whole pixels and its glyphs hinted to the pixel grid,
// which widens some texts by several per cent and cuts them at their cells' edges.
QImage RenderPage(const PreparedPage& page, double dotsPerMm)
{
    constexpr double kLayoutDotsPerMm = 600 / 25.4;
    QImage image(qRound(page.sizeMm.width() * dotsPerMm), qRound(page.sizeMm.height() * dotsPerMm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kLayoutDotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(kLayoutDotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(dotsPerMm / kLayoutDotsPerMm, dotsPerMm / kLayoutDotsPerMm);
    PaintPage(page, painter, kLayoutDotsPerMm);
    painter.end();
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    return image;
}

QList<QImage> RenderImages(const PreparedReport& report, int dpi)
{
    QList<QImage> images;
    for (const PreparedPage& page : report.pages)
        images.append(RenderPage(page, dpi / 25.4));
    return images;
}

} // namespace kyx::report
