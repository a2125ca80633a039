/*
 * Turns field values into text and checks them against bounds that are themselves given as text.
 * The range check picks a comparison by field type, and each comparison hands a small function to
 * one shared bounds test, which holds the rules for missing and unreadable bounds. Currency is
 * compared digit by digit, so binary rounding of the text cannot change a verdict. Two-digit years
 * are read relative to today's date, so the same text can mean another year later on.
 */
#include "Lib/validation/CDVValues.h"

#include "platform/text/Clock.h"
#include "platform/text/Currency.h"

#include <QRegularExpression>

namespace {

// Outcome of comparing a value with a bound: below, equal, above, or no comparison possible.
using Order = std::optional<int>;

int compareInt(qint64 a, qint64 b)
{
    // Comparing rather than subtracting avoids overflow when the two numbers are far apart.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// An exact decimal number taken apart: sign, integer digits without leading zeros and
// fraction digits without trailing zeros.
struct Decimal {
    bool negative = false;
    QString whole;
    QString fraction;
};

std::optional<Decimal> parseDecimal(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    // Digits may be missing on one side of the point but not on both: ".5" and "5." are numbers,
    // "." is not.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    Decimal d;
    d.whole = m.captured(2);
    while (d.whole.startsWith(u'0'))
        d.whole.remove(0, 1);
    d.fraction = m.captured(3);
    while (d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    // Zero carries no minus sign, so "-0.00" equals "0". As an example of the whole, "-007.50"
    // becomes negative, whole "7", fraction "5".
    d.negative = m.captured(1) == QLatin1String("-") && !(d.whole.isEmpty() && d.fraction.isEmpty());
    return d;
}

int compareMagnitude(const Decimal& a, const Decimal& b)
{
    // Without leading zeros the number with more integer digits is the larger one, and with equal
    // lengths the order of the characters is the order of the numbers. This is why parseDecimal
    // must strip the zeros first.
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int c = a.whole.compare(b.whole); c != 0)
        return c < 0 ? -1 : 1;
    const qsizetype n = qMax(a.fraction.size(), b.fraction.size());
    // Fractions are lined up from the point: 0.5 against 0.25 compares "50" with "25" and comes
    // out larger.
    const int c = a.fraction.leftJustified(n, u'0').compare(b.fraction.leftJustified(n, u'0'));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareDecimal(const Decimal& a, const Decimal& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int c = compareMagnitude(a, b);
    // Among negative numbers the larger magnitude is the smaller value: for -3 against -2 the
    // magnitudes give 1, which turns into -1.
    return a.negative ? -c : c;
}

std::optional<qint64> toInteger(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> toFloat(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<QDateTime> valueToDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    // A plain date counts as midnight of that day, the same as a text without a time.
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: return value.toDateTime();
    default: return CDVTextToDateTime(CDVVarToStr(value));
    }
}

// Checks one bound; `compare(bound)` answers how the value lies against it.
template <typename Compare>
bool withinBounds(const QString& minValue, const QString& maxValue, Compare compare)
{
    // Both bounds are inclusive. An empty bound is skipped without a comparison, while one that
    // cannot be compared gives no order and fails the check.
    if (!minValue.isEmpty()) {
        const Order o = compare(minValue);
        if (!o || *o < 0)
            return false;
    }
    if (!maxValue.isEmpty()) {
        const Order o = compare(maxValue);
        if (!o || *o > 0)
            return false;
    }
    return true;
}

bool textInRange(const QString& text, const QString& minValue, const QString& maxValue)
{
    return withinBounds(minValue, maxValue, [&](const QString& bound) -> Order {
        // Numbers held as text follow character order here, so "10" lies below "9". An empty text
        // lies below any minimum that is set and so fails it.
        const int c = text.compare(bound, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    });
}

bool integerInRange(const QString& text, const QString& minValue, const QString& maxValue)
{
    // An empty value counts as 0 like any other text that is not an integer, so with a minimum of
    // 1 an empty integer field is out of range.
    const qint64 v = toInteger(text).value_or(0);
    return withinBounds(minValue, maxValue, [&](const QString& bound) -> Order {
        const std::optional<qint64> b = toInteger(bound);
        return b ? Order(compareInt(v, *b)) : std::nullopt;
    });
}

bool floatInRange(const QString& text, const QString& minValue, const QString& maxValue)
{
    const std::optional<double> v = toFloat(text);
    if (!v)
        return false;
    return withinBounds(minValue, maxValue, [&](const QString& bound) -> Order {
        const std::optional<double> b = toFloat(bound);
        if (!b)
            return std::nullopt;
        return *v < *b ? -1 : (*v > *b ? 1 : 0);
    });
}

bool currencyInRange(const QString& text, const QString& minValue, const QString& maxValue)
{
    const std::optional<Decimal> v = parseDecimal(text);
    if (!v)
        return false;
    return withinBounds(minValue, maxValue, [&](const QString& bound) -> Order {
        // The bound passes through the money type, while the value keeps all its digits: 10.00001
        // lies above a maximum of 10.
        const std::optional<kyx::Currency> money = kyx::Currency::fromString(bound);
        if (!money)
            return std::nullopt;
        // The result is dereferenced without a test, so the money text must stay a plain decimal
        // that parseDecimal accepts, without currency sign or thousands separators.
        return compareDecimal(*v, *parseDecimal(money->toString()));
    });
}

bool dateInRange(const QVariant& value, const QString& minValue, const QString& maxValue)
{
    const std::optional<QDateTime> v = valueToDateTime(value);
    if (!v)
        return false;
    return withinBounds(minValue, maxValue, [&](const QString& bound) -> Order {
        const std::optional<QDateTime> b = CDVTextToDateTime(bound);
        if (!b)
            return std::nullopt;
        // The time of day counts: a value of 03/15/2024 10:00 lies above a maximum of 03/15/2024,
        // which means midnight.
        return *v < *b ? -1 : (*v > *b ? 1 : 0);
    });
}

int fourDigitYear(int year, int digits)
{
    // The number of digits typed decides, not the size of the number, so "0024" stays year 24
    // while "24" is expanded.
    if (digits > 2)
        return year;
    // Two-digit years fall within the fifty years around the current one.
    const int current = kyx::Today().year();
    // If the current year is 2024 the pivot is 1974: 80 becomes 1980, while 30 first gives 1930,
    // lies below the pivot and becomes 2030. The window runs from 1974 to 2073 and moves on with
    // the clock.
    const int pivot = current - 50;
    int full = (pivot / 100) * 100 + year;
    if (full < pivot)
        full += 100;
    return full;
}

} // namespace

QString CDVVarToStr(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = dt.date().toString(QStringLiteral("MM/dd/yyyy"));
        // A time of midnight is left out, so such a value has the same text as a plain date.
        if (dt.time() != QTime(0, 0))
            text += u' ' + dt.time().toString(QStringLiteral("hh:mm:ss"));
        return text;
    }
    case QMetaType::Double:
    // Fifteen digits hide binary noise: the sum of 0.1 and 0.2 reads "0.3".
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

bool CDVIsEmptyValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    // Text made only of blanks is a value, as nothing is trimmed here.
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

std::optional<QDateTime> CDVTextToDateTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The text has the month first, while QDate takes year, month, day. It also rejects days that
    // do not exist, such as 02/30.
    const QDate date(fourDigitYear(m.captured(3).toInt(), int(m.captured(3).size())), m.captured(1).toInt(),
                     m.captured(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Parts of the time that are absent convert to 0, so a date alone gives midnight.
    int hour = m.captured(4).toInt();
    const QString ampm = m.captured(7).toUpper();
    // Twelve is the special hour: 12:30 AM becomes 0:30 and 12:30 PM stays 12:30, while 1:05 PM
    // becomes 13:05.
    if (ampm == QLatin1String("PM") && hour < 12)
        hour += 12;
    else if (ampm == QLatin1String("AM") && hour == 12)
        hour = 0;
    const QTime time(hour, m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

bool CDVIsInRange(CDVFieldType type, const QVariant& value, const QString& minValue, const QString& maxValue)
{
    // With no bounds at all even a value that does not convert passes.
    if (minValue.isEmpty() && maxValue.isEmpty())
        return true;
    const QString text = CDVVarToStr(value);
    switch (type) {
    case CDVFieldType::String: return textInRange(text, minValue, maxValue);
    case CDVFieldType::SmallInt:
    case CDVFieldType::Integer:
    case CDVFieldType::Word: return integerInRange(text, minValue, maxValue);
    case CDVFieldType::Float: return text.isEmpty() || floatInRange(text, minValue, maxValue);
    case CDVFieldType::Currency: return text.isEmpty() || currencyInRange(text, minValue, maxValue);
    case CDVFieldType::Date:
    // The value itself is passed on, not its text, so a real date or date and time is compared
    // without being parsed again.
    case CDVFieldType::DateTime: return text.isEmpty() || dateInRange(value, minValue, maxValue);
    default: return true;
    }
}
