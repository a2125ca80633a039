#include "framework/XoqMessageHook.h"

#include <QDebug>
#include <exception>
#include <mutex>

namespace
{

std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

XoqShowMessageFn& hook()
{
    static XoqShowMessageFn h;
    return h;
}

} // namespace

XoqShowMessageFn SetXoqShowMessage(XoqShowMessageFn handler)
{
    std::lock_guard lock(hookMutex());
    XoqShowMessageFn previous = std::move(hook());
    hook() = std::move(handler);
    return previous;
}

void XoqShowMessage(TMsgDlgType type, const QString& text)
{
    XoqShowMessageFn handler;
    {
        std::lock_guard lock(hookMutex());
        handler = hook();
    }
    if (!handler) {
        qWarning().noquote() << text;
        return;
    }
    try {
        handler(type, text);
    } catch (const std::exception& e) {
        qWarning().noquote() << text << "(message box failed:" << e.what() << ")";
    } catch (...) {
        qWarning().noquote() << text << "(message box failed)";
    }
}
