/*
 * Converts dates, times and numbers to INI text and back, and date-times to serial day counts and
 * back. Writing yields one fixed form; reading dates, times and floats trims the text and accepts
 * more forms. The date-time functions are built from the date and time ones, so a format change
 * there carries over. Text that cannot be read gives nullopt, which leaves the default to the
 * caller.
 */
#include "framework/cIniValueText.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace
{

const QDate kSerialOrigin(1899, 12, 30);
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

std::optional<QTime> parseTimeWith(const QString& text, const QStringList& formats)
{
    for (const QString& format : formats) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

} // namespace

QDateTime DateTimeFromSerial(double days)
{
    // The day part is cut toward zero and the fraction is added as time of day, even before the
    // origin: -1.25 is day -1 plus 0.25, so 29 December 1899 at 06:00.
    const double whole = std::trunc(days);
    const auto ms = static_cast<qint64>(std::llround(std::fabs(days - whole) * kMsPerDay));
    const QDate date = kSerialOrigin.addDays(static_cast<qint64>(whole));
    // A fraction that rounds up to a full 86,400,000 ms is held at 23:59:59.999, so the date does
    // not slip to the next day.
    return QDateTime(date, QTime(0, 0)).addMSecs(std::min(ms, kMsPerDay - 1));
}

double SerialFromDateTime(const QDateTime& value)
{
    const qint64 days = kSerialOrigin.daysTo(value.date());
    const double fraction = static_cast<double>(value.time().msecsSinceStartOfDay()) / kMsPerDay;
    // On a negative day the time moves the value away from zero, mirroring DateTimeFromSerial: day
    // -1 at 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

QString FormatIniDate(QDate value)
{
    return value.toString(QStringLiteral("MM/dd/yyyy"));
}

QString FormatIniTime(QTime value)
{
    return QLocale::c().toString(value, QStringLiteral("hh:mm:ss AP"));
}

QString FormatIniDateTime(const QDateTime& value)
{
    const QTime time = value.time();
    if (time.msecsSinceStartOfDay() == 0)
        return FormatIniDate(value.date());
    return FormatIniDate(value.date()) + QLatin1Char(' ') + FormatIniTime(time);
}

QString FormatIniFloat(double value)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    return QString::number(value, 'g', 15);
}

std::optional<QDate> ParseIniDate(QStringView text)
{
    const QDate date = QDate::fromString(text.trimmed().toString(), QStringLiteral("M/d/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> ParseIniTime(QStringView text)
{
    const QString t = text.trimmed().toString();
    static const QStringList twelveHour = {QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP"),
                                           QStringLiteral("h:mm:ssAP"), QStringLiteral("h:mmAP")};
    static const QStringList twentyFourHour = {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")};
    if (auto time = parseTimeWith(t, twelveHour))
        return time;
    return parseTimeWith(t, twentyFourHour);
}

std::optional<QDateTime> ParseIniDateTime(QStringView text)
{
    text = text.trimmed();
    // Only the first blank splits, so in "03/07/2024 01:05:00 PM" the blank before PM stays with
    // the time.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const auto date = ParseIniDate(blank < 0 ? text : text.left(blank));
    if (!date)
        return std::nullopt;
    if (blank < 0)
        return QDateTime(*date, QTime(0, 0));
    const auto time = ParseIniTime(text.mid(blank + 1));
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

std::optional<double> ParseIniFloat(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<kyx::Currency> ParseIniCurrency(QStringView text)
{
    return kyx::Currency::fromString(text);
}
