#pragma once
// Windows the clerk must answer that are not modal dialogs (the report preview, the reminders) come up in front
// of the main window, centred over it on its screen: not behind it, and not at the screen's corner over the menu.
#include <QRect>

class QWidget;

// The main window while it is shown; nullptr before start-up shows it.
QWidget* ShownMainWindow();

// Where a window of that size goes: centred over the main window's frame, shrunk to the screen's free area when
// larger, and moved inside that area.
QRect PlaceOver(const QSize& size, const QRect& mainFrame, const QRect& screenArea);

// Places the top-level window over the main window (when one is shown), keeps it in front of it as its transient
// child without making the main window its owner, shows it, raises it and gives it the focus.
void ShowInFront(QWidget& window);
