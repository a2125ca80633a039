#pragma once
// Conversions between a field's stored value (what SQLite keeps, see FieldType.h), its typed value and its
// text. The text forms follow the process-wide format settings (short date format, currency symbol).
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kyx::db
{

struct FormatSettings {
    QString ShortDateFormat = QStringLiteral("MM/dd/yyyy"); // Qt date format
    QString LongTimeFormat = QStringLiteral("h:mm:ss AP");  // Qt time format
    QString CurrencySymbol = QStringLiteral("$");
    int CurrencyDecimals = 2;
    QChar ThousandSeparator = QLatin1Char(',');
    int TwoDigitYearCenturyWindow = 50;
};

const FormatSettings& GetFormatSettings();
// A date format as the program's settings write it (the product INI's "ShortDateFormat": "m" is the month, in
// any case) in Qt's form, where "m" would be the minutes: "mm/dd/yyyy" gives "MM/dd/yyyy". Every date format read
// from the settings goes through this before Qt formats or reads a date with it.
QString QtShortDateFormat(const QString& programFormat);

// The typed value of a stored value: QString, qlonglong, bool, double, kyx::Currency, QDate, QTime, QDateTime
// or QByteArray by the field type; a null QVariant for NULL.
QVariant StoredToValue(FieldType type, const QVariant& stored);
// The stored form of a value of any convertible type (a QString is read as text, see TextToStored). An empty
// text becomes NULL. Throws InvalidValueError naming the field when the value does not fit, a text longer than
// a string field's size included (it is never cut: the message names the table, the column and its width).
QVariant ValueToStored(FieldType type, int size, const QVariant& value, const QString& fieldName = {},
                       const QString& tableName = {});

// AsString: the text of a stored value ("" for NULL).
QString StoredToText(FieldType type, const QVariant& stored);
// SetAsString: reads text into the stored form ("" gives NULL). Dates follow the short date format (ISO
// "yyyy-MM-dd" is read as well); Booleans accept any leading part of "True" or "False", any case. A text longer
// than a string field's size is refused as ValueToStored says.
QVariant TextToStored(FieldType type, int size, const QString& text, const QString& fieldName = {},
                      const QString& tableName = {});
// The default display text: AsString, but money in currency format ("$1,234.50", "($5.00)") and memos and
// binary fields as their class text ("(MEMO)", or "(memo)" when empty).
QString StoredToDisplayText(FieldType type, const QVariant& stored);
// The default edit text: AsString, but money with the currency decimals ("1234.50").
QString StoredToEditText(FieldType type, const QVariant& stored);

// Money in the currency format of the settings.
QString FormatCurrency(qint64 tenThousandths);

// The text SQLite keeps for a date, time or date-time ("" for an invalid value).
QString DateToStored(const QDate& date);
QString TimeToStored(const QTime& time);
QString DateTimeToStored(const QDateTime& dateTime);

} // namespace kyx::db
