#pragma once
// Field extraction and character conversion on text, shared by the whole system: comma and blank separated
// records, profile parameter lists, captions.
#include <QChar>
#include <QString>

// Removes from tStr every occurrence of every character of sStr (in place).
void StripChars(QString& tStr, const QString& sStr);

// The index-th field (1-based) of s between delim characters, without quoting. Empty fields count (two
// delimiters in a row enclose an empty field); an index below 1 or past the last field gives an empty text.
QString ExtractWord(const QString& s, int index, QChar delim);

// ExtractStrX with the double quote as quote character: the form used for comma and blank separated records.
QString ExtractStr(const QString& s, int index, QChar delim);

// Like ExtractWord, but quoteChar (unless it is the null character) switches a quoted state on and off, and a
// delimiter inside quotes does not separate fields. A selected field that begins with quoteChar loses its first
// and its last character (its surrounding quotes).
QString ExtractStrX(const QString& s, int index, QChar delim, QChar quoteChar);

// Replaces each character of source found in from at position k by the character of to at position k, or drops
// it when to is shorter. ConvertChars(caption, "&", "") removes the accelerator marks of a caption.
QString ConvertChars(const QString& source, const QString& from, const QString& to);

// Replaces every occurrence of from (compared ignoring case, left to right, not overlapping) by to. The result
// is not scanned again. An empty from leaves source unchanged.
QString SwapStr(const QString& source, const QString& from, const QString& to);
