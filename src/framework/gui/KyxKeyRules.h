#pragma once
// The keyboard rules every window shares, without a window: which characters a control refuses.
#include "framework/cCustomKyxApplHelpers.h"

#include <QString>

namespace KyxKeyRules
{

// The taboo set less the characters a control allows although they are taboo.
TCharset EffectiveTaboo(const TCharset& taboo, const QString& allowed);
// Whether the character is refused: characters above code 255 never are.
bool IsRefused(QChar c, const TCharset& taboo);
// The text without its refused characters (for text that arrives without key presses: paste, drop, input
// methods).
QString StripRefused(const QString& text, const TCharset& taboo);

} // namespace KyxKeyRules
