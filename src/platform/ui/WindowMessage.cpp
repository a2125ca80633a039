/*
 * Carries numbered messages between objects as Qt events of one shared type. Posting queues a heap
 * object for later; sending runs the receiver first and then reads the result from a message on
 * the stack. A hook filters events at the application object, so it has to be created after the
 * application to see anything.
 */
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>

TWindowMessage::TWindowMessage(unsigned msg, qintptr wParam, qintptr lParam, bool posted)
    : QEvent(EventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam), m_posted(posted)
{
}

QEvent::Type TWindowMessage::EventType()
{
    // registerEventType() hands out a new number on each call, so the static keeps one for the
    // whole process; From() depends on it.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TWindowMessage* TWindowMessage::From(QEvent* event)
{
    if (event == nullptr || event->type() != EventType())
        return nullptr;
    return static_cast<TWindowMessage*>(event);
}

void PostWindowMessage(QObject* target, unsigned msg, qintptr wParam, qintptr lParam)
{
    // The event queue takes ownership and deletes the event after delivery, so it must come from
    // new.
    if (target != nullptr)
        QCoreApplication::postEvent(target, new TWindowMessage(msg, wParam, lParam, true));
}

qintptr SendWindowMessage(QObject* target, unsigned msg, qintptr wParam, qintptr lParam)
{
    if (target == nullptr)
        return 0;
    TWindowMessage message(msg, wParam, lParam, false);
    QCoreApplication::sendEvent(target, &message);
    return message.Result();
}

TMessageHook::TMessageHook(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler))
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(this);
}

TMessageHook::~TMessageHook()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TMessageHook::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the message from its receiver; a sender then gets the result the
    // handler set, or 0.
    if (TWindowMessage* message = TWindowMessage::From(event); message != nullptr && m_handler)
        return m_handler(watched, *message);
    return false;
}
