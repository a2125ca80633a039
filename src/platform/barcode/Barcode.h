#pragma once
// Barcode symbols drawn by libzint: the PDF417 of the certificates' registration data and the Code 39 of the
// certificate number. A symbol comes back as a monochrome image with one pixel per module across and the
// symbology's row height down, so that a report can scale it to any resolution without resampling artefacts.
//
// The data are bytes, taken as they are (zint's binary input mode): the certificates hand over single-byte
// Windows-1252 text, and no ECI or UTF-8 conversion must change what a scanner reads.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace kyx::barcode
{

enum class Symbology { Code39, Pdf417 };

struct SymbolOptions {
    // PDF417: error-correction level 0..8 (scanners of registration cards expect at least 3) and the number of
    // data columns (0: the library chooses).
    int pdfEccLevel = 5;
    int pdfColumns = 0;
    // Code 39: the bar height in modules (the narrow bar is one module).
    int heightModules = 40;
};

struct Symbol {
    QImage image;    // Format_Mono, black bars on white; null when the symbol could not be made
    QString error;   // why not, from the library
    int rows = 0;    // PDF417 rows (1 for Code 39)
    int modules = 0; // width in modules
    bool ok() const { return !image.isNull(); }
};

// Encodes data as a symbol. An empty text gives no symbol and no error: there is nothing to draw.
Symbol Encode(Symbology symbology, const QByteArray& data, const SymbolOptions& options = {});

} // namespace kyx::barcode
