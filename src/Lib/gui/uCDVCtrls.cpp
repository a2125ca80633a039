/*
 * Puts engine state and code values onto two controls that have no field. The edit shows or hides
 * itself and takes the given background; the combo chooses by code and filters typed characters by
 * its style, handing some to the base class and using others to step through its entries.
 */
#include "Lib/gui/uCDVCtrls.h"

#include "Lib/gui/CDVPaint.h"
#include "Lib/gui/CDVUpperCase.h"

#include <QKeyEvent>

TCDVEdit::TCDVEdit(QWidget* parent) : TCDVPlainWidget(parent)
{
    setValidator(new TCDVUpperCaseValidator(this));
}

void TCDVEdit::CDVInvalidate(TCDVControlState state, const CDVColor& color)
{
    CDVApplyVisibility(this, state);
    if (state != ccsHidden)
        CDVSetBackground(this, CDVToQColor(color));
}

TCDVComboBox::TCDVComboBox(QWidget* parent) : TCDVPlainWidget(true, parent) {}

void TCDVComboBox::SetValue(const QString& code)
{
    if (ComboType() == cbtEditable) {
        ChooseCode(code);
        return;
    }
    // The flag marks the index change as the program's own, not the user's.
    m_internalChange = true;
    setCurrentIndex(Pairs().IndexOfCode(code));
    m_internalChange = false;
}

QString TCDVComboBox::GetValue() const
{
    return ChosenCode();
}

void TCDVComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool isChar = typed.size() == 1 && (typed.at(0).isPrint() || typed.at(0) == u'\b');
    if (ComboType() == cbtEditable || !isChar) {
        TCDVComboBase::keyPressEvent(event); // navigation keys and the editable style: the platform's
        return;
    }
    const QChar c = typed.at(0);
    if (c == u'\b') {
        setCurrentIndex(-1);
        event->accept();
        return;
    }
    if (ComboType() == cbtShowCode) {
        TCDVComboBase::keyPressEvent(event); // the platform's own search over the codes shown
        return;
    }
    if (c.unicode() >= 32 && c.unicode() <= 255) {
        // A negative result leaves the present choice alone.
        const int next = Pairs().StepFirstLetter(currentIndex(), c);
        if (next >= 0)
            setCurrentIndex(next);
    }
    // Accepted even without a match, so the character does not travel on to the parent widget.
    event->accept();
}
