#include "framework/gui/CurrEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

namespace
{

// Keeps out of the edit any text (typed, pasted or dropped) with characters that an amount cannot show.
class TCurrencyTextValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return CurrencyText::IsTextAllowed(input) ? Acceptable : Invalid;
    }
};

} // namespace

TCurrencyEdit::TCurrencyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resize(121, 25);
    setValidator(new TCurrencyTextValidator(this));
    FormatText();
}

void TCurrencyEdit::SetAsCents(qint64 cents)
{
    m_cents = cents;
    FormatText();
}

QString TCurrencyEdit::AsString()
{
    UnFormatText();
    const QString digits = QString::number(m_cents);
    FormatText();
    return digits;
}

void TCurrencyEdit::SetAsString(const QString& value)
{
    bool ok = false;
    const qint64 cents = value.trimmed().toLongLong(&ok);
    SetAsCents(ok ? cents : 0);
}

void TCurrencyEdit::SetDisplayFormat(const QString& format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    FormatText();
}

void TCurrencyEdit::SetPrecision(int value)
{
    if (value == m_precision)
        return;
    m_precision = value;
    FormatText();
}

bool TCurrencyEdit::UnFormatText()
{
    const std::optional<CurrencyText::TParsedAmount> parsed = CurrencyText::UnFormat(text(), m_impliedDecimal);
    if (!parsed) {
        QApplication::beep();
        return false;
    }
    m_cents = parsed->Cents;
    return true;
}

void TCurrencyEdit::FormatText()
{
    setText(CurrencyText::FormatCents(m_cents, m_displayFormat));
}

void TCurrencyEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Printable characters other than digits, "-" and "." never reach the text; control characters (Backspace,
    // the editing shortcuts) and keys without text (arrows, Delete) go on.
    if (typed.size() == 1 && typed.at(0).isPrint() && !CurrencyText::IsTypedCharAllowed(typed.at(0))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCurrencyEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // After the click that brought the focus has placed the caret.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void TCurrencyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    UnFormatText();
    FormatText(); // a refused text visibly goes back to the previous amount
}
