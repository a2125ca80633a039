#pragma once
// Reads a symbol image back with zxing-cpp, so that the tests compare what a scanner gets with what was
// meant, byte for byte. The image is drawn at a few pixels per module inside a white quiet zone first, as a
// printed symbol would be seen.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <ZXing/ReadBarcode.h>

namespace kyx::test
{

inline QByteArray ReadSymbol(const QImage& symbol, ZXing::BarcodeFormat format, int pixelsPerModule = 3,
                             int rowScale = 1)
{
    const int quiet = 12 * pixelsPerModule;
    QImage canvas(symbol.width() * pixelsPerModule + 2 * quiet,
                  symbol.height() * pixelsPerModule * rowScale + 2 * quiet, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.drawImage(
            QRect(quiet, quiet, symbol.width() * pixelsPerModule, symbol.height() * pixelsPerModule * rowScale),
            symbol);
    }
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::ImageView view(canvas.constBits(), canvas.width(), canvas.height(), ZXing::ImageFormat::Lum,
                                int(canvas.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    const auto& bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace kyx::test
