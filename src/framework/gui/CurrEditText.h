#pragma once
// Money text of the currency edit, without a control: the display format ("$,0.00;($,0.00)"), reading back
// what the clerk typed, and the host form (whole cents in digits). Amounts are exact: whole cents in 64 bits,
// or kyx::Currency; rounding is the program's one money rule (kyx::roundHalfEven: halves to even).
#include "platform/text/Currency.h"

#include <QString>
#include <optional>

namespace CurrencyText
{

inline const QString kDefaultDisplayFormat = QStringLiteral("$,0.00;($,0.00)");

// The amount in cents shown in a float format of the kind "$,0.00;($,0.00)": up to three sections (positive,
// negative, zero) split by ";", digit places "0" (always shown) and "#" (shown when needed), one "." for the
// decimal point, "," anywhere for thousands separators, other characters and quoted texts copied. Fewer
// decimal places than two round halves to even. A negative amount without its own section gets a "-".
QString FormatCents(qint64 cents, const QString& format);

struct TParsedAmount {
    qint64 Cents = 0;
    bool HadPoint = false;
};
// What the clerk typed, read back: negative when the text holds "-" or "(" anywhere; the digits and "." are
// kept in order (nothing left counts as 0). With impliedDecimal and no "." the digits are cents. Refused
// (nullopt): more than one ".", more than two decimals, or an amount beyond the 64-bit range of kyx::Currency.
std::optional<TParsedAmount> UnFormat(const QString& text, bool impliedDecimal);

// The characters a typed key may add: digits, "-" and ".".
bool IsTypedCharAllowed(QChar c);
// Whether a text may stand in the edit at all (typed, pasted or shown): digits and the characters of the
// display format's output ("$", ",", ".", "-", "(", ")", blank).
bool IsTextAllowed(const QString& text);

// Host conversions. Whole cents in digits of an amount (halves to even).
QString CurrencyToXOQStr(kyx::Currency amount);
// The amount of a whole-cents text; 0 for an empty text or a text that is not an integer.
kyx::Currency XOQStrToCurrency(const QString& xoqStr);
// 10 to the power of precision (precision 0 to 18).
qint64 GetPrecisionMultiplier(int precision);
// The digits of amount x 10^precision, halves to even (precision 0 to 8).
QString DecimalToXOQStr(kyx::Currency amount, int precision);
// The integer value of the text (0 when not an integer) divided by 10^precision, rounded to the four decimal
// places kyx::Currency keeps (halves to even).
kyx::Currency XOQStrToDecimal(const QString& xoqStr, int precision);

} // namespace CurrencyText
