/*
 * Converts dates between the eight-digit host text, the slashed screen text and QDate. Typed text
 * enters through ParseScreenText, which cuts it into fields with ExtractStr, widens a short year
 * with ExpandYear and leaves impossible days to QDate. The functions keep no state between calls,
 * and bad input comes back as a null date or an empty string.
 */
#include "framework/gui/DateMaskEditText.h"

namespace DateMaskText
{

QString DateToXOQStr(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QDate XOQStrToDate(const QString& xoqStr)
{
    const QString text = xoqStr.trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    // The whole text must read as one number, so "2024-1-5" stops here. "202401" passes, but its
    // empty day piece reads as 0 and QDate rejects it.
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number == 0)
        return {};
    const int year = text.left(4).toInt();
    const int month = text.mid(4, 2).toInt();
    const int day = text.mid(6, 2).toInt();
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

QString FormatMDYXOQStr(const QString& xoqStr)
{
    // Padding goes on the left, so the slashes keep their columns: "2024" gives "  /  /2024".
    const auto piece = [](const QString& s, int width) { return s.left(width).rightJustified(width, u' '); };
    return piece(xoqStr.mid(4, 2), 2) + u'/' + piece(xoqStr.mid(6, 2), 2) + u'/' + piece(xoqStr.left(4), 4);
}

QString ExtractStr(const QString& text, int fieldNo, QChar delimiter)
{
    if (fieldNo < 1)
        return {};
    int start = 0;
    for (int n = 1; n < fieldNo; ++n) {
        const int next = text.indexOf(delimiter, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const int end = text.indexOf(delimiter, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

bool IsNullText(const QString& text, bool allowZeroDate)
{
    QString rest = text;
    rest.remove(u' ').remove(u'/');
    if (rest.isEmpty())
        return true;
    if (!allowZeroDate)
        return false;
    bool ok = false;
    const qint64 number = rest.toLongLong(&ok);
    return ok && number == 0;
}

int ExpandYear(int year, int epoch)
{
    if (year >= 100)
        return year;
    // With epoch 1910, year 9 gives 1909, which is below it, so 2009; year 10 stays 1910.
    return year + 1900 < epoch ? year + 2000 : year + 1900;
}

QDate ParseScreenText(const QString& text, bool monthYear, int epoch)
{
    QString t = text;
    while (t.endsWith(u' '))
        t.chop(1);
    if (monthYear) {
        const int slash = t.indexOf(u'/');
        if (slash < 0)
            return {};
        // "03/2024" becomes "03/01/2024", so both modes share the three-field parsing below.
        t.insert(slash, QStringLiteral("/01"));
    }
    bool okMonth = false, okDay = false, okYear = false;
    const int month = ExtractStr(t, 1, u'/').trimmed().toInt(&okMonth);
    const int day = ExtractStr(t, 2, u'/').trimmed().toInt(&okDay);
    const int year = ExtractStr(t, 3, u'/').trimmed().toInt(&okYear);
    if (!okMonth || !okDay || !okYear || year < 0)
        return {};
    const QDate date(ExpandYear(year, epoch), month, day);
    return date.isValid() ? date : QDate();
}

QDate StepDate(const QDate& date, int direction, bool monthYear)
{
    if (!date.isValid())
        return {};
    // Counting from the 1st avoids clipped days: January 31 steps up to February 1.
    if (monthYear)
        return QDate(date.year(), date.month(), 1).addMonths(direction);
    return date.addDays(direction);
}

QString FormatScreenText(const QDate& date, bool monthYear)
{
    if (!date.isValid())
        return {};
    return date.toString(monthYear ? QStringLiteral("MM/yyyy") : QStringLiteral("MM/dd/yyyy"));
}

} // namespace DateMaskText
