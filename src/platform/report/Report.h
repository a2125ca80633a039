#pragma once
// The banded report: a data source, bands laid out in millimetres, controls on the bands, and the events that
// let a report class decide per record what prints. Prepare() runs the layout and hands back prepared pages;
// the report object can be dropped afterwards.
//
// Order of bands on the page: title (first page), page header, column header, then per record the group
// headers whose key changed, the detail with its child bands and the sub-details, then the group footers and
// after the last record the summary; the page footer sits at the bottom of every page.
#include "platform/barcode/Barcode.h"
#include "platform/report/PageModel.h"

#include <QMarginsF>
#include <functional>
#include <memory>
#include <vector>

namespace kyx::report
{

// Page sizes and lengths in the units the layouts are written in.
constexpr double Inch(double inches)
{
    return inches * 25.4;
}
constexpr double TenthMm(double tenths)
{
    return tenths / 10.0;
}

struct PageSetup {
    QSizeF paperMm{Inch(8.5), Inch(11)}; // letter, portrait
    QMarginsF marginsMm{Inch(0.5), Inch(0.5), Inch(0.5), Inch(0.5)};
    // Moves everything printed by these amounts (a printer's or form's offset), mm.
    QPointF offsetMm;
};

// The rows a report prints.
class DataSource
{
public:
    virtual ~DataSource() = default;
    // Moves to the first row; false when there is none.
    virtual bool First() = 0;
    // Moves on; false after the last row.
    virtual bool Next() = 0;
    virtual QString Text(const QString& field) const = 0;
    virtual bool IsNull(const QString& field) const = 0;
};

enum class ControlKind { Label, DataText, Expression, Image, Shape, Barcode };
enum class ShapeKind { Rectangle, HorizontalLine, VerticalLine };

struct Control {
    QString name;
    ControlKind kind = ControlKind::Label;
    QRectF rect; // mm, relative to the band's top-left corner inside the margins
    // Bit mask of the form variants the control belongs to; SetDisplay enables it by its tag.
    int tag = 0;
    bool enabled = true;
    TextStyle style;
    QString caption;                                               // Label; also the prefix of DataText
    QString field;                                                 // DataText
    std::function<QString()> expression;                           // Expression
    std::function<void(Control& control, QString& value)> onPrint; // may change the value before it prints
    QImage image;                                                  // Image
    ShapeKind shape = ShapeKind::Rectangle;
    double penMm = 0.25;
    // Barcode: the symbol of barcodeData; nothing prints for empty data.
    barcode::Symbology symbology = barcode::Symbology::Code39;
    barcode::SymbolOptions symbolOptions;
    QByteArray barcodeData;
    // Barcode: size of one module (mm) and of one row (PDF417; Code 39 uses the rect's height).
    double moduleMm = 0.254;
    double rowMm = 0.762;
};

enum class BandType {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

struct Band {
    BandType type = BandType::Detail;
    QString name;
    double heightMm = 10;
    bool enabled = true;
    bool forceNewPage = false;
    // Runs before the band prints; setting print false skips it (and its child band).
    std::function<void(Band& band, bool& print)> beforePrint;
    std::vector<std::unique_ptr<Control>> controls;
    std::unique_ptr<Band> child;
    // GroupHeader: the key whose change starts a new group; footer: its group footer (may be null).
    std::function<QString()> groupKey;
    Band* footer = nullptr;
    // SubDetail: its own rows, or nullptr to print once per master record.
    DataSource* rows = nullptr;

    Control& Add(ControlKind kind, const QString& name, const QRectF& rectMm, int tag = 0);
    Control& AddLabel(const QString& caption, const QRectF& rectMm, const TextStyle& style = {}, int tag = 0);
    Control* Find(const QString& name) const;
    Band& AddChild(const QString& name, double heightMm);
    // Enables exactly the controls whose tag bits all lie in mask.
    void SetDisplay(int mask);
};

class Report
{
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;
    PageSetup page;
    DataSource* source = nullptr; // nullptr: needData decides how many records there are
    // Before anything prints; setting print false cancels the run (Prepare gives no pages).
    std::function<void(bool& print)> beforePrint;
    // Without a source: called before each record; false ends the records.
    std::function<bool()> needData;

    Band& AddBand(BandType type, const QString& name, double heightMm);
    Band* FindBand(const QString& name) const;

    // Lays the report out. Cancelled() tells whether beforePrint stopped it.
    PreparedReport Prepare();
    bool Cancelled() const { return m_cancelled; }
    // While preparing: the page being filled (1-based).
    int PageNumber() const { return m_pageNumber; }

private:
    class Run;
    std::vector<std::unique_ptr<Band>> m_bands;
    bool m_cancelled = false;
    int m_pageNumber = 0;
};

} // namespace kyx::report
