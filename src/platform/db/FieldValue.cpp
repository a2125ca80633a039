/*
 * Converts field values between the stored form, the typed C++ value and the text a user reads or
 * types. StorageOf(type) picks the branch in both directions. Texts, including values that arrive
 * as QString, go through TextToStored, whose parsers throw InvalidValueError when they cannot read
 * the input. Money is stored as a whole number of ten-thousandths, booleans as 0 or 1, dates and
 * times as ISO text. One settings object serves both printing and parsing, so a change to its
 * short date format also changes how typed dates are read.
 */
#include "platform/db/FieldValue.h"

#include "platform/db/DbError.h"
#include "platform/text/Clock.h"
#include "platform/text/Currency.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace kyx::db
{
namespace
{

// The shown form of dates, times and money; nothing in the program changes it.
const FormatSettings& Settings()
{
    // Built on the first call and shared from then on, so the reference handed out stays valid
    // while the program runs.
    static const FormatSettings settings;
    return settings;
}

[[noreturn]] void Invalid(const QString& text, const QString& what, const QString& fieldName)
{
    // Both texts go in with one arg call: a "%2" typed by the user is then left as it is and not
    // taken for a placeholder.
    QString message = QStringLiteral("'%1' is not a valid %2").arg(text, what);
    if (!fieldName.isEmpty())
        message += QStringLiteral(" for field '%1'").arg(fieldName);
    throw InvalidValueError(message, {}, fieldName);
}

// A text is never cut to its column: cutting would store a value nobody typed. The value itself stays out of
// the message, as it may be a secret.
[[noreturn]] void TooLong(const QString& text, int size, const QString& fieldName, const QString& tableName)
{
    const QString column = tableName.isEmpty() ? fieldName : tableName + QLatin1Char('.') + fieldName;
    throw InvalidValueError(QStringLiteral("A text of %1 characters does not fit column %2, which holds %3")
                                .arg(text.size())
                                .arg(column)
                                .arg(size),
                            tableName, fieldName);
}

// The value comes in as 64 bits so that one too large for the column is still seen whole here.
// Both limits belong to the range: 65535 passes for ftWord, 65536 throws. Types other than
// ftSmallint and ftWord get the signed 32-bit range.
void CheckRange(FieldType type, qint64 value, const QString& fieldName)
{
    qint64 low = std::numeric_limits<qint32>::min();
    qint64 high = std::numeric_limits<qint32>::max();
    if (type == ftSmallint) {
        low = -32768;
        high = 32767;
    } else if (type == ftWord) {
        low = 0;
        high = 65535;
    }
    if (value < low || value > high)
        throw InvalidValueError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                    .arg(value)
                                    .arg(fieldName)
                                    .arg(low)
                                    .arg(high),
                                {}, fieldName);
}

// Date order of the short date format: the positions of year, month and day.
struct DateOrder {
    int year, month, day;
};

// Each rank counts how many of the other letters stand before this one. In "MM/dd/yyyy" M is at 0,
// d at 3 and y at 6, which gives month 0, day 1, year 2. Only M is looked up by exact case,
// because a small m means minutes in a Qt format.
DateOrder OrderOf(const QString& format)
{
    const qsizetype y = format.indexOf(QLatin1Char('y'), 0, Qt::CaseInsensitive);
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype d = format.indexOf(QLatin1Char('d'), 0, Qt::CaseInsensitive);
    auto rank = [&](qsizetype self) { return int((y < self) + (m < self) + (d < self)); };
    return {rank(y), rank(m), rank(d)};
}

// Takes the number of digits typed as well as the year, so that "0099" stays the year 99 while
// "99" gets a century. The result for two digits lies in the hundred years that begin
// TwoDigitYearCenturyWindow years before the current one.
int ExpandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    const int window = Settings().TwoDigitYearCenturyWindow;
    const int centuryBase = kyx::Today().year() - window;
    // With a window of 50 and the current year 2025 the base is 1975 and its century 1900. The
    // year 80 becomes 1980 and stays; 30 becomes 1930, lies before the base and moves on to 2030.
    year += centuryBase / 100 * 100;
    if (window > 0 && year < centuryBase)
        year += 100;
    return year;
}

// Returns an invalid QDate for a text that is no date, and also for one that has the right shape
// but names no real day, such as month 13. Callers have to test isValid.
QDate ParseDate(const QString& text)
{
    // ISO is tried first: the second pattern would match "2024-03-05" too and, in month-first
    // order, take 2024 for the month. A tail after "T" or a blank is ignored, so a stored
    // date-time can be read as its date.
    static const QRegularExpression iso(QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ].*)?$)"));
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // One character that is not a digit separates the parts, whichever it is, so "3/5/2024" and
    // "3.5.2024" read alike.
    static const QRegularExpression parts(QStringLiteral(R"(^\s*(\d{1,4})\D(\d{1,4})\D(\d{1,4})\s*$)"));
    const auto m = parts.match(text);
    if (!m.hasMatch())
        return {};
    const DateOrder order = OrderOf(Settings().ShortDateFormat);
    // Group 0 is the whole match, hence the + 1 on the ranks.
    const QString year = m.captured(order.year + 1);
    return QDate(ExpandYear(year.toInt(), int(year.size())), m.captured(order.month + 1).toInt(),
                 m.captured(order.day + 1).toInt());
}

// Reads the stored 24-hour form as well as typed times with an AM or PM mark, for which a single
// letter is enough: "2:05p" is 14:05. Seconds and fraction may be left out and count as 0. Hours
// or minutes out of range give an invalid QTime.
QTime ParseTime(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?\s*([AaPp][Mm]?)?\s*$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    int hour = m.captured(1).toInt();
    const QString half = m.captured(5).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives
        // 12, 2 PM gives 14.
        hour = (hour % 12) + (half.startsWith(QLatin1Char('P')) ? 12 : 0);
    }
    // The digits are a fraction of a second, so they are filled up on the right: ".5" is 500 ms,
    // not 5.
    const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
    return QTime(hour, m.captured(2).toInt(), m.captured(3).toInt(), ms);
}

QDateTime ParseDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // This form needs its own branch. "2024-03-05T10:00:00" has no blank to split at, and
    // ParseDate would accept it and drop the tail, turning the time into midnight.
    static const QRegularExpression isoFull(QStringLiteral(R"(^(\d{4}-\d{1,2}-\d{1,2})[T ](.+)$)"));
    if (const auto m = isoFull.match(trimmed); m.hasMatch()) {
        const QDate date = ParseDate(m.captured(1));
        const QTime time = ParseTime(m.captured(2));
        return (date.isValid() && time.isValid()) ? QDateTime(date, time) : QDateTime();
    }
    // Only the first blank splits the text, so "3/5/2024 2:05 PM" leaves "2:05 PM" in one piece
    // for ParseTime. A date without a time means midnight; a time that cannot be read makes the
    // whole value invalid.
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QDate date = ParseDate(blank < 0 ? trimmed : trimmed.left(blank));
    if (!date.isValid())
        return {};
    if (blank < 0)
        return QDateTime(date, QTime(0, 0));
    const QTime time = ParseTime(trimmed.mid(blank + 1));
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

// Milliseconds are written only when there are some. Both forms are padded with zeros and read
// back by ParseTime, and "10:00:00" sorts before "10:00:00.500" as text.
QString TimeText(const QTime& time)
{
    return time.msec() == 0 ? time.toString(QStringLiteral("HH:mm:ss")) : time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

QDate StoredDate(const QVariant& stored)
{
    return ParseDate(stored.toString());
}

// Expects a time alone; a text with a date in front gives an invalid QTime.
QTime StoredTime(const QVariant& stored)
{
    return ParseTime(stored.toString());
}

QDateTime StoredDateTime(const QVariant& stored)
{
    return ParseDateTime(stored.toString());
}

// Shared by integers, booleans and money. A number the database returns as a double is rounded,
// 2.6 to 3; a text that is no number reads as 0. NULL would read as 0 as well, so callers test for
// it first.
qint64 StoredInteger(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::Double)
        return qRound64(stored.toDouble());
    return stored.toLongLong();
}

// Takes whole numbers only: "12.5" is refused, not rounded, unlike a double passed to
// ValueToStored. A number beyond 64 bits fails in the conversion and is reported as invalid,
// before the range check.
QVariant TextToInteger(FieldType type, const QString& text, const QString& fieldName)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        Invalid(text, QStringLiteral("integer value"), fieldName);
    CheckRange(type, value, fieldName);
    return QVariant(value);
}

QVariant TextToBoolean(const QString& text, const QString& fieldName)
{
    const QString t = text.trimmed();
    // Must come before the prefix tests, since both words start with an empty text and blanks
    // would otherwise be stored as true.
    if (t.isEmpty())
        return {};
    // The typed text has to be a beginning of the word, so "T" and "tru" pass while "1" and "yes"
    // are refused.
    if (QStringLiteral("true").startsWith(t, Qt::CaseInsensitive))
        return QVariant(qlonglong(1));
    if (QStringLiteral("false").startsWith(t, Qt::CaseInsensitive))
        return QVariant(qlonglong(0));
    Invalid(text, QStringLiteral("boolean value"), fieldName);
}

QVariant TextToMoney(const QString& text, const QString& fieldName)
{
    const auto money = kyx::Currency::fromString(text);
    if (!money)
        Invalid(text, QStringLiteral("currency value"), fieldName);
    return QVariant(qlonglong(money->raw()));
}

QVariant TextToReal(const QString& text, const QString& fieldName)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        Invalid(text, QStringLiteral("floating point value"), fieldName);
    return QVariant(value);
}

// Midnight is left out, so a value with no time shows as a bare date. ParseDateTime reads such a
// text back as midnight.
QString DateTimeText(const QDateTime& dt)
{
    const FormatSettings& s = Settings();
    QString text = dt.date().toString(s.ShortDateFormat);
    if (dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + dt.time().toString(s.LongTimeFormat);
    return text;
}

QString ClassText(FieldType type, bool isNull)
{
    QString text = IsMemoType(type)    ? QStringLiteral("(MEMO)")
                   : type == ftGraphic ? QStringLiteral("(GRAPHIC)")
                                       : QStringLiteral("(BLOB)");
    return isNull ? text.toLower() : text;
}

bool IsEmptyText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

// Numbers count as units of the currency, not as the stored ten-thousandths: the integer 5 is
// stored as 50000. Types not handled here go through their text.
QVariant MoneyFromValue(const QVariant& value, const QString& fieldName)
{
    if (value.metaType() == QMetaType::fromType<kyx::Currency>())
        return QVariant(qlonglong(value.value<kyx::Currency>().raw()));
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double units = value.toDouble();
        const auto money = kyx::Currency::fromDouble(units);
        if (!money)
            Invalid(QString::number(units), QStringLiteral("currency value"), fieldName);
        return QVariant(qlonglong(money->raw()));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QVariant(qlonglong(kyx::Currency::fromWhole(value.toLongLong()).raw()));
    default:
        return TextToMoney(value.toString(), fieldName);
    }
}

// A value of another type than text as the text a text column stores of it.
QString ValueAsStoredText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return DateTimeText(value.toDateTime());
    if (value.metaType() == QMetaType::fromType<kyx::Currency>())
        return value.value<kyx::Currency>().toString();
    // QVariant's own text for a bool is "true" or "false"; the words here match those StoredToText
    // gives for a boolean field.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// A value as the whole number an integer column stores: a fraction rounded, an amount in whole units (halves to
// even).
qint64 ValueAsWholeNumber(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return qRound64(value.toDouble());
    if (value.metaType() == QMetaType::fromType<kyx::Currency>())
        return value.value<kyx::Currency>().toScaled(0);
    return value.toLongLong();
}

// The stored form of a date, time or date-and-time text; a text that is none is refused.
QVariant TextToStoredMoment(StorageClass storage, const QString& text, const QString& fieldName)
{
    if (storage == StorageClass::Date) {
        const QDate date = ParseDate(text);
        if (!date.isValid())
            Invalid(text, QStringLiteral("date"), fieldName);
        return QVariant(DateToStored(date));
    }
    if (storage == StorageClass::Time) {
        const QTime time = ParseTime(text);
        if (!time.isValid())
            Invalid(text, QStringLiteral("time"), fieldName);
        return QVariant(TimeToStored(time));
    }
    const QDateTime dt = ParseDateTime(text);
    if (!dt.isValid())
        Invalid(text, QStringLiteral("date and time"), fieldName);
    return QVariant(DateTimeToStored(dt));
}

} // namespace

const FormatSettings& GetFormatSettings()
{
    return Settings();
}

QString QtShortDateFormat(const QString& programFormat)
{
    QString qt;
    qt.reserve(programFormat.size());
    for (QChar c : programFormat) {
        // Separators and other characters pass through unchanged, so the result has the length of
        // the input. Qt knows day and year only as small letters, hence the two cases below.
        if (c == QLatin1Char('m') || c == QLatin1Char('M'))
            qt += QLatin1Char('M');
        else if (c == QLatin1Char('D'))
            qt += QLatin1Char('d');
        else if (c == QLatin1Char('Y'))
            qt += QLatin1Char('y');
        else
            qt += c;
    }
    return qt;
}

// Year first and padded with zeros, so that text order is date order. The filter's CompareStored
// compares stored dates as plain text and depends on this.
QString DateToStored(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString TimeToStored(const QTime& time)
{
    return time.isValid() ? TimeText(time) : QString();
}

// Keeps the date and clock time as they stand in the value; its time zone or offset is not stored.
QString DateTimeToStored(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    return DateToStored(dateTime.date()) + QLatin1Char('T') + TimeText(dateTime.time());
}

QVariant StoredToValue(FieldType type, const QVariant& stored)
{
    if (stored.isNull())
        return {};
    switch (StorageOf(type)) {
    case StorageClass::Text:
        return stored.toString();
    case StorageClass::Integer:
        return QVariant(qlonglong(StoredInteger(stored)));
    case StorageClass::Boolean:
        return QVariant(StoredInteger(stored) != 0);
    case StorageClass::Real:
        return QVariant(stored.toDouble());
    case StorageClass::Money:
        return QVariant::fromValue(kyx::Currency::fromRaw(StoredInteger(stored)));
    case StorageClass::Date:
        // A stored text that is no date yields a QVariant holding an invalid QDate, not a null
        // QVariant. The time and date-time cases below do the same.
        return QVariant(StoredDate(stored));
    case StorageClass::Time:
        return QVariant(StoredTime(stored));
    case StorageClass::DateTime:
        return QVariant(StoredDateTime(stored));
    case StorageClass::Blob:
        return QVariant(stored.toByteArray());
    }
    return stored;
}

QVariant ValueToStored(FieldType type, int size, const QVariant& value, const QString& fieldName,
                       const QString& tableName)
{
    // Without this a missing value would reach conversions such as toLongLong and be stored as 0.
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString)
        return TextToStored(type, size, value.toString(), fieldName, tableName);
    switch (StorageOf(type)) {
    case StorageClass::Text:
        // Goes through TextToStored once more so that numbers and dates written into a text column
        // meet the same length check as typed text.
        return TextToStored(type, size, ValueAsStoredText(value), fieldName, tableName);
    case StorageClass::Integer: {
        const qint64 n = ValueAsWholeNumber(value);
        CheckRange(type, n, fieldName);
        return QVariant(n);
    }
    case StorageClass::Boolean:
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case StorageClass::Real:
        // The raw amount is in ten-thousandths: 15000 becomes 1.5.
        if (value.metaType() == QMetaType::fromType<kyx::Currency>())
            return QVariant(double(value.value<kyx::Currency>().raw()) / 10000.0);
        return QVariant(value.toDouble());
    case StorageClass::Money:
        return MoneyFromValue(value, fieldName);
    case StorageClass::Date:
        return QVariant(DateToStored(value.toDate()));
    case StorageClass::Time:
        return QVariant(TimeToStored(value.toTime()));
    case StorageClass::DateTime:
        return QVariant(DateTimeToStored(value.toDateTime()));
    case StorageClass::Blob: {
        const QByteArray bytes = value.toByteArray();
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    }
    return value;
}

QString StoredToText(FieldType type, const QVariant& stored)
{
    if (stored.isNull())
        return {};
    const FormatSettings& s = Settings();
    switch (StorageOf(type)) {
    case StorageClass::Text:
        return stored.toString();
    case StorageClass::Integer:
        return QString::number(StoredInteger(stored));
    case StorageClass::Boolean:
        return StoredInteger(stored) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case StorageClass::Real:
        // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 shows as 0.3 and not as
        // 0.30000000000000004. The text may therefore differ slightly from the stored double.
        return QString::number(stored.toDouble(), 'g', 15);
    case StorageClass::Money:
        return kyx::Currency::fromRaw(StoredInteger(stored)).toString();
    case StorageClass::Date:
        return StoredDate(stored).toString(s.ShortDateFormat);
    case StorageClass::Time:
        return StoredTime(stored).toString(s.LongTimeFormat);
    case StorageClass::DateTime:
        return DateTimeText(StoredDateTime(stored));
    case StorageClass::Blob:
        return QString::fromUtf8(stored.toByteArray());
    }
    return stored.toString();
}

QVariant TextToStored(FieldType type, int size, const QString& text, const QString& fieldName,
                      const QString& tableName)
{
    // Only a text with no characters at all is NULL here. Blanks go on to the branches: a text
    // column keeps them, an integer column refuses them, a boolean column turns them into NULL.
    if (text.isEmpty())
        return {};
    switch (StorageOf(type)) {
    case StorageClass::Text:
        // A size of 0 switches the check off, which filter literals rely on. Text types other than
        // ftString have no limit here.
        if (type == ftString && size > 0 && text.size() > size)
            TooLong(text, size, fieldName, tableName);
        return QVariant(text);
    case StorageClass::Integer:
        return TextToInteger(type, text, fieldName);
    case StorageClass::Boolean:
        return TextToBoolean(text, fieldName);
    case StorageClass::Real:
        return TextToReal(text, fieldName);
    case StorageClass::Money:
        return TextToMoney(text, fieldName);
    case StorageClass::Date:
    case StorageClass::Time:
    case StorageClass::DateTime:
        return TextToStoredMoment(StorageOf(type), text, fieldName);
    case StorageClass::Blob:
        return QVariant(text.toUtf8());
    }
    return QVariant(text);
}

QString FormatCurrency(qint64 tenThousandths)
{
    const FormatSettings& s = Settings();
    const kyx::Currency value = kyx::Currency::fromRaw(tenThousandths);
    QString digits = value.toString(s.CurrencyDecimals);
    // The sign is taken off before grouping, or "-123.00" would become "-,123.00". It returns as
    // brackets around symbol and digits: -50000 gives "($5.00)".
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    // Works from the right so that an insertion does not move the places still to come.
    // "1234567.00" has its dot at 7 and gets separators at 4 and then at 1: "1,234,567.00".
    // Stopping at 0 keeps one from landing in front of "123".
    for (qsizetype i = (dot < 0 ? digits.size() : dot) - 3; i > 0; i -= 3)
        digits.insert(i, s.ThousandSeparator);
    const QString text = s.CurrencySymbol + digits;
    return negative ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString StoredToDisplayText(FieldType type, const QVariant& stored)
{
    // Comes before the NULL test because an empty memo or binary field still shows its class text,
    // in small letters.
    if (IsMemoType(type) || IsBlobType(type))
        return ClassText(type, stored.isNull() || IsEmptyText(stored));
    if (stored.isNull())
        return {};
    if (StorageOf(type) == StorageClass::Money)
        return FormatCurrency(StoredInteger(stored));
    return StoredToText(type, stored);
}

QString StoredToEditText(FieldType type, const QVariant& stored)
{
    // NULL must not enter this branch, as StoredInteger would make it 0 and the editor would show
    // an amount; StoredToText gives "" for it.
    if (!stored.isNull() && StorageOf(type) == StorageClass::Money)
        return kyx::Currency::fromRaw(StoredInteger(stored)).toString(Settings().CurrencyDecimals);
    return StoredToText(type, stored);
}

} // namespace kyx::db
