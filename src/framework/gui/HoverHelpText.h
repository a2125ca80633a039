#pragma once
// What the hover balloon shows and where, without a window: the texts of a tool-bar control (or of its
// action) and the balloon's position beside it.
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>

// Help texts longer than this are cut.
inline constexpr int kHoverHelpMaxChars = 1000;

// What a tool-bar control offers, read from the control or from its action.
struct THoverSource {
    bool HasAction = false;
    QString Hint;
    bool HasCaption = false;
    QString Caption;
    bool HasShortcut = false;
    QString Shortcut; // the shortcut's text; empty when none is set
    bool HasImageIndex = false;
    int ImageIndex = -1;
    int Tag = 0;
};

struct THoverTexts {
    QString Caption; // the caption, plus " (" + shortcut + ")" when there is one
    QString Hint;
    QString Help; // the long help text of the tag, at most kHoverHelpMaxChars characters
    int ImageIndex = -1;
};

// The balloon's texts. An action's image index is always taken; a control without an ImageIndex keeps
// previousImage. helpText gives the string of a tag (empty when there is none).
THoverTexts ComposeHoverTexts(const THoverSource& source, int previousImage,
                              const std::function<QString(int tag)>& helpText);

// The balloon's top-left corner in the window's client coordinates. control: the control's top-left corner
// in screen coordinates and its size; clientOrigin: the window's client origin in screen coordinates; window:
// the window's size. The balloon goes right-aligned with the control when it has no room on the right, and
// above the control when it has no room below.
QPoint HoverPosition(QPoint control, QSize controlSize, QPoint clientOrigin, QSize window, QSize balloon);
