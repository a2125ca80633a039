#pragma once
// Paints prepared pages on any paint device (an image, a PDF writer, a printer, a preview widget) and writes
// the file destinations that need nothing but painting.
#include "platform/report/PageModel.h"

#include <QImage>
#include <QList>

class QPainter;

namespace kyx::report
{

// Paints one page; dotsPerMm is the device's resolution, origin the page's top-left corner on the device.
void PaintPage(const PreparedPage& page, QPainter& painter, double dotsPerMm);

// Every page into one PDF file (vector text and shapes, images at their own resolution).
bool WritePdf(const PreparedReport& report, const QString& fileName, QString* error = nullptr);

// One page as an image at dotsPerMm, white background: the page as printed, scaled, its texts with it.
QImage RenderPage(const PreparedPage& page, double dotsPerMm);

// One image per page at dpi, white background.
QList<QImage> RenderImages(const PreparedReport& report, int dpi);

} // namespace kyx::report
