/*
 * Paints a calendar and turns mouse clicks back into days, half-hour rows and appointments. The
 * base class holds the appointments with an index from day to list positions, and the views read
 * that index both to paint and to find what was clicked. The index covers only the days around
 * those shown when SetAppointments runs, so a view's days must be set first and its appointments
 * after. In the day view, painting and hit testing repeat the same arithmetic for columns, rows
 * and lanes, and have to change together. Listeners of SelectionChanged read the selected key and
 * days from the view itself.
 */
#include "admin/gui/CalendarViews.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace
{

const QColor kPrimeTime(255, 255, 200);
const QColor kAppt(200, 220, 255);
const QColor kSelectedAppt(90, 140, 230);
const QColor kSelectedCell(180, 200, 240);
constexpr int kHeaderHeight = 20;
constexpr int kGutterWidth = 48;
// Rows count half hours from midnight, and the end row is exclusive: row 33 (16:30) is the last
// one shaded.
constexpr int kPrimeFirstRow = 16; // 08:00
constexpr int kPrimeEndRow = 34;   // 17:00
// The view opens at 06:00: the whole prime time shows, and the evening below it.
constexpr int kFirstShownRow = 12;
// OnDay returns a reference, so a day without appointments needs an empty list that outlives the
// call.
const QList<int> kNoAppts;

// Side-by-side places for the appointments of one day (in start order): an appointment takes the first place
// free at its start, so that only those that overlap share the column's width. The places and their count.
QPair<QList<int>, int> Lanes(const QList<pim::TAppt>& appts, const QList<int>& onDay)
{
    // With appointments at 09:00-10:00, 09:30-11:00 and 10:00-10:30 the lanes are 0, 1, 0 and the
    // count is 2: the third reuses lane 0, whose end has been reached. The result runs parallel to
    // onDay, not to appts.
    QList<int> lanes;
    QList<QDateTime> laneEnds;
    for (int index : onDay) {
        const pim::TAppt& a = appts[index];
        int lane = 0;
        // An end equal to the next start leaves the lane free, so back-to-back appointments stay
        // in one lane.
        while (lane < laneEnds.size() && laneEnds[lane] > a.Start)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.append(a.End);
        else
            laneEnds[lane] = a.End;
        lanes.append(lane);
    }
    // The count is at least 1 because the callers divide the column width by it, even on an empty
    // day.
    return {lanes, std::max(int(laneEnds.size()), 1)};
}

QString ApptText(const pim::TAppt& a)
{
    return a.Start.time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + a.Description;
}

} // namespace

TCalendarView::TCalendarView(QWidget* parent) : QWidget(parent)
{
    // StrongFocus takes the focus by click as well as by Tab; focusInEvent relies on it to
    // announce the view's selection.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TCalendarView::SetAppointments(const QList<pim::TAppt>& appts)
{
    // The list's order is kept within each day, and Lanes expects start order, so the caller has
    // to pass the appointments sorted by start.
    m_appts = appts;
    m_byDay.clear();
    for (int i = 0; i < m_appts.size(); ++i) {
        const pim::TAppt& a = m_appts[i];
        // An appointment over several days shows on each of them within the view's days.
        const QDate from = std::max(a.Start.date(), FirstDate().addDays(-7));
        // Cutting the range to a week around the view keeps an appointment lasting years from
        // filling the index day by day. The week in front also covers the month grid's leading
        // days, of which there are at most six.
        const QDate to = std::min(a.End.date(), LastDate().addDays(7));
        for (QDate d = from; d <= to; d = d.addDays(1))
            m_byDay[d].append(i);
    }
    // The selection is held by key, not by position, so it survives a reload in another order and
    // is dropped only when its appointment is gone.
    const bool stillThere =
        std::any_of(m_appts.begin(), m_appts.end(), [this](const pim::TAppt& a) { return a.KeyId == m_selected; });
    if (!stillThere && !m_selected.isEmpty()) {
        m_selected.clear();
        emit SelectionChanged();
    }
    update();
}

void TCalendarView::SelectAppt(const QString& keyId)
{
    // Selecting the same key again raises no signal, which keeps a listener that selects in its
    // turn from looping.
    if (m_selected == keyId)
        return;
    m_selected = keyId;
    update();
    emit SelectionChanged();
}

const QList<int>& TCalendarView::OnDay(const QDate& day) const
{
    // constFind adds no entry for an unknown day, as operator[] would on a non-const hash. The
    // reference returned holds only until the next SetAppointments.
    const auto it = m_byDay.constFind(day);
    return it == m_byDay.cend() ? kNoAppts : *it;
}

void TCalendarView::SetSelectedDays(const QDate& first, const QDate& last)
{
    // The days may come in either order, as when dragging backwards. Two invalid dates stay
    // invalid and so clear the selection.
    m_selFirst = std::min(first, last);
    m_selLast = std::max(first, last);
    update();
    emit SelectionChanged();
}

void TCalendarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press, so the press is handled here first:
    // the selection is then up to date when OpenRequested goes out. The signal follows even where
    // the press selected nothing.
    mousePressEvent(event);
    emit OpenRequested();
}

void TCalendarView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Nothing has changed in this view, but listeners learn that its selection is now the one with
    // the focus.
    emit SelectionChanged();
}

void TCalendarView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---- day view ---------------------------------------------------------------------------------------------------

TDayView::TDayView(QWidget* parent) : TCalendarView(parent), m_scroll(new QScrollBar(Qt::Vertical, this))
{
    // The top row runs from 0 to 48 - 36 = 12. At 12, the opening value, rows 12 to 47 show, which
    // is 06:00 to midnight.
    m_scroll->setRange(0, RowsPerDay - VisibleRows);
    m_scroll->setValue(kFirstShownRow);
    connect(m_scroll, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void TDayView::SetDays(const QDate& first, int count)
{
    m_first = first;
    // At least one day is kept, since the column width is found by dividing by m_count.
    m_count = std::max(count, 1);
    // The key and rows are cleared before SetSelectedDays, whose signal then finds no part of the
    // old selection. The appointments are not indexed again here; SetAppointments has to follow
    // for the new days.
    m_selected.clear();
    m_rowFirst = m_rowLast = -1;
    SetSelectedDays({}, {});
}

int TDayView::TopRow() const
{
    return m_scroll->value();
}

QTime TDayView::RowTime(int row)
{
    // Row 17 gives 17 * 1800 s = 08:30. QTime wraps at midnight, so row 48 would read 00:00 of the
    // same day.
    return QTime(0, 0).addSecs(row * 1800);
}

bool TDayView::CellSelection(int& firstRow, int& lastRow) const
{
    // On false the two output rows are left untouched.
    if (m_rowFirst < 0 || !SelectedFirst().isValid())
        return false;
    firstRow = m_rowFirst;
    lastRow = m_rowLast;
    return true;
}

void TDayView::SelectCells(const QDate& first, const QDate& last, int firstRow, int lastRow)
{
    // The rows are put in order and held to 0 .. 47, so a selection always names existing half
    // hours.
    m_rowFirst = std::clamp(std::min(firstRow, lastRow), 0, RowsPerDay - 1);
    m_rowLast = std::clamp(std::max(firstRow, lastRow), 0, RowsPerDay - 1);
    // Cells and an appointment are not selected together by this call: the key goes before the
    // signal is raised by SetSelectedDays.
    m_selected.clear();
    SetSelectedDays(first, last);
}

QRect TDayView::GridArea() const
{
    return QRect(0, 0, width() - m_scroll->width(), height());
}

void TDayView::resizeEvent(QResizeEvent* event)
{
    TCalendarView::resizeEvent(event);
    const int w = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - w, kHeaderHeight, w, height() - kHeaderHeight);
    // This rounded height is the one RowHeight() reports; Draw and CellAt each divide for
    // themselves and drop the fraction.
    m_rowHeight = std::max(qRound(double(height() - kHeaderHeight) / VisibleRows), 4);
}

void TDayView::Draw(QPainter& p, const QRect& area, int firstRow, int rows, bool printing) const
{
    // With an area 740 high and 36 rows, a row is (740 - 20) / 36 = 20 pixels. The lower limits of
    // 1 keep a very small area from giving zero or negative cells.
    const DayGrid grid{firstRow, rows, std::max((area.height() - kHeaderHeight) / std::max(rows, 1), 1),
                       std::max((area.width() - kGutterWidth) / m_count, 1), printing};
    p.save();
    // From here on all coordinates count from the area's corner, so the same code serves the
    // window and a printed page.
    p.translate(area.topLeft());
    p.fillRect(QRect(0, 0, area.width(), area.height()), Qt::white);
    for (int c = 0; c < m_count; ++c)
        DrawDayColumn(p, grid, c);
    p.setPen(Qt::black);
    // Every second row gets a label, which is the full hour as long as firstRow is even.
    for (int r = 0; r < rows; r += 2)
        p.drawText(QRect(0, kHeaderHeight + r * grid.rowH, kGutterWidth - 4, grid.rowH), Qt::AlignRight | Qt::AlignTop,
                   RowTime(firstRow + r).toString(QStringLiteral("HH:mm")));
    // Appointments take a second pass over the columns, because the cell shading would otherwise
    // paint over them.
    for (int c = 0; c < m_count; ++c)
        DrawDayAppts(p, grid, c);
    p.restore();
}

// A day's heading and its half-hour cells: the chosen ones marked, the prime hours shaded.
void TDayView::DrawDayColumn(QPainter& p, const DayGrid& grid, int c) const
{
    const QColor lines = grid.printing ? Qt::black : QColor(200, 200, 200);
    const QDate day = m_first.addDays(c);
    const int x = kGutterWidth + c * grid.colW;
    p.setPen(Qt::black);
    p.drawText(QRect(x, 0, grid.colW, kHeaderHeight), Qt::AlignCenter, day.toString(QStringLiteral("ddd M/d/yyyy")));
    for (int r = 0; r < grid.rows; ++r) {
        const int row = grid.firstRow + r;
        const QRect cell(x, kHeaderHeight + r * grid.rowH, grid.colW, grid.rowH);
        // On paper no selection is marked. On screen the chosen cells take precedence over the
        // prime-time shading.
        const bool chosen = !grid.printing && m_rowFirst >= 0 && day >= SelectedFirst() && day <= SelectedLast() &&
                            row >= m_rowFirst && row <= m_rowLast;
        if (chosen)
            p.fillRect(cell, kSelectedCell);
        else if (row >= kPrimeFirstRow && row < kPrimeEndRow)
            p.fillRect(cell, kPrimeTime);
        p.setPen(lines);
        p.drawRect(cell);
    }
}

// A day's appointments side by side in lanes where they overlap, each cut to the rows shown.
void TDayView::DrawDayAppts(QPainter& p, const DayGrid& grid, int c) const
{
    const QDate day = m_first.addDays(c);
    const QList<int>& list = OnDay(day);
    const auto [lanes, laneCount] = Lanes(Appts(), list);
    // Six pixels of the column are kept as margin, three on the left, and the rest is split among
    // the lanes. ApptAt repeats this formula.
    const int slotW = std::max((grid.colW - 6) / laneCount, 4);
    for (int k = 0; k < list.size(); ++k) {
        const pim::TAppt& a = Appts()[list[k]];
        const QDateTime dayStart(day, QTime(0, 0));
        // An appointment begun on an earlier day starts at midnight here, and one running on past
        // this day ends at 24:00.
        const qint64 from = std::max<qint64>(dayStart.secsTo(a.Start), 0);
        const qint64 to = std::min<qint64>(dayStart.secsTo(a.End), 24 * 3600);
        // Positions are in rows, fractions included: 09:00-10:30 with firstRow 12 gives top 6 and
        // bottom 9. With rows of 20 pixels the box starts at 20 + 120 = 140 and is 60 high.
        const double top = double(from) / 1800 - grid.firstRow;
        // A box is at least one row tall, so that a ten-minute appointment can still be read.
        const double bottom = std::max(double(to) / 1800 - grid.firstRow, top + 1);
        if (bottom <= 0 || top >= grid.rows)
            continue;
        const QRect box(kGutterWidth + c * grid.colW + 3 + lanes[k] * slotW,
                        kHeaderHeight + int(std::max(top, 0.0) * grid.rowH), slotW - 2,
                        int((std::min(bottom, double(grid.rows)) - std::max(top, 0.0)) * grid.rowH));
        const bool sel = !grid.printing && a.KeyId == m_selected;
        p.fillRect(box, sel ? kSelectedAppt : kAppt);
        p.setPen(Qt::black);
        p.drawRect(box);
        p.setPen(sel ? Qt::white : Qt::black);
        p.drawText(box.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ApptText(a));
    }
}

void TDayView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Draw(p, GridArea(), TopRow(), VisibleRows, false);
}

bool TDayView::CellAt(const QPoint& pos, QDate& day, int& row) const
{
    const QRect area = GridArea();
    const int colW = std::max((area.width() - kGutterWidth) / m_count, 1);
    const int rowH = std::max((area.height() - kHeaderHeight) / VisibleRows, 1);
    // The hour labels and the headings belong to no cell; day and row stay unset there.
    if (pos.x() < kGutterWidth || pos.y() < kHeaderHeight)
        return false;
    // Integer division leaves a few pixels over at the right and bottom edges; the limits count
    // them to the last column and keep the row within the day.
    const int c = std::min((pos.x() - kGutterWidth) / colW, m_count - 1);
    day = m_first.addDays(c);
    row = std::min(TopRow() + (pos.y() - kHeaderHeight) / rowH, RowsPerDay - 1);
    return true;
}

QString TDayView::ApptAt(const QPoint& pos) const
{
    QDate day;
    int row = 0;
    if (!CellAt(pos, day, row))
        return {};
    const QDateTime at(day, RowTime(row));
    const QList<int>& list = OnDay(day);
    const QRect area = GridArea();
    const int colW = std::max((area.width() - kGutterWidth) / m_count, 1);
    const auto [lanes, laneCount] = Lanes(Appts(), list);
    const int slotW = std::max((colW - 6) / laneCount, 4);
    // The lanes are worked out again as in DrawDayAppts. In the three margin pixels on the left
    // the dividend is negative but smaller than slotW, so it still gives lane 0.
    const int lane = (pos.x() - kGutterWidth - int(m_first.daysTo(day)) * colW - 3) / slotW;
    for (int k = 0; k < list.size(); ++k) {
        const pim::TAppt& a = Appts()[list[k]];
        // The whole half hour counts, not the exact pixel: 09:10-09:20 is hit anywhere in the
        // 09:00 row, as it starts by 09:29:59 and ends after 09:00.
        if (lanes[k] == lane && a.Start <= at.addSecs(1799) && a.End > at)
            return a.KeyId;
    }
    return {};
}

void TDayView::mousePressEvent(QMouseEvent* event)
{
    QDate day;
    int row = 0;
    if (!CellAt(event->position().toPoint(), day, row))
        return;
    const QString key = ApptAt(event->position().toPoint());
    m_anchorDay = day;
    m_anchorRow = row;
    // The cells come first because SelectCells clears the key; in the other order the clicked
    // appointment would lose its selection at once.
    SelectCells(day, day, row, row);
    if (!key.isEmpty())
        SelectAppt(key);
}

void TDayView::mouseMoveEvent(QMouseEvent* event)
{
    QDate day;
    int row = 0;
    if (!(event->buttons() & Qt::LeftButton) || m_anchorRow < 0 || !CellAt(event->position().toPoint(), day, row))
        return;
    // The anchor from the press stays fixed while the other end follows the pointer. Dragging
    // drops a selected appointment, since SelectCells clears it.
    SelectCells(m_anchorDay, day, m_anchorRow, row);
}

void TDayView::wheelEvent(QWheelEvent* event)
{
    // One notch of a common wheel is 120 units, so it moves three rows; turning it up lowers the
    // top row. The scroll bar holds the value within its range.
    m_scroll->setValue(m_scroll->value() - event->angleDelta().y() / 40);
}

// ---- week and month glance views --------------------------------------------------------------------------------

TGlanceView::TGlanceView(Span span, QWidget* parent) : TCalendarView(parent), m_span(span) {}

void TGlanceView::SetDate(const QDate& date)
{
    // dayOfWeek is 1 for Monday, so a Thursday (4) goes back three days.
    m_first = m_span == Span::Week ? date.addDays(1 - date.dayOfWeek()) : QDate(date.year(), date.month(), 1);
    SetSelectedDays({}, {});
    update();
}

QDate TGlanceView::LastDate() const
{
    // Going a month on and a day back finds the last day for months of any length.
    return m_span == Span::Week ? m_first.addDays(6) : m_first.addMonths(1).addDays(-1);
}

QDate TGlanceView::GridFirst() const
{
    // The month grid starts on the Monday on or before the first of the month.
    return m_first.addDays(1 - m_first.dayOfWeek());
}

void TGlanceView::Step(int direction)
{
    if (m_span == Span::Week) {
        SetDate(m_first.addDays(7 * direction));
        return;
    }
    // m_first is the first of a month here, so no day is cut off as it would be from the 31st.
    const QDate next = m_first.addMonths(direction);
    SetDate(next.isValid() ? next : QDate(m_first.year() + direction, direction > 0 ? 1 : 12, 1));
}

QRect TGlanceView::CellRect(int index) const
{
    const int rows = Cells() / Columns();
    const int w = width() / Columns();
    // A week is one row of cells, a month 42 / 7 = 6 rows, whatever the month's length.
    const int h = (height() - kHeaderHeight) / rows;
    return QRect((index % Columns()) * w, kHeaderHeight + (index / Columns()) * h, w, h);
}

void TGlanceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm = p.fontMetrics();
    const int line = fm.height();
    // The lines are rebuilt on each paint, so a click is matched with what is on the screen.
    m_lines.clear();
    for (int c = 0; c < Columns(); ++c)
        p.drawText(QRect(c * (width() / Columns()), 0, width() / Columns(), kHeaderHeight), Qt::AlignCenter,
                   QLocale::c().dayName(c + 1, QLocale::ShortFormat));
    for (int i = 0; i < Cells(); ++i) {
        const QDate day = GridFirst().addDays(i);
        const QRect cell = CellRect(i);
        const bool chosen = SelectedFirst().isValid() && day >= SelectedFirst() && day <= SelectedLast();
        const bool outside = day < m_first || day > LastDate();
        p.fillRect(cell, chosen ? kSelectedCell : outside ? QColor(240, 240, 240) : Qt::white);
        p.setPen(QColor(160, 160, 160));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(cell.adjusted(3, 1, -3, 0), Qt::AlignLeft | Qt::AlignTop,
                   m_span == Span::Week ? day.toString(QStringLiteral("MMM d")) : QString::number(day.day()));
        const QList<int>& list = OnDay(day);
        // A cell 100 high with lines of 16 fits (100 - 16 - 2) / 16 = 5 appointments below the
        // day's number.
        const int fits = std::max((cell.height() - line - 2) / line, 0);
        for (int k = 0; k < list.size() && k < fits; ++k) {
            const pim::TAppt& a = Appts()[list[k]];
            // The last line that fits gives way to a count when more are waiting: with 8
            // appointments and 5 lines, the fifth reads "+4 more", counting the one it displaces.
            const bool more = k == fits - 1 && list.size() > fits;
            const QRect r(cell.left() + 3, cell.top() + line * (k + 1) + 1, cell.width() - 6, line);
            if (!more && a.KeyId == m_selected) {
                p.fillRect(r, kSelectedAppt);
                p.setPen(Qt::white);
            }
            const QString text = more ? QStringLiteral("+%1 more").arg(list.size() - k) : ApptText(a);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, r.width()));
            p.setPen(Qt::black);
            // The "+n more" line is not recorded, so clicking it selects the day but no
            // appointment.
            if (!more)
                m_lines.append({r, a.KeyId});
        }
    }
}

void TGlanceView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    for (int i = 0; i < Cells(); ++i) {
        if (!CellRect(i).contains(pos))
            continue;
        const QDate day = GridFirst().addDays(i);
        // Shift extends from the first selected day: after the 10th, Shift on the 14th gives
        // 10-14. An earlier day becomes the new first day.
        if ((event->modifiers() & Qt::ShiftModifier) && SelectedFirst().isValid())
            SetSelectedDays(SelectedFirst(), day);
        else
            SetSelectedDays(day, day);
        break;
    }
    QString key;
    for (const auto& [rect, k] : m_lines)
        if (rect.contains(pos))
            key = k;
    // A click beside the lines leaves the key empty and so clears the selected appointment. The
    // signal below comes after the key is set, so listeners end up with the new day and key
    // together.
    m_selected = key;
    update();
    emit SelectionChanged();
}
