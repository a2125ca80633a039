#pragma once
// The single-byte code page of the files and peers the program shares text with (INI files, host records,
// exchange files): Windows-1252. Qt 6 carries no such codec without ICU, so the table lives here.
#include <QByteArray>
#include <QString>

namespace kyx
{

// Encodes text as Windows-1252. A character the code page cannot hold becomes '?' (one '?' per character,
// also for characters outside the Basic Multilingual Plane).
QByteArray toCp1252(const QString& text);

// The first character of text the code page cannot hold, as "U+XXXX" (its code point, also for a character
// outside the Basic Multilingual Plane); empty when every character has a byte. A writer that must not change
// what it was given asks this before it encodes.
QString firstCharacterNotInCp1252(QStringView text);

// Decodes Windows-1252 bytes. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// decode to the control characters of the same value, as Windows does, so every byte survives a round trip.
QString fromCp1252(const QByteArray& bytes);

} // namespace kyx
