#pragma once
// Values as the validation rules see them: the text of a value, emptiness, and the typed
// range check of a field. Conversions never throw: a value or bound that does not convert
// is reported as such, and the caller decides the verdict.
#include "Lib/validation/CDVDataLink.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The text of a value: empty for null; dates as "MM/dd/yyyy" (with " hh:mm:ss" when a
// date and time has a time); floating point with up to 15 significant digits; True/False.
QString CDVVarToStr(const QVariant& value);

// Null or the empty text.
bool CDVIsEmptyValue(const QVariant& value);

// A text in the system's date format "mm/dd/yyyy" (month and day of one or two digits, a year
// of two or four digits), optionally followed by a time "hh:nn[:ss]" with an optional AM/PM.
std::optional<QDateTime> CDVTextToDateTime(const QString& text);

// Whether `value` lies within the bounds for a field of that type; an empty bound is no bound.
//  - text: compared by character codes, letter case counting;
//  - small integer, integer, word: the value as an integer (0 when not a number), the bounds
//    as integers;
//  - floating point: as decimal numbers;
//  - currency: the value as an exact decimal, the bounds as money to four places;
//  - date, date and time: by time;
//  - any other type: always in range.
// A bound that does not convert fails the check. For floating point, currency and dates an
// empty value has no typed meaning: it is no value and passes whatever the bounds; any other
// value that does not convert fails.
bool CDVIsInRange(CDVFieldType type, const QVariant& value, const QString& minValue, const QString& maxValue);
