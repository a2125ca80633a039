#pragma once
// Helpers of the widget suites: a shown, active window and the focus on a control.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace guitest
{

// Shows the window, makes it active and waits until the platform agrees.
inline void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Gives the control the focus and waits until it has it.
inline void Focus(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), control);
}

} // namespace guitest
