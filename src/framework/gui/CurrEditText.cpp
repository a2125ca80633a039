/*
 * Turns whole cents into display text and back, and converts amounts to and from the host's digit
 * strings. FormatCents splits the format into sections, picks one by the sign of the amount,
 * parses it into a Pattern and lets FormatWith build the number from integer digits. UnFormat goes
 * the other way and drops currency signs and separators, so "($1,234.50)" reads back as -123450.
 * The reading functions test the range before they multiply, so a value too large is refused or
 * becomes zero instead of wrapping.
 */
#include "framework/gui/CurrEditText.h"

#include <QStringList>
#include <limits>

namespace CurrencyText
{
namespace
{

// The largest amount in cents that kyx::Currency (ten-thousandths in 64 bits) can hold.
constexpr qint64 kMaxCents = std::numeric_limits<qint64>::max() / 100;

// Splits at ";" outside quotes only. The quotes stay in the section because PatternReader needs
// them to tell literal text from places. The list holds at least one entry, even for an empty
// format, which FormatCents relies on.
QStringList Sections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

struct Pattern {
    QString Prefix, Suffix;
    int IntZeros = 0;  // "0" places before the point
    int DecZeros = 0;  // "0" places after the point
    int DecPlaces = 0; // all places after the point
    bool Thousands = false;
};

// Reads a format section character by character: quoted and other literal text before the first digit place is
// the prefix, after the last one the suffix.
struct PatternReader {
    Pattern p;
    bool seenDigit = false, seenPoint = false;
    QString literal; // collected since the last digit place
    QChar quote;

    void Take(QChar c)
    {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u',') {
            p.Thousands = true;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            // In a format such as "$.00" the point comes before any digit place, so it has to
            // close the prefix itself.
            if (!seenDigit) {
                p.Prefix += literal;
                literal.clear();
                seenDigit = true;
            }
        } else if (c == u'0' || c == u'#') {
            TakeDigitPlace(c);
        } else {
            literal += c;
        }
    }

    void TakeDigitPlace(QChar c)
    {
        if (!seenDigit)
            p.Prefix += literal;
        // Literal text between two digit places is dropped here; only text after the last place
        // survives as the suffix.
        literal.clear();
        seenDigit = true;
        if (seenPoint) {
            ++p.DecPlaces;
            // The last "0" decides, so "0.0#" gives two places with one fixed, and "0.#0" gives
            // two fixed.
            if (c == u'0')
                p.DecZeros = p.DecPlaces;
        } else if (c == u'0') {
            ++p.IntZeros;
        }
    }
};

Pattern Parse(const QString& section)
{
    PatternReader reader;
    for (const QChar c : section)
        reader.Take(c);
    Pattern p = reader.p;
    // A section without digit places is all prefix. FormatWith then adds no number for zero cents,
    // so a third section "none" shows just "none".
    if (reader.seenDigit)
        p.Suffix = reader.literal;
    else
        p.Prefix += reader.literal;
    return p;
}

// The ASCII digits and points of a typed amount, "0" when there are none.
QString AmountCharacters(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            kept += c;
        else if (c == u'.')
            kept += c;
    }
    if (kept.isEmpty())
        kept = QStringLiteral("0");
    return kept;
}

QString GroupThousands(const QString& digits)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: "1234567" gets one with six
        // and one with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

QString FormatWith(const Pattern& p, qint64 absCents)
{
    // The amount with exactly DecPlaces decimals, as an integer: fewer places than cents are rounded in one
    // step (rounding place by place would round twice).
    int decimals = 2;
    qint64 scaled = absCents;
    if (p.DecPlaces < decimals) {
        // With no decimal places, 349 cents become 3 in one step; going through 35 tenths would
        // give 4.
        scaled = kyx::roundHalfEven(absCents, GetPrecisionMultiplier(decimals - p.DecPlaces));
        decimals = p.DecPlaces;
    }
    QString digits = QString::number(scaled);
    // The extra zeros are added as text, so many decimal places cannot overflow the integer.
    while (decimals < p.DecPlaces) {
        digits += u'0';
        ++decimals;
    }
    // Leaves at least one digit before the point: 5 cents with two decimals become "005", which
    // splits into "0" and "05".
    if (digits.size() <= decimals)
        digits = QString(decimals + 1 - digits.size(), u'0') + digits;
    QString whole = digits.left(digits.size() - decimals);
    QString frac = digits.right(decimals);
    // Only "#" places lose their trailing zeros: under "0.0#", 150 cents show as "1.5".
    while (frac.size() > p.DecZeros && frac.endsWith(u'0'))
        frac.chop(1);
    if (whole == QStringLiteral("0") && p.IntZeros == 0)
        whole.clear();
    if (whole.size() < p.IntZeros)
        whole = QString(p.IntZeros - whole.size(), u'0') + whole;
    // Grouping follows the zero padding so that padded digits are separated too: 5 units under
    // "0,000" show as "0,005".
    if (p.Thousands)
        whole = GroupThousands(whole);
    QString number = whole;
    if (!frac.isEmpty())
        number += u'.' + frac;
    return p.Prefix + number + p.Suffix;
}

} // namespace

QString FormatCents(qint64 cents, const QString& format)
{
    const QStringList sections = Sections(format);
    const qint64 absCents = cents < 0 ? -cents : cents;
    // An empty section counts as absent and falls back to the first one, which then gets the "-"
    // in front of its prefix, as in "-$5.00".
    if (cents < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return FormatWith(Parse(sections.at(1)), absCents);
    if (cents == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return FormatWith(Parse(sections.at(2)), 0);
    const QString shown = FormatWith(Parse(sections.at(0)), absCents);
    return cents < 0 ? u'-' + shown : shown;
}

std::optional<TParsedAmount> UnFormat(const QString& text, bool impliedDecimal)
{
    const bool negative = text.contains(u'-') || text.contains(u'(');
    const QString kept = AmountCharacters(text);
    if (kept.count(u'.') > 1)
        return std::nullopt;
    TParsedAmount result;
    result.HadPoint = kept.contains(u'.');
    QString whole = kept.section(u'.', 0, 0);
    QString frac = kept.section(u'.', 1);
    if (frac.size() > 2)
        return std::nullopt;
    // Taking the last two digits as cents turns "1234" into 12.34 and a lone "5" into 0.05.
    if (!result.HadPoint && impliedDecimal) {
        frac = whole.right(2);
        whole.chop(2);
        frac = frac.rightJustified(2, u'0');
    }
    // A single typed decimal means tenths: "12.5" becomes 1250 cents, not 1205.
    frac = frac.leftJustified(2, u'0');
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Leading zeros go first so that the length test counts significant digits only; 18 digits
    // still fit in 64 bits.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() > 18)
        return std::nullopt;
    const qint64 units = whole.toLongLong();
    // Checked before the multiplication below, which could otherwise overflow. The second test is
    // still needed for the cents at the very top of the range.
    if (units > kMaxCents / 100)
        return std::nullopt;
    const qint64 cents = units * 100 + frac.toLongLong();
    if (cents > kMaxCents)
        return std::nullopt;
    result.Cents = negative ? -cents : cents;
    return result;
}

bool IsTypedCharAllowed(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

bool IsTextAllowed(const QString& text)
{
    static const QString extra = QStringLiteral("$,.-() ");
    for (const QChar c : text) {
        // Compares against ASCII digits because QChar::isDigit would also let in the digits of
        // other scripts.
        if (!(c >= u'0' && c <= u'9') && !extra.contains(c))
            return false;
    }
    return true;
}

QString CurrencyToXOQStr(kyx::Currency amount)
{
    return QString::number(amount.toCents());
}

kyx::Currency XOQStrToCurrency(const QString& xoqStr)
{
    bool ok = false;
    const qint64 cents = xoqStr.trimmed().toLongLong(&ok);
    // fromCents scales up to ten-thousandths, so cents beyond kMaxCents would not fit.
    if (!ok || cents > kMaxCents || cents < -kMaxCents)
        return {};
    return kyx::Currency::fromCents(cents);
}

// The clamp at 18 keeps the result in range: 10^19 no longer fits in a signed 64-bit integer.
qint64 GetPrecisionMultiplier(int precision)
{
    qint64 m = 1;
    for (int i = 0; i < qBound(0, precision, 18); ++i)
        m *= 10;
    return m;
}

QString DecimalToXOQStr(kyx::Currency amount, int precision)
{
    precision = qBound(0, precision, 8);
    if (precision <= 4)
        return QString::number(amount.toScaled(precision));
    // Beyond the four places kept the digits only gain zeros (saturating far outside any real amount).
    const qint64 factor = GetPrecisionMultiplier(precision - 4);
    const qint64 raw = amount.raw();
    // When the product would not fit, the zeros are appended as text, which yields the same
    // digits.
    if (raw > std::numeric_limits<qint64>::max() / factor || raw < std::numeric_limits<qint64>::min() / factor)
        return QString::number(raw) + QString(precision - 4, u'0');
    return QString::number(raw * factor);
}

kyx::Currency XOQStrToDecimal(const QString& xoqStr, int precision)
{
    bool ok = false;
    const qint64 value = xoqStr.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    precision = qBound(0, precision, 18);
    // The text has at least as many decimals as Currency keeps, so the surplus is rounded away:
    // "12345678" with precision 6 becomes raw 123457, that is 12.3457.
    if (precision >= 4)
        return kyx::Currency::fromRaw(kyx::roundHalfEven(value, GetPrecisionMultiplier(precision - 4)));
    const qint64 factor = GetPrecisionMultiplier(4 - precision);
    // Fewer than four decimals are scaled up: "123450" with precision 2 becomes raw 12345000. A
    // value whose product would not fit gives zero.
    if (value > std::numeric_limits<qint64>::max() / factor || value < std::numeric_limits<qint64>::min() / factor)
        return {};
    return kyx::Currency::fromRaw(value * factor);
}

} // namespace CurrencyText
