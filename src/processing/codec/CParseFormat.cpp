// The host's text forms of dates, integers, amounts and flags, and the decoding of escaped characters.
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "processing/codec/CParse.h"

#include <stdexcept>

namespace kyx
{
namespace
{

// Digits only (no sign, no blanks); nullopt otherwise or on overflow.
std::optional<qint64> digitsValue(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c.unicode() - '0', &value))
            return std::nullopt;
    }
    return value;
}

// An integer as the platform reads one: leading blanks, an optional sign, digits.
std::optional<qint64> integerValue(const QString& text)
{
    QStringView v(text);
    while (!v.isEmpty() && v.front() == QLatin1Char(' '))
        v = v.mid(1);
    bool negative = false;
    if (!v.isEmpty() && (v.front() == QLatin1Char('-') || v.front() == QLatin1Char('+'))) {
        negative = v.front() == QLatin1Char('-');
        v = v.mid(1);
    }
    const auto value = digitsValue(v);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

// Two-digit years: the year in this century unless that lies more than five years ahead.
int widenYear(int twoDigits)
{
    int year = 2000 + twoDigits;
    if (year > kyx::Today().year() + 5)
        year -= 100;
    return year;
}

// A digit 0-9 or an upper-case letter A-Z (10-35) of an "=" escape; -1 otherwise.
int escapeDigit(QChar c)
{
    if (c.unicode() >= '0' && c.unicode() <= '9')
        return c.unicode() - '0';
    if (c.unicode() >= 'A' && c.unicode() <= 'Z')
        return c.unicode() - 'A' + 10;
    return -1;
}

bool isZeroDate(const QDate& date)
{
    return !date.isValid() || date == QDate(1899, 12, 30);
}

} // namespace

// A stored date "yyyy-MM-dd" as QDate::fromString(text, Qt::ISODate) reads it, without its general parser where
// the text is exactly that form (every stored date is).
QDate TParse::ReadStoredDate(QStringView text)
{
    const auto digit = [&](qsizetype i) { return text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; };
    const auto number = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i)
            value = value * 10 + (text[i].unicode() - u'0');
        return value;
    };
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return QDate::fromString(text, Qt::ISODate);
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!digit(i))
            return QDate::fromString(text, Qt::ISODate);
    }
    const int year = number(0, 4);
    if (year == 0) // no such year: as the general parser has it
        return QDate::fromString(text, Qt::ISODate);
    return QDate(year, number(5, 2), number(8, 2));
}

QString TParse::FormatOutDate(const QDate& date)
{
    if (isZeroDate(date))
        return {};
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day); // one calendar conversion rather than three
    if (year < 0 || year > 9999)
        return {};
    char16_t digits[8];
    const auto put = [&](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            digits[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, year, 4);
    put(4, month, 2);
    put(6, day, 2);
    return QString(reinterpret_cast<const QChar*>(digits), 8);
}

QDate TParse::FormatInDate(const QString& text)
{
    const auto all = digitsValue(text);
    if (!all || *all == 0)
        return {};
    const QStringView v(text);
    if (text.size() == 6)
        return QDate(widenYear(v.left(2).toInt()), v.mid(2, 2).toInt(), v.mid(4, 2).toInt());
    if (text.size() == 8)
        return QDate(v.left(4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt());
    return {};
}

QString TParse::FormatOutInt(qint64 value)
{
    return value > 0 ? QString::number(value) : QString();
}

qint64 TParse::FormatInInt(const QString& text)
{
    return integerValue(text).value_or(0);
}

QString TParse::FormatOutCWT(Currency amount)
{
    if (amount.raw() <= 0)
        return {};
    return QString::number(amount.toCents());
}

Currency TParse::FormatInCWT(const QString& text)
{
    const auto cents = integerValue(text);
    if (!cents)
        return {};
    try {
        return Currency::fromCents(*cents);
    } catch (const std::overflow_error&) {
        return {};
    }
}

QString TParse::FormatOutCNT(Currency amount)
{
    if (amount.raw() <= 0)
        return {};
    return QString::number(amount.toScaled(0));
}

Currency TParse::FormatInCNT(const QString& text)
{
    const auto units = integerValue(text);
    if (!units)
        return {};
    try {
        return Currency::fromWhole(*units);
    } catch (const std::overflow_error&) {
        return {};
    }
}

QString TParse::FormatOutBool(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

std::optional<QString> TParse::FormatOutEncryptedDate(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QStringView month, day, year;
    if (text.size() == 10) {
        month = QStringView(text).mid(0, 2);
        day = QStringView(text).mid(3, 2);
        year = QStringView(text).mid(6, 4);
    } else {
        month = QStringView(text).mid(4, 2);
        day = QStringView(text).mid(6, 2);
        year = QStringView(text).left(4);
    }
    const auto m = digitsValue(month), d = digitsValue(day), y = digitsValue(year);
    if (!m || !d || !y)
        return std::nullopt;
    const QDate date(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
    if (!date.isValid())
        return std::nullopt;
    return FormatOutDate(date);
}

QString TParse::FormatInEncryptedDate(const QString& text)
{
    if (text.size() != 8)
        return {};
    return text.mid(4, 2) + QLatin1Char('/') + text.mid(6, 2) + QLatin1Char('/') + text.left(4);
}

QString TParse::ConvertSpecialChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('=') && i + 2 < text.size()) {
            const int hi = escapeDigit(text[i + 1]);
            const int lo = escapeDigit(text[i + 2]);
            const int code = hi * 16 + lo;
            // Only a code that names a single-byte character is decoded; anything else stays as it came.
            if (hi >= 0 && lo >= 0 && code > 0 && code <= 255) {
                out += fromCp1252(QByteArray(1, static_cast<char>(code)));
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// ---- display forms of a name=value list ----

std::optional<QDate> TParse::ReadDisplayDate(const QString& text) const
{
    int order[3] = {-1, -1, -1}; // index of month, day, year among the runs
    if (!DisplayDateOrder(order))
        return std::nullopt;
    int values[3] = {0, 0, 0}, widths[3] = {0, 0, 0};
    if (!ReadDigitRuns(text.trimmed(), values, widths))
        return std::nullopt;
    int year = values[order[2]];
    if (widths[order[2]] <= 2) {
        // Two-digit years: this century unless that lies more than five years ahead (as FormatInDate).
        year += 2000;
        if (year > kyx::Today().year() + 5)
            year -= 100;
    }
    const QDate date(year, values[order[0]], values[order[1]]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The order of month, day and year in the short date format; false unless it names all three.
bool TParse::DisplayDateOrder(int (&order)[3]) const
{
    int seen = 0;
    for (qsizetype i = 0; i < m_shortDateFormat.size() && seen < 3; ++i) {
        const QChar c = m_shortDateFormat[i].toLower();
        const int kind = c == QLatin1Char('m') ? 0 : c == QLatin1Char('d') ? 1 : c == QLatin1Char('y') ? 2 : -1;
        if (kind >= 0 && order[kind] < 0)
            order[kind] = seen++;
    }
    return seen == 3;
}

// Three runs of at most four digits, each two apart by one separator; false for anything else.
bool TParse::ReadDigitRuns(const QString& text, int (&values)[3], int (&widths)[3])
{
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (run > 2 || widths[run] >= 4)
                return false;
            values[run] = values[run] * 10 + (c - u'0');
            ++widths[run];
        } else if (widths[run] > 0 && run < 2) {
            ++run; // a separator ends a run
        } else {
            return false;
        }
    }
    return run == 2 && widths[2] > 0;
}

std::optional<Currency> TParse::ReadAmount(const QString& text) const
{
    QString normal = text.trimmed();
    if (m_decimalSeparator != QLatin1Char('.'))
        normal.replace(m_decimalSeparator, QLatin1Char('.'));
    return Currency::fromString(normal);
}

QString TParse::AmountText(Currency amount) const
{
    QString text = amount.toString(2);
    if (m_decimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), m_decimalSeparator);
    return text;
}

} // namespace kyx
