#pragma once
// A form that records every window message it receives and answers sent ones with WParam + LParam; Base is
// QObject for the message tests, a widget where the form must count as a window.
#include "platform/ui/WindowMessage.h"

#include <QEvent>
#include <QList>

namespace kyxtest
{

template <class Base> class RecordingForm : public Base
{
public:
    using Base::Base;
    struct Got {
        unsigned msg;
        qintptr w, l;
        bool posted;
    };
    QList<Got> got;

protected:
    void customEvent(QEvent* e) override
    {
        if (TWindowMessage* m = TWindowMessage::From(e)) {
            got.append({m->Msg(), m->WParam(), m->LParam(), m->IsPosted()});
            m->SetResult(m->WParam() + m->LParam());
        }
    }
};

} // namespace kyxtest
