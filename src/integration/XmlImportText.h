#pragma once
// The text steps of the XML import road that run before the translator: the header/deal-data flattening, the
// reversible XOR scrambling of DMS exports, the removal of field delimiters inside quoted values, the reading of
// MMDDYYYY dates and the two lists of characters stripped from staged values.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace kyx::import
{

// A file whose first line begins with "HEADER:" becomes one line per "DEAL DATA:" line: the second quoted value
// of the last header line, a comma, the rest of the deal line, CR LF. nullopt: the file is not in that form.
std::optional<QByteArray> NormalizeHeaderDealData(const QByteArray& bytes);

// Byte k of each block of the key's length (from start on) is XOR-ed with key byte k. Its own inverse.
QByteArray ScrambleBlocks(const QByteArray& bytes, const QByteArray& key, int start = 0);

enum class ScrambleKind { Rey, Adp, FileName };
ScrambleKind ScrambleKindOf(const QString& fileName);

// Scrambles or unscrambles a DMS file by the key its extension calls for: ".REY" a key made of the file's first
// 12 bytes plus reyConstant (those 12 bytes stay as they are), ".ADP" the web-suite's key, any other the file
// name (with extension, without folder) upper-cased and reversed.
QByteArray ScrambleDmsFile(const QByteArray& bytes, const QString& fileName, const QByteArray& adpKey,
                           quint8 reyConstant);

// Every comma inside a double-quoted field of the line becomes a blank (the quotes stay).
QString RemoveFieldDelimiterFromValue(const QString& line);

// MMDDYYYY: seven characters or more are read from the right (the month may lack its leading zero); fewer from
// the left. nullopt when that gives no date.
std::optional<QDate> convertToDateTime(const QString& text);

// Characters a staged value loses before it reaches its column.
QString StripStagedValue(const QString& value);
// Characters a text column's value loses besides.
QString StripTextColumnValue(const QString& value);

} // namespace kyx::import
