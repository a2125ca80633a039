#pragma once
// Value helpers of the application unit: host dates and years, money text from whole cents, INI and folder
// helpers, weight classes and a few text utilities. None of them keeps state of the application object; the
// object's methods of the same names forward here.
#include "platform/ini/IniFile.h"
#include "platform/text/Currency.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <bitset>
#include <functional>
#include <memory>

// ---- dates and years -------------------------------------------------------------------------------------

// The host date text "yyyymmdd" of a date (the time of day is dropped); empty for an invalid date.
QString DateTimeToXOQDate(const QDate& date);
QString DateTimeToXOQDate(const QDateTime& dateTime);

// A host date "yyyymmdd" shown as "mm/dd/yyyy", piece by piece and without checking: each piece is padded with
// blanks on the left, so "2024" gives "  /  /2024". Callers showing outside data check it first.
QString FormatXOQDateMMDDYYYY(const QString& date);

// A year of two digits made four: the number + 2000, less 100 when that is later than today's year + 5.
// A text that is not a number counts as 0 (so gives 2000).
int Yr2ToYr4(const QString& year, const QDate& today = QDate::currentDate());

// A year text made four digits long: an empty or four-character text unchanged, one or two characters through
// Yr2ToYr4; any other length is not a year and gives an empty text.
QString Year4Digit(const QString& year, const QDate& today = QDate::currentDate());

// The last two characters of a year text (a shorter text whole).
QString Yr4ToYr2(const QString& year);

// A year made two digits long: an empty or two-character text unchanged, otherwise Yr4ToYr2.
QString Year2Digit(const QString& year);
// The number of Year2Digit of the year's decimal text (2024 gives 24, 2005 gives 5).
int Year2Digit(int year);

// ---- money -----------------------------------------------------------------------------------------------

// Money text from a whole-cents text (trimmed; 0 when not a whole number): "$" when dollar, thousands
// separated by "," when comma. Fixed writes at least six dollar digits ("$000,000.05"); otherwise the dollars
// take the digits they need ("$0.05", "$1,234.56"). Every group of three is separated, and a negative amount
// carries one leading "-" ("-$1,234.56").
// An empty text gives "0.00" ("$0.00") for the screens and host texts; the report bands, which leave an
// unset amount blank, pass TEmptyMoneyText::Empty.
enum class TEmptyMoneyText { Zero, Empty };
QString FormatXOQCurrency(const QString& cents, bool dollar, bool comma, bool fixed,
                          TEmptyMoneyText emptyText = TEmptyMoneyText::Zero);
QString FormatXOQCurrency(qint64 cents, bool dollar, bool comma, bool fixed);
// The same for an amount, taken in whole cents (rounded half away from zero).
QString FormatXOQCurrency(kyx::Currency amount, bool dollar, bool comma, bool fixed);

// ---- small conversions -----------------------------------------------------------------------------------

// "Yes" or "No".
QString BoolToYN(bool value);

// A set of single-byte characters.
using TCharset = std::bitset<256>;
// The set of the characters of s, each taken by its low eight bits.
TCharset StringToCharset(const QString& s);
// Whether c (taken by its low eight bits, as StringToCharset does) is in the set.
bool CharInCharset(QChar c, const TCharset& set);

// str followed by len copies of fillChr, cut to its first len characters (padding on the right).
QString FillLeadStr(const QString& str, QChar fillChr, int len);

// The last maxChar characters of inChar; all of it when it is shorter.
QString GetTrailStr(const QString& inChar, int maxChar);

// The vehicle class followed by the weight letter: the larger of gross and combination weight (each read as a
// whole number, 0 when it is not one) above 9000 and at most 10000 adds "A", above 10000 and at most 11000 adds
// "B"; equal weights or any other weight add nothing.
QString GetWeightClass(const QString& vehicleClass, const QVariant& grossWeight, const QVariant& combWeight);
// The same, reading the fields "VehicleClass", "VehGrossWeight" and "VehGrossCombWeight" by name.
using FieldByName = std::function<QVariant(const QString& fieldName)>;
QString GetWeightClass(const FieldByName& field);

// Ext + "C" when Ext is neither empty nor "M"; otherwise "MANM".
QString GetRoyaltyCalcFlag(const QString& ext);

// A character kept in a list item's data slot, and back (low eight bits of the code).
QVariant CharToTObject(QChar c);
QChar TObjectToChar(const QVariant& value);

// The workstation's IPv4 address text: the first address that is not a loopback address, of an interface that
// is up and running; empty when there is none.
QString GetLocalIP();

// ---- program version --------------------------------------------------------------------------------------

// The program file's version "major.minor.release.build" from the build's version numbers (missing parts 0);
// "0.0.0.0" when the build gave none.
QString FileVersion();

// ---- INI files and folders --------------------------------------------------------------------------------

// Text of the missing-key answer of Readini.
inline constexpr const char* kReadiniNotAvailable = "Section or Key is not available";

// One value of an INI file in the data root (the application object's ExePath): with a key, the key's value in
// the section or "Section or Key is not available"; with an empty key, every value of the section in file order,
// each followed by CR LF. An empty data root reads the file name as it is given.
QString Readini(const QString& dataRoot, const QString& fileName, const QString& section, const QString& key);

// The product INI's full name: the program's file name with extension "ini", beside it ("XOQKYX.ini").
QString AppIniFileName();
// The product INI, opened (read afresh on every call, as every INI here).
std::unique_ptr<kyx::IniFile> CreateAppIni();

// Deletes every file directly inside dir (sub-folders and their contents stay). Refuses, deleting nothing and
// returning false, an empty path, the file-system root, a folder that does not exist and a folder that is not
// one of the allowed roots or inside one (after resolving links). True when every file was deleted. The
// application object hands out its allowed roots (PurgeAllowedRoots: the data root and the deal import and
// export folders).
bool PurgeDirectory(const QString& dir, const QStringList& allowedRoots);
