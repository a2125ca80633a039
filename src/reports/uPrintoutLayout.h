#pragma once
// The plain layout pieces the printouts share: captions with their values, text blocks, headings and rules on
// letter paper, in a font every Debian installation has. None of it imitates a state form.
#include "platform/report/Report.h"

#include <QMap>
#include <functional>

namespace printlayout
{

inline const QString kFamily = QStringLiteral("Liberation Sans");

inline kyx::report::TextStyle Font(double points, bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
                                   bool wrap = false)
{
    kyx::report::TextStyle style;
    style.family = kFamily;
    style.pointSize = points;
    style.bold = bold;
    style.alignment = align;
    style.wordWrap = wrap;
    return style;
}

// The values of the record being printed, read by the controls when the band prints.
class Values
{
public:
    void Set(QMap<QString, QString> values) { m_values = std::move(values); }
    QString Get(const QString& key) const { return m_values.value(key); }
    std::function<QString()> Of(const QString& key) const
    {
        return [this, key] { return m_values.value(key); };
    }

private:
    QMap<QString, QString> m_values;
};

struct Grid {
    double row = 3.6;    // mm per line
    double caption = 36; // caption width
    double value = 58;   // value width
    double points = 8;   // value font size
};

// A caption at (x, y) and beside it the value of key; returns the value control.
inline kyx::report::Control& Field(kyx::report::Band& band, const Values& values, const QString& caption,
                                   const QString& key, double x, double y, int tag = 0, const Grid& grid = {},
                                   double lines = 1)
{
    band.AddLabel(caption, {x, y, grid.caption, grid.row}, Font(grid.points - 0.5, true), tag);
    kyx::report::Control& control =
        band.Add(kyx::report::ControlKind::Expression, key, {x + grid.caption, y, grid.value, grid.row * lines}, tag);
    control.style = Font(grid.points, false, Qt::AlignLeft | Qt::AlignTop, lines > 1);
    control.expression = values.Of(key);
    return control;
}

// The value of key as a block of lines.
inline kyx::report::Control& Block(kyx::report::Band& band, const Values& values, const QString& key,
                                   const QRectF& rect, int tag = 0, double points = 8)
{
    kyx::report::Control& control = band.Add(kyx::report::ControlKind::Expression, key, rect, tag);
    control.style = Font(points, false, Qt::AlignLeft | Qt::AlignTop, true);
    control.expression = values.Of(key);
    return control;
}

inline void Rule(kyx::report::Band& band, double x, double y, double width, int tag = 0, double pen = 0.2)
{
    kyx::report::Control& rule = band.Add(kyx::report::ControlKind::Shape, QString(), {x, y, width, 0}, tag);
    rule.shape = kyx::report::ShapeKind::HorizontalLine;
    rule.penMm = pen;
}

// A heading with a rule under it; returns the height it takes.
inline double Heading(kyx::report::Band& band, const QString& text, double x, double y, double width, int tag = 0)
{
    band.AddLabel(text, {x, y, width, 4}, Font(9, true), tag);
    Rule(band, x, y + 4.2, width, tag);
    return 5.2;
}

inline constexpr double kWidth = 190.5; // letter less the half-inch margins

// Printed on each plain page that stands where the state prints its own form.
inline void PlainFormNote(kyx::report::Band& band, double y, int tag = 0, double x = 0, double width = kWidth)
{
    band.AddLabel(QStringLiteral("Plain layout: not the state's pre-printed form."), {x, y, width, 3},
                  Font(6, false, Qt::AlignRight | Qt::AlignTop), tag);
}

// The registration barcode (PDF417, ten columns) at the right of a plain certificate's second page, its top at y.
inline void RegistrationBarcode(kyx::report::Band& band, double y, int tag)
{
    kyx::report::Control& pdf =
        band.Add(kyx::report::ControlKind::Barcode, QStringLiteral("RegBarCodeImage"), {100, y, 87, 40}, tag);
    pdf.symbology = kyx::barcode::Symbology::Pdf417;
    pdf.symbolOptions.pdfColumns = 10;
    pdf.moduleMm = 0.33;
    pdf.rowMm = 1.0;
}

// The owner's acknowledgement of the litter notice with the signature line under it, at the right of a plain
// certificate's second page, and the plain-form note under the page.
inline void AcknowledgementAndSignature(kyx::report::Band& band, int tag)
{
    band.AddLabel(QStringLiteral("I hereby acknowledge this day that I have received\nnotice of the provisions of "
                                 "Section 3709 of the Vehicle\nCode"),
                  {100, 72, 87, 12}, Font(7, false, Qt::AlignLeft | Qt::AlignTop, true), tag);
    Rule(band, 100, 89, 87, tag, 0.25);
    band.AddLabel(QStringLiteral("SIGNATURE"), {100, 89.5, 87, 3.4}, Font(6.5), tag);
    PlainFormNote(band, 100, tag, 3, 184);
}

} // namespace printlayout
