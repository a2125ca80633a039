#pragma once
// Where the texts of prepared pages do not fit: a text wider or taller than its cell (the painter clips it), and
// two texts whose printed extents overlap. Measured with the metrics of each item's own font on a 600 dpi page,
// the resolution the PDF is written at, or from the pixels the preview paints at a zoom.
#include "platform/report/PageModel.h"
#include "platform/report/PagePainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <functional>

namespace rpttest
{

namespace fit
{

constexpr int kDpi = 600;
constexpr double kDotsPerMm = kDpi / 25.4;
constexpr double kSlackMm = 0.1; // rounding of the metrics; far below a character

inline QRectF ToDots(const QRectF& mm)
{
    return {mm.x() * kDotsPerMm, mm.y() * kDotsPerMm, mm.width() * kDotsPerMm, mm.height() * kDotsPerMm};
}

inline QRectF ToMm(const QRectF& dots)
{
    return {dots.x() / kDotsPerMm, dots.y() / kDotsPerMm, dots.width() / kDotsPerMm, dots.height() / kDotsPerMm};
}

// The extent the item's text takes when drawn in its cell, in mm, as the painter lays it out.
inline QRectF InkOf(const kyx::report::PageItem& item)
{
    static QImage device = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kDotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(kDotsPerMm * 1000));
        return image;
    }();
    kyx::report::RegisterFontSubstitutes();
    const QFontMetricsF metrics(kyx::report::FontOf(item.style), &device);
    int flags = int(item.style.alignment);
    if (item.style.wordWrap)
        flags |= Qt::TextWordWrap;
    return ToMm(metrics.boundingRect(ToDots(item.rect), flags, item.text));
}

inline QString Describe(const kyx::report::PageItem& item)
{
    return QStringLiteral("\"%1\" at %2,%3 (%4 mm wide)")
        .arg(item.text)
        .arg(item.rect.x(), 0, 'f', 1)
        .arg(item.rect.y(), 0, 'f', 1)
        .arg(item.rect.width(), 0, 'f', 1);
}

} // namespace fit

namespace fit
{

// The ink of one text as the preview paints it at dpi, in mm of the page: the text drawn alone by the preview's
// painter in its cell widened away from the side it is aligned to, so that nothing of it is cut off.
inline QRectF ShownInkOf(const kyx::report::PageItem& item, double dpi)
{
    const Qt::Alignment align = item.style.alignment;
    const double across = item.style.wordWrap ? 0 : 3 * item.rect.width() + 20;
    const double down = 3 * item.rect.height() + 10;
    QRectF cell = item.rect;
    cell.adjust(align & Qt::AlignRight ? -across : align & Qt::AlignHCenter ? -across / 2 : 0,
                align & Qt::AlignBottom ? -down : align & Qt::AlignVCenter ? -down / 2 : 0,
                align & (Qt::AlignRight | Qt::AlignHCenter) ? (align & Qt::AlignHCenter ? across / 2 : 0) : across,
                align & (Qt::AlignBottom | Qt::AlignVCenter) ? (align & Qt::AlignVCenter ? down / 2 : 0) : down);
    const QPointF margin(1, 1);
    kyx::report::PageItem alone = item;
    alone.rect = QRectF(margin, cell.size());
    const double dotsPerMm = dpi / 25.4;
    const QImage image = kyx::report::RenderPage({cell.size() + QSizeF(2, 2), {alone}}, dotsPerMm);
    QRect dots;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 192)
                dots |= QRect(x, y, 1, 1);
    if (dots.isEmpty())
        return {};
    const QRectF mm(dots.x() / dotsPerMm, dots.y() / dotsPerMm, dots.width() / dotsPerMm, dots.height() / dotsPerMm);
    return mm.translated(cell.topLeft() - margin);
}

// One line per fault, each text's extent given by inkOf and allowed slackMm beyond its cell.
inline QStringList Faults(const kyx::report::PreparedReport& report,
                          const std::function<QRectF(const kyx::report::PageItem&)>& inkOf, double slackMm)
{
    using kyx::report::PageItem;
    QStringList faults;
    for (int p = 0; p < report.pages.size(); ++p) {
        QList<std::pair<const PageItem*, QRectF>> inks;
        for (const PageItem& item : report.pages[p].items) {
            if (item.kind != PageItem::Text || item.text.trimmed().isEmpty())
                continue;
            const QRectF ink = inkOf(item);
            const QRectF room = item.rect.adjusted(-slackMm, -slackMm, slackMm, slackMm);
            if (!ink.isEmpty() && !room.contains(ink)) // a text too faint to show at a small zoom shows no fault
                faults << QStringLiteral("page %1: %2 is clipped (needs %3 x %4 mm)")
                              .arg(p + 1)
                              .arg(Describe(item))
                              .arg(ink.width(), 0, 'f', 1)
                              .arg(ink.height(), 0, 'f', 1);
            inks.append({&item, ink.intersected(item.rect)});
        }
        for (int i = 0; i < inks.size(); ++i)
            for (int j = i + 1; j < inks.size(); ++j) {
                const QRectF shared = inks[i].second.intersected(inks[j].second);
                if (shared.width() > slackMm && shared.height() > slackMm)
                    faults << QStringLiteral("page %1: %2 overlaps %3")
                                  .arg(p + 1)
                                  .arg(Describe(*inks[i].first), Describe(*inks[j].first));
            }
    }
    return faults;
}

} // namespace fit

// One line per fault: "page N: ... is clipped" or "page N: ... overlaps ...".
inline QStringList FitFaults(const kyx::report::PreparedReport& report)
{
    return fit::Faults(report, [](const kyx::report::PageItem& item) { return fit::InkOf(item); }, fit::kSlackMm);
}

// The same faults in the preview as shown at dpi (the screen's dots per inch times the zoom), read from the pixels
// it paints; a pixel of slack for the edges of the glyphs.
inline QStringList ShownFitFaults(const kyx::report::PreparedReport& report, double dpi)
{
    return fit::Faults(
        report, [dpi](const kyx::report::PageItem& item) { return fit::ShownInkOf(item, dpi); },
        std::max(fit::kSlackMm, 25.4 / dpi));
}

} // namespace rpttest
