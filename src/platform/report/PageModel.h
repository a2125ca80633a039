#pragma once
// Prepared pages: what a report run produced, kept apart from the report that made it, so that a preview, a
// printer, a PDF or a spreadsheet can take them after the report object is gone, and so that a saved file can
// be played back. Positions and sizes are millimetres from the page's top-left corner.
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace kyx::report
{

struct TextStyle {
    QString family = QStringLiteral("Tahoma");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool operator==(const TextStyle&) const = default;
};

struct PageItem {
    enum Kind { Text, Rect, Line, Image };
    Kind kind = Text;
    QRectF rect; // mm
    QString text;
    TextStyle style;
    double penMm = 0.2; // Rect and Line
    bool filled = false;
    QImage image;       // Image: drawn to fill rect
    bool smooth = true; // false for barcodes: modules stay sharp
};

struct PreparedPage {
    QSizeF sizeMm;
    QList<PageItem> items;
};

class PreparedReport
{
public:
    QString title;
    QList<PreparedPage> pages;
    // Things that went wrong without stopping the run (a barcode the library refused, ...).
    QStringList warnings;

    int PageCount() const { return int(pages.size()); }
    // A plain-text listing of every page and item (0.1 mm resolution), for golden tests and diagnostics.
    QString Dump() const;

    // The program's own prepared-report file. Load fails with a reason for any other file, among them those
    // of the earlier Windows program, which cannot be read here.
    bool Save(const QString& fileName, QString* error = nullptr) const;
    static std::optional<PreparedReport> Load(const QString& fileName, QString* error = nullptr);
};

// Fonts named by the report layouts that Linux installs lack are drawn with metric-compatible ones.
void RegisterFontSubstitutes();
QFont FontOf(const TextStyle& style);

} // namespace kyx::report
