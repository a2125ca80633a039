#pragma once
// A window message that carries a typed object instead of an integer parameter. It is an ordinary
// TWindowMessage (same event type, hooks see it), so receivers that only look at the number still work; a
// receiver that wants the object asks for it by type and gets nullptr from any other message. It is only
// sent, never posted: the object is borrowed for the time of the call.
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>

template <class T> class TTypedWindowMessage : public TWindowMessage
{
public:
    TTypedWindowMessage(unsigned msg, T* value) : TWindowMessage(msg, 0, 0, false), m_value(value) {}

    T* Value() const { return m_value; }

    // The object of a message of this kind; nullptr for any other message (or one sent without an object).
    static T* ValueOf(TWindowMessage& message)
    {
        auto* typed = dynamic_cast<TTypedWindowMessage*>(&message);
        return typed != nullptr ? typed->m_value : nullptr;
    }

private:
    T* m_value;
};

// Delivers the message with its object at once and returns the receiver's result (0 when target is null).
template <class T> qintptr SendTypedWindowMessage(QObject* target, unsigned msg, T* value)
{
    if (target == nullptr)
        return 0;
    TTypedWindowMessage<T> message(msg, value);
    QCoreApplication::sendEvent(target, &message);
    return message.Result();
}
