/*
 * ShowInFront looks up the visible main window, has PlaceOver work out a rectangle over it and
 * applies that before the window is shown. PlaceOver deals in sizes that include the frame, so the
 * margins are added going in and taken off again for the resize. Without a visible main window, or
 * when the window is that one itself, the placing is skipped.
 */
#include "framework/gui/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QWidget* ShownMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

QRect PlaceOver(const QSize& size, const QRect& mainFrame, const QRect& screenArea)
{
    QRect placed({0, 0}, size.boundedTo(screenArea.size()));
    placed.moveCenter(mainFrame.center());
    // QRect::right() is left + width - 1, hence the + 1: 600 wide in an area 0 to 1919 gives 1320
    // at most. The size was bounded first, as std::clamp needs its low limit not above its high
    // one.
    placed.moveLeft(std::clamp(placed.left(), screenArea.left(), screenArea.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), screenArea.top(), screenArea.bottom() - placed.height() + 1));
    return placed;
}

void ShowInFront(QWidget& window)
{
    QWidget* main = ShownMainWindow();
    if (main != nullptr && main != &window) {
        window.winId(); // the native window exists from here on: its frame is known and it can be tied to main
        QWindow* handle = window.windowHandle();
        QScreen* screen = main->screen();
        const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
        const QRect placed = PlaceOver(window.size().grownBy(frame), main->frameGeometry(),
                                       screen != nullptr ? screen->availableGeometry() : main->frameGeometry());
        window.resize(placed.size().shrunkBy(frame));
        window.move(placed.topLeft()); // a window's position is that of its frame
        if (handle != nullptr) {
            if (screen != nullptr)
                handle->setScreen(screen);
            handle->setTransientParent(main->windowHandle());
        }
    }
    window.show();
    window.raise();
    window.activateWindow();
}
