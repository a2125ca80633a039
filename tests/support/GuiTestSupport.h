#pragma once
// Helpers of the widget suites: a shown, active window and the focus on a control.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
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

// Delivers what the last step posted and what that posted in turn (a layout to redo, a queued call, a window to
// delete), as the event loop does before it waits again: a pass that delivers nothing ends it. No clock is involved,
// so a busy machine changes nothing; bounded, should something post itself forever.
inline void DeliverPosted()
{
    struct Count : QObject {
        int delivered = 0;
        bool eventFilter(QObject*, QEvent*) override
        {
            ++delivered;
            return false;
        }
    } count;
    QCoreApplication::instance()->installEventFilter(&count);
    for (int pass = 0; pass < 100; ++pass) {
        count.delivered = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (count.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&count);
}

// Gives the control the focus and waits until it has it.
inline void Focus(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), control);
}

// The named controls the Tab key reaches, in the order it reaches them, a button or box with its caption
// ("btnOk 'Ok'"): a control lost, renamed, re-captioned or moved in the tab order changes the list.
inline QStringList FocusOrder(QWidget& window)
{
    QStringList order, seen;
    QWidget* w = &window;
    do {
        w = w->nextInFocusChain();
        if (w == &window || !window.isAncestorOf(w) || w->objectName().isEmpty() || w->focusPolicy() == Qt::NoFocus ||
            w->objectName().startsWith(QLatin1String("qt_")) || seen.contains(w->objectName()))
            continue;
        seen << w->objectName();
        QString entry = w->objectName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w); button != nullptr)
            entry += QStringLiteral(" '%1'").arg(button->text());
        else if (const auto* group = qobject_cast<const QGroupBox*>(w); group != nullptr)
            entry += QStringLiteral(" '%1'").arg(group->title());
        order << entry;
    } while (w != &window && w != nullptr);
    return order;
}

// Each label that names a control, as "caption>control", in the order the labels were made.
inline QStringList LabelBuddies(QWidget& window)
{
    QStringList pairs;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy() != nullptr)
            pairs << label->text() + QLatin1Char('>') + label->buddy()->objectName();
    return pairs;
}

} // namespace guitest
