#include "platform/text/Currency.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kyx
{
namespace
{

[[noreturn]] void overflow()
{
    throw std::overflow_error("Currency value out of range");
}

std::int64_t checkedMul(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return r;
}

std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        overflow();
    return r;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// scaled / 10^decimals as text, written straight from its digits (a record carries dozens of amounts): at
// least one digit before the point, "-" when scaled is negative; scaled may be the most negative number.
QString format(std::int64_t scaled, int decimals)
{
    auto magnitude = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    char16_t reversed[24]; // 20 digits, the point and the sign
    int n = 0, digits = 0;
    do {
        reversed[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        if (++digits == decimals)
            reversed[n++] = u'.';
    } while (magnitude > 0 || digits <= decimals);
    if (scaled < 0)
        reversed[n++] = u'-';
    QString text(n, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < n; ++i)
        out[i] = QChar(reversed[n - 1 - i]);
    return text;
}

// The whole number of digits text; none when a character is no digit (throws std::overflow_error when too large).
std::optional<std::int64_t> wholeUnitsOfText(QStringView digits)
{
    std::int64_t value = 0;
    for (QChar c : digits) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = checkedAdd(checkedMul(value, 10), c.unicode() - '0');
    }
    return value;
}

// value (in ten-thousandths) with the fraction's digits added, rounded to four places, halves to even; none when a
// character is no digit (throws std::overflow_error when too large).
std::optional<std::int64_t> withFractionOfText(std::int64_t value, QStringView fraction)
{
    std::int64_t frac = 0;
    int used = 0;
    int firstDropped = -1; // the fifth fraction digit, when there is one
    bool droppedMore = false; // any non-zero digit after the fifth
    for (QChar c : fraction) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        if (used < 4)
            frac = frac * 10 + digit;
        else if (used == 4)
            firstDropped = digit;
        else if (digit != 0)
            droppedMore = true;
        if (used < 5)
            ++used;
    }
    value = checkedAdd(value, frac * pow10(4 - std::min(used, 4)));
    // The dropped digits against one half of the last kept place, halves to even.
    if (firstDropped > 5 || (firstDropped == 5 && (droppedMore || value % 2 != 0)))
        value = checkedAdd(value, 1);
    return value;
}

} // namespace

std::int64_t roundHalfEven(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t q = value / divisor;
    const std::int64_t r = value % divisor; // carries the sign of value
    // Compare twice the remainder with the divisor without overflowing: r and divisor - |r| are both in range.
    const std::int64_t magnitude = r < 0 ? -r : r;
    const std::int64_t rest = divisor - magnitude;
    const bool up = magnitude > rest || (magnitude == rest && q % 2 != 0);
    if (!up)
        return q;
    return value < 0 ? q - 1 : q + 1;
}

Currency Currency::fromCents(std::int64_t cents)
{
    return Currency(checkedMul(cents, 100));
}

Currency Currency::fromWhole(std::int64_t units)
{
    return Currency(checkedMul(units, kScale));
}

std::optional<Currency> Currency::fromString(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QStringView whole = dot < 0 ? text : text.left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : text.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    try {
        const std::optional<std::int64_t> units = wholeUnitsOfText(whole);
        if (!units)
            return std::nullopt;
        const std::optional<std::int64_t> value = withFractionOfText(checkedMul(*units, kScale), fraction);
        if (!value)
            return std::nullopt;
        return Currency(negative ? -*value : *value);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The shortest text that reads back as the same double is the decimal amount the number was meant to be.
    return fromString(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

std::int64_t Currency::toCents() const
{
    return roundHalfEven(m_value, 100);
}

std::int64_t Currency::toScaled(int places) const
{
    return roundHalfEven(m_value, pow10(4 - std::clamp(places, 0, 4)));
}

QString Currency::toString() const
{
    int decimals = 4;
    std::int64_t scaled = m_value;
    while (decimals > 0 && scaled % 10 == 0) {
        scaled /= 10;
        --decimals;
    }
    return format(scaled, decimals);
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    return format(roundHalfEven(m_value, pow10(4 - decimals)), decimals);
}

Currency Currency::operator-() const
{
    return Currency(checkedMul(m_value, -1));
}

Currency Currency::operator+(Currency other) const
{
    return Currency(checkedAdd(m_value, other.m_value));
}

Currency Currency::operator-(Currency other) const
{
    std::int64_t r = 0;
    if (__builtin_sub_overflow(m_value, other.m_value, &r))
        overflow();
    return Currency(r);
}

Currency Currency::operator*(std::int64_t factor) const
{
    return Currency(checkedMul(m_value, factor));
}

} // namespace kyx
