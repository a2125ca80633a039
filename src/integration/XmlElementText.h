#pragma once
// The text of an XML element as the documents we write for the dealer systems carry it: "&", "<" and ">"
// escaped, quotes kept as they stand. QString::toHtmlEscaped would also write '"' as "&quot;": right in an
// attribute, but the web suite reads a selection's quoted ids inside element text as they stand, and the import
// files keep the values as the dealer typed them.
#include <QString>

inline QString XmlElementText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}
