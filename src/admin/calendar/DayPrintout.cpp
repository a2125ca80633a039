/*
 * Lays out a calendar as pages of day columns, up to seven to a page, with sizes in millimetres.
 * DayPrintout sets the page, the hour labels and the column widths; AddDay fills each column with
 * a heading, a grid and the appointments that overlap the day. Items are appended in drawing
 * order, the grid before the appointments.
 */
#include "admin/calendar/DayPrintout.h"

#include <algorithm>

namespace pim
{
namespace
{

using kyx::report::PageItem;
using kyx::report::PreparedPage;

constexpr double kPageW = 215.9;
constexpr double kPageH = 279.4;
constexpr double kMargin = 12;
constexpr double kGutter = 16;
constexpr double kHeader = 8;
// Half-hour rows of one day; the 1800-second steps below depend on this number.
constexpr int kRows = 48;
constexpr int kDaysPerPage = 7;

PageItem Text(const QRectF& r, const QString& text, double points = 8, bool bold = false)
{
    PageItem item;
    item.kind = PageItem::Text;
    item.rect = r;
    item.text = text;
    item.style.pointSize = points;
    item.style.bold = bold;
    item.style.wordWrap = true;
    return item;
}

PageItem Box(const QRectF& r, double pen = 0.2)
{
    PageItem item;
    item.kind = PageItem::Rect;
    item.rect = r;
    item.penMm = pen;
    return item;
}

void AddDay(PreparedPage& page, const QDate& day, const QRectF& column, const QList<TAppt>& appts)
{
    const double rowH = (column.height() - kHeader) / kRows;
    page.items.append(Text(QRectF(column.left(), column.top(), column.width(), kHeader),
                           day.toString(QStringLiteral("dddd M/d/yyyy")), 8, true));
    for (int r = 0; r < kRows; ++r)
        page.items.append(Box(QRectF(column.left(), column.top() + kHeader + r * rowH, column.width(), rowH)));
    const QDateTime dayStart(day, QTime(0, 0));
    for (const TAppt& a : appts) {
        if (!a.Overlaps(day, day))
            continue;
        // Positions count in rows and are cut to the day, so an appointment from the day before
        // starts at row 0. The height is at least one row, to leave room for text: 09:15 to 09:30
        // gives from 18.5 and to 19, raised to 19.5.
        const double from = std::max<qint64>(dayStart.secsTo(a.Start), 0) / 1800.0;
        const double to = std::max(std::min<qint64>(dayStart.secsTo(a.End), 86400) / 1800.0, from + 1);
        const QRectF box(column.left() + 1, column.top() + kHeader + from * rowH, column.width() - 2,
                         (to - from) * rowH);
        page.items.append(Box(box, 0.4));
        page.items.append(Text(box.adjusted(0.8, 0.3, -0.5, 0),
                               a.Start.time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + a.Description,
                               7));
    }
}

} // namespace

kyx::report::PreparedReport DayPrintout(const QDate& first, int days, const QList<TAppt>& appts)
{
    kyx::report::PreparedReport report;
    report.title = QStringLiteral("Calendar");
    days = std::max(days, 1);
    for (int done = 0; done < days; done += kDaysPerPage) {
        const int onPage = std::min(kDaysPerPage, days - done);
        PreparedPage page;
        page.sizeMm = QSizeF(kPageW, kPageH);
        const double top = kMargin;
        const double height = kPageH - 2 * kMargin;
        // The columns share the width, so ten days make a page of seven columns and one of three
        // wider ones.
        const double colW = (kPageW - 2 * kMargin - kGutter) / onPage;
        // Must match the row height in AddDay, or the labels drift away from the grid.
        const double rowH = (height - kHeader) / kRows;
        for (int r = 0; r < kRows; r += 2)
            page.items.append(Text(QRectF(kMargin, top + kHeader + r * rowH, kGutter - 1, rowH),
                                   QTime(0, 0).addSecs(r * 1800).toString(QStringLiteral("HH:mm")), 7));
        for (int c = 0; c < onPage; ++c)
            AddDay(page, first.addDays(done + c),
                   QRectF(kMargin + kGutter + c * colW, top, colW, height), appts);
        report.pages.append(page);
    }
    return report;
}

} // namespace pim
