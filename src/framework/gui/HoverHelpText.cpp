/*
 * Composes a hover balloon's texts and finds its corner; both functions work on their arguments
 * alone and keep no state.
 */
#include "framework/gui/HoverHelpText.h"

THoverTexts ComposeHoverTexts(const THoverSource& source, int previousImage,
                              const std::function<QString(int tag)>& helpText)
{
    THoverTexts texts;
    texts.Hint = source.Hint;
    if (source.HasCaption || source.HasAction) {
        texts.Caption = source.Caption;
        // Caption "Save" with shortcut "Ctrl+S" gives "Save (Ctrl+S)"; an empty shortcut adds no
        // empty brackets.
        if ((source.HasShortcut || source.HasAction) && !source.Shortcut.isEmpty())
            texts.Caption += QStringLiteral(" (") + source.Shortcut + u')';
    }
    texts.ImageIndex = (source.HasAction || source.HasImageIndex) ? source.ImageIndex : previousImage;
    if (helpText)
        texts.Help = helpText(source.Tag).left(kHoverHelpMaxChars);
    return texts;
}

QPoint HoverPosition(QPoint p, QSize control, QPoint f, QSize window, QSize balloon)
{
    QPoint at;
    // With p.x 900, f.x 100, a window 800 wide and a balloon 200 wide, 1110 is not below 900, so a
    // control 30 wide puts the balloon at 730, or 630 after f is subtracted.
    if (balloon.width() + p.x() + 10 < window.width() + f.x()) {
        at.setX(p.x());
        if (control.height() + p.y() + balloon.height() < window.height() + f.y())
            at.setY(p.y() + control.height());
        else
            at.setY(p.y() - balloon.height());
    } else {
        at.setX(p.x() + control.width() - balloon.width());
        if (control.height() + p.y() + balloon.height() + 10 < window.height() + f.y())
            at.setY(p.y() + control.height());
        else
            at.setY(p.y() - balloon.height());
    }
    return at - f;
}
