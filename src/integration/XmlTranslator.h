#pragma once
// The program's own translator from a DMS's delimited text to XML, steered by a map file (docs/import-map-files.md).
// It takes the place of the outside translator component of the older program, whose map files it cannot read.
//
// The output is UTF-8 with a matching declaration:
//   <?xml version="1.0" encoding="UTF-8"?><Records><Record><Control>...</Control>...</Record>...</Records>
// (the two element names come from the map). A record that cannot be translated whole is left out and named in
// the result's problems; the others are translated.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kyx::import
{

struct TImportMap {
    QChar fieldDelimiter = u',';
    int headerLines = 0;                    // lines skipped at the top of the file
    QString rootElement = QStringLiteral("Records");
    QString recordElement = QStringLiteral("Record");
    QStringList fields;                     // element name per position; empty: the position is skipped
};

// Reads a map file's text; nullopt with the reason (and line number) in error when it does not parse.
std::optional<TImportMap> ParseImportMap(const QString& text, QString& error);

struct TTranslation {
    QByteArray xml;
    int records = 0;         // records written
    QStringList problems;    // one line per record left out
};

// text: the DMS file after unscrambling and delimiter removal. Quotes are expected to be removed already.
TTranslation TranslateDelimited(const QString& text, const TImportMap& map);

// The DMS file's bytes as text: UTF-8 when they are valid UTF-8 (a leading byte-order mark dropped), else
// Windows-1252 (every byte reads as some character).
QString DmsText(const QByteArray& bytes, bool* wasUtf8 = nullptr);

// True for a name an XML element may carry (ASCII letters, digits, "_", "-", "." ; not starting with a digit,
// "-" or ".").
bool IsXmlElementName(const QString& name);

} // namespace kyx::import
