#pragma once
// The masked date edit of the screens: "mm/dd/yyyy" (or "mm/yyyy" with SuppressDays), with the arrow keys
// moving the date, "/" padding a single digit, "C" entering today's date, two-digit years expanded by Epoch,
// and a date checked when the clerk leaves the field: an impossible date is refused with a message, the text
// goes back to the last valid one and the focus stays in the field.
#include "framework/gui/DateMaskEditText.h"

#include <QDate>
#include <QLineEdit>

class TDateMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDateMaskEdit(QWidget* parent = nullptr);

    // The class conversions (see DateMaskEditText.h).
    static QString DateToXOQStr(const QDate& date) { return DateMaskText::DateToXOQStr(date); }
    static QDate XOQStrToDate(const QString& xoqStr) { return DateMaskText::XOQStrToDate(xoqStr); }
    static QString FormatMDYXOQStr(const QString& xoqStr) { return DateMaskText::FormatMDYXOQStr(xoqStr); }
    static QString ExtractStr(const QString& text, int fieldNo, QChar delimiter)
    {
        return DateMaskText::ExtractStr(text, fieldNo, delimiter);
    }

    bool AllowDayIncDec() const { return m_allowDayIncDec; }
    void SetAllowDayIncDec(bool value) { m_allowDayIncDec = value; }
    bool AllowZeroDate() const { return m_allowZeroDate; }
    void SetAllowZeroDate(bool value) { m_allowZeroDate = value; }
    bool CurrentKeyEnabled() const { return m_currentKeyEnabled; }
    void SetCurrentKeyEnabled(bool value) { m_currentKeyEnabled = value; }
    int Epoch() const { return m_epoch; }
    void SetEpoch(int value) { m_epoch = value; }
    bool SuppressDays() const { return m_suppressDays; }
    // Switches the mask between the full date and month and year.
    void SetSuppressDays(bool value);

    // The date shown; no date (null) when the edit is empty or its text is not a date.
    QDate AsDateTime() const;
    // Shows the date as "mm/dd/yyyy" ("mm/yyyy"); no date clears the edit.
    void SetAsDateTime(const QDate& date);
    QString AsXOQString() const { return DateToXOQStr(AsDateTime()); }
    void SetAsXOQString(const QString& value) { SetAsDateTime(XOQStrToDate(value)); }

    // The edit's value (without separators) is empty.
    bool IsNull() const;
    bool IsNull(const QString& text) const { return DateMaskText::IsNullText(text, m_allowZeroDate); }

    // The leaving check: true when the text is empty or a date (then shown in full); false otherwise.
    bool Validate(const QString& text);

signals:
    // A text was refused when leaving the field (the message has been shown).
    void validationFailed(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool StepDate(int direction);
    bool PadSingleDigit();
    void ValidateError();

    bool m_allowDayIncDec = true;
    bool m_allowZeroDate = false;
    bool m_currentKeyEnabled = true;
    int m_epoch = DateMaskText::kDefaultEpoch;
    bool m_suppressDays = false;
    QString m_lastValid; // the text to go back to when a typed date is refused
};
