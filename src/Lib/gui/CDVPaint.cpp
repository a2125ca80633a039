/*
 * Turns the engine's colours and control states into Qt palette, font, visibility and enabled
 * settings. Each setter copies the widget's current palette or font, changes the roles or weight
 * it is about, and sets the copy back, so the other settings survive. The label painter combines
 * these setters according to the label action.
 */
#include "Lib/gui/CDVPaint.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

QColor CDVToQColor(const CDVColor& color)
{
    if (!color.isSystem())
        return QColor(color.red(), color.green(), color.blue());
    const QPalette pal = QApplication::palette();
    switch (color.systemColor()) {
    case CDVColor::BtnFace:
        return pal.color(QPalette::Active, QPalette::Button);
    case CDVColor::BtnShadow:
        return pal.color(QPalette::Active, QPalette::Dark);
    case CDVColor::Window:
        return pal.color(QPalette::Active, QPalette::Base);
    case CDVColor::WindowText:
        return pal.color(QPalette::Active, QPalette::Text);
    case CDVColor::NoSystemColor:
        break;
    }
    // An invalid QColor, the result when no system colour is named.
    return {};
}

void CDVApplyVisibility(QWidget* widget, TCDVControlState state)
{
    widget->setVisible(state != ccsHidden);
    // A hidden widget keeps its enabled flag as it was; the flag is set again with the next state
    // that shows the widget.
    if (state != ccsHidden)
        widget->setEnabled(state != ccsDisabled);
}

void CDVSetBackground(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Button, color);
    widget->setPalette(pal);
}

void CDVSetFaceBackground(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    // Qt does not fill a plain child widget with its Window colour by default, so without this the
    // new colour might not show.
    widget->setAutoFillBackground(true);
}

void CDVSetFontColor(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

void CDVSetBold(QWidget* widget, bool bold)
{
    QFont f = widget->font();
    f.setBold(bold);
    widget->setFont(f);
}

void CDVPaintLabelLike(QWidget* widget, TCDVLabelAction action, TCDVControlState state, const QColor& fontColor,
                       const QColor& backgroundForInvalid, bool withBackground)
{
    // Bold follows this flag both ways, so a control that becomes valid again loses its bold type.
    // The font colour is applied in any state, so the caller has to pass the one that fits.
    const bool invalid = state == ccsInvalid;
    switch (action) {
    case claNone:
        if (withBackground)
            CDVSetFaceBackground(widget,
                                 invalid ? backgroundForInvalid : CDVToQColor(CDVColor::system(CDVColor::BtnFace)));
        break;
    case claBold:
        CDVSetBold(widget, invalid);
        break;
    case claColor:
        CDVSetFontColor(widget, fontColor);
        break;
    case claBoldColor:
        CDVSetBold(widget, invalid);
        CDVSetFontColor(widget, fontColor);
        break;
    }
}
