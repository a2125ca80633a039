/*
 * Tests and filters characters against a set of refused codes.
 */
#include "framework/gui/KyxKeyRules.h"

namespace KyxKeyRules
{

TCharset EffectiveTaboo(const TCharset& taboo, const QString& allowed)
{
    return allowed.isEmpty() ? taboo : taboo & ~StringToCharset(allowed);
}

bool IsRefused(QChar c, const TCharset& taboo)
{
    // The range check comes first, so the set is not asked about a code above 255.
    return c.unicode() <= 255 && taboo.test(c.unicode());
}

QString StripRefused(const QString& text, const TCharset& taboo)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!IsRefused(c, taboo))
            kept += c;
    }
    return kept;
}

} // namespace KyxKeyRules
