#pragma once
// The date conversions of the date edit, usable without a control: host dates "yyyymmdd", the screen text
// "mm/dd/yyyy" (or "mm/yyyy" in month-and-year mode) and the checks run when the clerk leaves the field.
// An invalid (null) QDate stands for "no date" everywhere.
#include <QDate>
#include <QString>

namespace DateMaskText
{

// The edit masks of the system's notation: full date, and month and year only.
inline const QString kFullMask = QStringLiteral("!00/00/0099;0; ");
inline const QString kMonthYearMask = QStringLiteral("!00/0099;0; ");
// Two-digit years below (Epoch - 1900) belong to the 2000s.
inline constexpr int kDefaultEpoch = 1910;

// "yyyymmdd" of the date; empty for no date.
QString DateToXOQStr(const QDate& date);
// The date of a "yyyymmdd" text; no date for an empty text, a text whose number is 0, a text that is not a
// number and an impossible date. Outside input never raises here: the caller reports a missing date.
QDate XOQStrToDate(const QString& xoqStr);
// "yyyymmdd" rearranged to "mm/dd/yyyy" piece by piece, without checking it (each piece cut to its width).
QString FormatMDYXOQStr(const QString& xoqStr);
// The field of that number (1-based) between delimiters: the rest of the text when no further delimiter
// follows, empty when the text has fewer fields.
QString ExtractStr(const QString& text, int fieldNo, QChar delimiter);

// True when the text without blanks and "/" is empty, or allowZeroDate is on and what remains is the number 0.
bool IsNullText(const QString& text, bool allowZeroDate);
// A year below 100 made four digits: + 1900, or + 2000 when that is below epoch.
int ExpandYear(int year, int epoch);
// The date a screen text stands for ("m/d/yy", "mm/dd/yyyy", with monthYear "mm/yyyy" as the month's first
// day); no date when it is not one. Trailing blanks are ignored.
QDate ParseScreenText(const QString& text, bool monthYear, int epoch);
// Where the Up (+1) and Down (-1) arrows take a date: one day, or in month-and-year mode exactly one month
// (the month's first day stands for the month).
QDate StepDate(const QDate& date, int direction, bool monthYear);
// What the edit shows for a date: "mm/dd/yyyy", "mm/yyyy" in month-and-year mode; empty for no date.
QString FormatScreenText(const QDate& date, bool monthYear);

} // namespace DateMaskText
