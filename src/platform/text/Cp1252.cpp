/*
 * Converts between UTF-16 and single bytes with one 32-entry table for 0x80 to 0x9F; bytes outside
 * that range equal their code points. Decoding indexes the table and encoding searches it, so both
 * directions agree by construction.
 */
#include "platform/text/Cp1252.h"

#include <array>

namespace kyx
{
namespace
{

// Code points of the bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

char16_t decodeByte(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kHighControls[b - 0x80];
    return b;
}

// Returns the byte for a code point, or '?' when the code page has none.
char encodeUnit(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    // U+2122 stands at index 25, giving 0x80 + 25 = 0x99. U+0080 is not in the table and becomes
    // '?'.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == u)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray toCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The pair is one character, so its second half is skipped; a lone half gets its own '?'
        // from encodeUnit().
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(encodeUnit(c.unicode()));
    }
    return out;
}

QString firstCharacterNotInCp1252(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // encodeUnit() also returns '?' for a real question mark, which has to be let through
        // first.
        if (u == u'?' || encodeUnit(u) != '?')
            continue;
        char32_t codePoint = u;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
        // At least four digits, padded with zeros: 0x100 gives "U+0100", 0x1F600 gives "U+1F600".
        return QStringLiteral("U+%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    }
    return {};
}

QString fromCp1252(const QByteArray& bytes)
{
    // Each byte yields exactly one UTF-16 unit, so the loop fills the uninitialized string
    // completely.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(decodeByte(static_cast<unsigned char>(bytes.at(i))));
    return out;
}

} // namespace kyx
