#pragma once
// How typed setting values are written as INI text and read back.
//
// Dates and times use fixed formats, the same on every workstation whatever its locale, so that a file
// written on one machine reads the same on another:
//   date       "MM/dd/yyyy"               e.g. 03/07/2024 (read also without leading zeros: 3/7/2024)
//   time       "hh:mm:ss AP" (12 hours)   e.g. 01:05:00 PM (read also "h:mm AP" and 24-hour "H:mm[:ss]")
//   date-time  date + " " + time; exactly midnight is written as the date alone
// Numbers use "." as the decimal separator.
#include "platform/text/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

// Date-time values as a count of days since 30 December 1899 at midnight (the OLE automation date): day 0 is
// "no date", -1 is 29 December 1899. The fraction is the time of day, also for negative days.
QDateTime DateTimeFromSerial(double days);
double SerialFromDateTime(const QDateTime& value);

QString FormatIniDate(QDate value);
QString FormatIniTime(QTime value);
QString FormatIniDateTime(const QDateTime& value);
QString FormatIniFloat(double value);

std::optional<QDate> ParseIniDate(QStringView text);
std::optional<QTime> ParseIniTime(QStringView text);
std::optional<QDateTime> ParseIniDateTime(QStringView text);
std::optional<double> ParseIniFloat(QStringView text);
std::optional<kyx::Currency> ParseIniCurrency(QStringView text);
