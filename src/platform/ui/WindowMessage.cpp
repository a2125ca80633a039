#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

TWindowMessage::TWindowMessage(unsigned msg, qintptr wParam, qintptr lParam, bool posted)
    : QEvent(EventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam), m_posted(posted)
{
}

QEvent::Type TWindowMessage::EventType()
{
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

namespace
{

bool IsForm(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<QWidget*> EveryForm()
{
    QList<QWidget*> forms;
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (IsForm(w))
            forms.append(w);
    for (QWidget* w : tops) {
        if (!IsForm(w))
            continue;
        for (QMdiArea* area : w->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->widget() != nullptr)
                    forms.append(sub->widget());
    }
    return forms;
}

void PostToEveryForm(unsigned msg, qintptr wParam, qintptr lParam)
{
    for (QWidget* w : EveryForm())
        PostWindowMessage(w, msg, wParam, lParam);
}

void SendToEveryForm(unsigned msg, qintptr wParam, qintptr lParam)
{
    // A receiver may close other forms while it handles the message: skip those already gone.
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : EveryForm())
        forms.append(w);
    for (const QPointer<QWidget>& w : forms)
        if (w)
            SendWindowMessage(w, msg, wParam, lParam);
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
    if (TWindowMessage* message = TWindowMessage::From(event); message != nullptr && m_handler)
        return m_handler(watched, *message);
    return false;
}
