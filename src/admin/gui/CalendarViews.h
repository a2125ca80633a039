#pragma once
// The calendar's views, drawn here: the day view (one column per day, half-hour rows, prime time shaded) and the
// glance views (a week or a month of day cells listing their appointments).
#include "admin/calendar/PimStore.h"

#include <QHash>
#include <QWidget>

class QScrollBar;

// What the views share: the appointments shown, the selected appointment and the selected days.
class TCalendarView : public QWidget
{
    Q_OBJECT
public:
    explicit TCalendarView(QWidget* parent = nullptr);

    void SetAppointments(const QList<pim::TAppt>& appts);
    QString SelectedKey() const { return m_selected; }
    void SelectAppt(const QString& keyId);
    // The first and last selected day (invalid when none).
    QDate SelectedFirst() const { return m_selFirst; }
    QDate SelectedLast() const { return m_selLast; }
    virtual QDate FirstDate() const = 0;
    virtual QDate LastDate() const = 0;

signals:
    void SelectionChanged();
    void OpenRequested();

protected:
    const QList<pim::TAppt>& Appts() const { return m_appts; }
    const QList<int>& OnDay(const QDate& day) const;
    void SetSelectedDays(const QDate& first, const QDate& last);
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QString m_selected;

private:
    QList<pim::TAppt> m_appts;
    QHash<QDate, QList<int>> m_byDay;
    QDate m_selFirst;
    QDate m_selLast;
};

class TDayView : public TCalendarView
{
    Q_OBJECT
public:
    static constexpr int RowsPerDay = 48; // half hours
    static constexpr int VisibleRows = 36;

    explicit TDayView(QWidget* parent = nullptr);

    void SetDays(const QDate& first, int count);
    QDate FirstDate() const override { return m_first; }
    QDate LastDate() const override { return m_first.addDays(m_count - 1); }
    int DayCount() const { return m_count; }
    int RowHeight() const { return m_rowHeight; }
    int TopRow() const;
    // The selected cells: rows firstRow .. lastRow on the selected days (false when none).
    bool CellSelection(int& firstRow, int& lastRow) const;
    void SelectCells(const QDate& first, const QDate& last, int firstRow, int lastRow);
    static QTime RowTime(int row);

    // Draws rows firstRow .. firstRow + rows - 1 into the rectangle (the printer uses it too).
    void Draw(QPainter& painter, const QRect& area, int firstRow, int rows, bool printing) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Where the rows and columns of one drawing fall.
    struct DayGrid {
        int firstRow, rows, rowH, colW;
        bool printing;
    };
    void DrawDayColumn(QPainter& p, const DayGrid& grid, int c) const;
    void DrawDayAppts(QPainter& p, const DayGrid& grid, int c) const;
    QRect GridArea() const;
    bool CellAt(const QPoint& pos, QDate& day, int& row) const;
    QString ApptAt(const QPoint& pos) const;

    QScrollBar* m_scroll;
    QDate m_first;
    int m_count = 1;
    int m_rowHeight = 16;
    int m_anchorRow = -1;
    QDate m_anchorDay;
    int m_rowFirst = -1;
    int m_rowLast = -1;
};

class TGlanceView : public TCalendarView
{
    Q_OBJECT
public:
    enum class Span { Week, Month };

    TGlanceView(Span span, QWidget* parent = nullptr);
    Span GetSpan() const { return m_span; }
    // Shows the week or month holding the date.
    void SetDate(const QDate& date);
    // The first day the view is about (Monday of the week, the first of the month).
    QDate FirstDate() const override { return m_first; }
    QDate LastDate() const override;
    // The first and last day drawn (the month grid shows whole weeks).
    QDate GridFirst() const;
    QDate GridLast() const { return GridFirst().addDays(Cells() - 1); }
    // One step on: a week, or a month (over a year boundary to January or December).
    void Step(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int Cells() const { return m_span == Span::Week ? 7 : 42; }
    static int Columns() { return 7; }
    QRect CellRect(int index) const;

    Span m_span;
    QDate m_first;
    // Appointment lines drawn in the last paint: their rectangles and keys (for clicks).
    mutable QList<QPair<QRect, QString>> m_lines;
};
