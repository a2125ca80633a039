#pragma once
// The money edit of the screens: right-aligned, shows the amount formatted ("$1,234.50", negative amounts in
// parentheses) and lets the clerk type digits, "-" and "."; leaving the field reads the text back and shows
// it formatted again. The amount is exact whole cents in 64 bits. A text that cannot be an amount (two points,
// more than two decimals, beyond the range) is refused with a beep and the previous amount comes back.
#include "framework/gui/CurrEditText.h"

#include <QLineEdit>

class TCurrencyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget* parent = nullptr);

    // The host conversions (see CurrEditText.h).
    static QString CurrencyToXOQStr(kyx::Currency amount) { return CurrencyText::CurrencyToXOQStr(amount); }
    static kyx::Currency XOQStrToCurrency(const QString& s) { return CurrencyText::XOQStrToCurrency(s); }
    static QString DecimalToXOQStr(kyx::Currency amount, int precision)
    {
        return CurrencyText::DecimalToXOQStr(amount, precision);
    }
    static kyx::Currency XOQStrToDecimal(const QString& s, int precision)
    {
        return CurrencyText::XOQStrToDecimal(s, precision);
    }
    static qint64 GetPrecisionMultiplier(int precision) { return CurrencyText::GetPrecisionMultiplier(precision); }

    // The amount. Setting a different one shows it formatted.
    qint64 AsCents() const { return m_cents; }
    void SetAsCents(qint64 cents);
    kyx::Currency AsCurrency() const { return kyx::Currency::fromCents(m_cents); }
    void SetAsCurrency(kyx::Currency amount) { SetAsCents(amount.toCents()); }
    // Whole cents in digits (host form): reads what is typed first. Setting takes an integer text (0 otherwise).
    QString AsString();
    void SetAsString(const QString& value);

    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format);
    bool ImpliedDecimal() const { return m_impliedDecimal; }
    void SetImpliedDecimal(bool value) { m_impliedDecimal = value; }
    // Kept with the control; a change shows the text again.
    int Precision() const { return m_precision; }
    void SetPrecision(int value);

    bool IsNull() const { return m_cents == 0; }
    void Clear() { SetAsCents(0); }

    // Reads the typed text into the amount (UnFormatText): false, with a beep and the amount kept, when the
    // text is no amount.
    bool UnFormatText();
    // Shows the amount formatted.
    void FormatText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qint64 m_cents = 0;
    QString m_displayFormat = CurrencyText::kDefaultDisplayFormat;
    bool m_impliedDecimal = false;
    int m_precision = 2;
};
