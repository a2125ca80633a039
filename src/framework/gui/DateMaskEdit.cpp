/*
 * Keeps a masked date field consistent between typing, stepping and leaving it. Keys edit the text
 * directly or through StepDate and PadSingleDigit, and focusOutEvent passes changed text to
 * Validate. m_lastValid ties these together: it holds the display text last accepted, serves as
 * the test for a change and is what ValidateError restores.
 */
#include "framework/gui/DateMaskEdit.h"

#include "framework/cEditMask.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

using namespace DateMaskText;

TDateMaskEdit::TDateMaskEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(EditMaskToQt(kFullMask).InputMask);
    m_lastValid = displayText();
}

void TDateMaskEdit::SetSuppressDays(bool value)
{
    if (value == m_suppressDays)
        return;
    // Read before the flag and the mask change, since the shown text can only be parsed under the
    // mode it was entered in.
    const QDate date = AsDateTime();
    m_suppressDays = value;
    setInputMask(EditMaskToQt(value ? kMonthYearMask : kFullMask).InputMask);
    SetAsDateTime(date);
}

QDate TDateMaskEdit::AsDateTime() const
{
    if (IsNull(displayText()))
        return {};
    return ParseScreenText(displayText(), m_suppressDays, m_epoch);
}

void TDateMaskEdit::SetAsDateTime(const QDate& date)
{
    setText(FormatScreenText(date, m_suppressDays));
    m_lastValid = displayText();
}

bool TDateMaskEdit::IsNull() const
{
    return text().remove(u'/').trimmed().isEmpty();
}

bool TDateMaskEdit::Validate(const QString& text)
{
    if (IsNull(text)) {
        m_lastValid = displayText();
        return true;
    }
    const QDate date = ParseScreenText(text, m_suppressDays, m_epoch);
    if (!date.isValid())
        return false;
    SetAsDateTime(date);
    return true;
}

void TDateMaskEdit::ValidateError()
{
    QApplication::beep();
    // Built before the text is restored, so that the message quotes what was typed.
    const QString message = QStringLiteral("Invalid input value: %1").arg(displayText());
    // Once restored, the text equals m_lastValid, so losing the focus again does not repeat the
    // check.
    setText(m_lastValid);
    // The focus stays here: it comes back once the focus change that is under way has finished.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    emit validationFailed(message);
    MessageDlg(message, mtError, mbOK);
}

bool TDateMaskEdit::StepDate(int direction)
{
    QDate date = AsDateTime();
    if (!date.isValid()) {
        if (!IsNull(displayText()))
            return false;           // a half-typed date does not move
        date = QDate(1899, 12, 30); // an empty edit counts as day 0
    }
    // setText moves the caret to the end; putting it back lets the clerk keep stepping from the
    // same place.
    const int cursor = cursorPosition();
    SetAsDateTime(DateMaskText::StepDate(date, direction, m_suppressDays));
    setCursorPosition(cursor);
    return true;
}

bool TDateMaskEdit::PadSingleDigit()
{
    const int pos = cursorPosition();
    // The caret stands right after the first digit of the month (1) or of the day (4). Without
    // days, position 4 lies inside the year.
    if (pos != 1 && !(pos == 4 && !m_suppressDays))
        return false;
    QString shown = displayText();
    const QChar digit = shown.at(pos - 1);
    if (!digit.isDigit() || shown.at(pos) != u' ')
        return false;
    // With "3" typed as the month, "/" gives "03" and the caret lands at 3, the first day place.
    shown[pos - 1] = u'0';
    shown[pos] = digit;
    setText(shown);
    setCursorPosition(pos + 2); // past the separator
    return true;
}

void TDateMaskEdit::keyPressEvent(QKeyEvent* event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !alt) {
        if (!StepDate(event->key() == Qt::Key_Up ? 1 : -1))
            QApplication::beep();
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (typed == QStringLiteral("/") && PadSingleDigit()) {
        event->accept();
        return;
    }
    if (m_currentKeyEnabled && typed.compare(QStringLiteral("c"), Qt::CaseInsensitive) == 0) {
        SetAsDateTime(kyx::Today());
        // setText clears the modified flag, so an entry made by key has to set it again.
        setModified(true);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDateMaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (displayText() == m_lastValid)
        return;
    if (!Validate(displayText()))
        ValidateError();
}
