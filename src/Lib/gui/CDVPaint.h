#pragma once
// Colours and states of the validation engine on widgets.
#include "Lib/validation/CDVTypes.h"

#include <QColor>

class QWidget;

// A colour of the profiles' colour sets; system colours come from the application palette.
QColor CDVToQColor(const CDVColor& color);
// Hidden controls become invisible; visible ones are enabled unless disabled.
void CDVApplyVisibility(QWidget* widget, TCDVControlState state);
// The background of an edit-like control (its base and button colours).
void CDVSetBackground(QWidget* widget, const QColor& color);
// The background of a control painted like a label (check box, radio group).
void CDVSetFaceBackground(QWidget* widget, const QColor& color);
void CDVSetFontColor(QWidget* widget, const QColor& color);
void CDVSetBold(QWidget* widget, bool bold);
// A label-like control (label, check box, radio group) by the scheme's label action.
// withBackground: claNone paints the background (invalid: the given colour, else the button face).
void CDVPaintLabelLike(QWidget* widget, TCDVLabelAction action, TCDVControlState state, const QColor& fontColor,
                       const QColor& backgroundForInvalid, bool withBackground);
