/*
 * Turns bytes into a monochrome image through libzint. Encode allocates a symbol, Configure sets
 * its options, the library renders into the symbol's own bitmap, and ToImage copies that into a
 * QImage before the symbol is freed. A failure comes back as text in the result, with the image
 * left null.
 */
#include "platform/barcode/Barcode.h"

#include "platform/barcode/ZintLibrary.h"

#include <memory>
#include <zint.h>

namespace kyx::barcode
{
namespace
{

// Frees the symbol together with the bitmap it owns, whichever way Encode returns.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

void Configure(zint_symbol& symbol, Symbology symbology, const SymbolOptions& options)
{
    symbol.input_mode = DATA_MODE;
    symbol.show_hrt = 0; // the certificates print their own human-readable line
    symbol.whitespace_width = 0;
    symbol.border_width = 0;
    symbol.scale = 0.5f; // one pixel per module in the raster output
    if (symbology == Symbology::Code39) {
        symbol.symbology = BARCODE_CODE39;
        symbol.option_2 = 0; // no check character: the number is printed as it is stored
        symbol.height = float(options.heightModules);
    } else {
        symbol.symbology = BARCODE_PDF417;
        symbol.option_1 = options.pdfEccLevel;
        symbol.option_2 = options.pdfColumns;
    }
}

// The raster buffer holds three bytes (RGB) per pixel; dark pixels are bars.
QImage ToImage(const zint_symbol& symbol)
{
    QImage image(symbol.bitmap_width, symbol.bitmap_height, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    // The bitmap has no padding between rows, so one pointer runs through it: at a width of 100,
    // row 1 starts at byte 300. Testing the red byte is enough for black on white.
    const unsigned char* pixel = symbol.bitmap;
    for (int y = 0; y < symbol.bitmap_height; ++y)
        for (int x = 0; x < symbol.bitmap_width; ++x, pixel += 3)
            if (pixel[0] < 128)
                image.setPixel(x, y, 1);
    return image;
}

} // namespace

Symbol Encode(Symbology symbology, const QByteArray& data, const SymbolOptions& options)
{
    Symbol result;
    if (data.isEmpty())
        return result;
    SymbolPtr symbol(ZBarcode_Create());
    // Null when the library did not load or could not allocate; an empty LibraryProblem() means it
    // did load.
    if (!symbol) {
        const QString problem = LibraryProblem();
        result.error = problem.isEmpty() ? QStringLiteral("The barcode library could not allocate a symbol.") : problem;
        return result;
    }
    Configure(*symbol, symbology, options);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const int code = ZBarcode_Encode_and_Buffer(symbol.get(), bytes, int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (code >= ZINT_ERROR || symbol->bitmap == nullptr) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    result.image = ToImage(*symbol);
    result.rows = symbol->rows;
    result.modules = symbol->width;
    return result;
}

} // namespace kyx::barcode
