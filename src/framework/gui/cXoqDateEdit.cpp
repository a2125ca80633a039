/*
 * Shows dates as month/day/year and colours the popup calendar's weekend red, setting all seven
 * days so the locale's weekend does not matter.
 */
#include "framework/gui/cXoqDateEdit.h"

#include <QCalendarWidget>
#include <QTextCharFormat>

TXoqDateEdit::TXoqDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    setCalendarPopup(true);
    // Null while the calendar popup is off, so setCalendarPopup(true) must come first.
    QCalendarWidget* calendar = calendarWidget();
    QTextCharFormat weekday = calendar->weekdayTextFormat(Qt::Monday);
    QTextCharFormat weekend = weekday;
    weekend.setForeground(Qt::red);
    for (int day = Qt::Monday; day <= Qt::Friday; ++day)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
}
