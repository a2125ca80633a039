#pragma once
// Where the texts of prepared pages do not fit: a text wider or taller than its cell (the painter clips it), and
// two texts whose printed extents overlap. Measured with the metrics of each item's own font on a 600 dpi page,
// the resolution the PDF is written at.
#include "platform/report/PageModel.h"

#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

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

// One line per fault: "page N: ... is clipped" or "page N: ... overlaps ...".
inline QStringList FitFaults(const kyx::report::PreparedReport& report)
{
    using kyx::report::PageItem;
    QStringList faults;
    for (int p = 0; p < report.pages.size(); ++p) {
        QList<std::pair<const PageItem*, QRectF>> inks;
        for (const PageItem& item : report.pages[p].items) {
            if (item.kind != PageItem::Text || item.text.trimmed().isEmpty())
                continue;
            const QRectF ink = fit::InkOf(item);
            const QRectF room = item.rect.adjusted(-fit::kSlackMm, -fit::kSlackMm, fit::kSlackMm, fit::kSlackMm);
            if (!room.contains(ink))
                faults << QStringLiteral("page %1: %2 is clipped (needs %3 x %4 mm)")
                              .arg(p + 1)
                              .arg(fit::Describe(item))
                              .arg(ink.width(), 0, 'f', 1)
                              .arg(ink.height(), 0, 'f', 1);
            inks.append({&item, ink.intersected(item.rect)});
        }
        for (int i = 0; i < inks.size(); ++i)
            for (int j = i + 1; j < inks.size(); ++j) {
                const QRectF shared = inks[i].second.intersected(inks[j].second);
                if (shared.width() > fit::kSlackMm && shared.height() > fit::kSlackMm)
                    faults << QStringLiteral("page %1: %2 overlaps %3")
                                  .arg(p + 1)
                                  .arg(fit::Describe(*inks[i].first), fit::Describe(*inks[j].first));
            }
    }
    return faults;
}

} // namespace rpttest
