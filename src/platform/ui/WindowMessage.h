#pragma once
// Window messages: one event type carrying a message number and two parameters, so that forms, data modules
// and the validation engine can keep talking in the numbers the system was built around.
//
// A receiver handles them in event()/customEvent():
//     if (auto* m = TWindowMessage::From(e); m && m->Msg() == WM_SESSIONCHANGED) { ...; return true; }
// A sent message (SendWindowMessage) is delivered before the call returns and hands back Result();
// a posted one (PostWindowMessage) waits in the queue until the event loop runs.
#include <QEvent>
#include <QObject>
#include <functional>

inline constexpr unsigned WM_USER = 0x0400;
// A validation engine tells its root form that a pass finished (WParam = the engine).
inline constexpr unsigned WM_VALIDATE = WM_USER + 101; // 1125
// A list screen tells the main window how many deals it just imported (WParam = the count).
inline constexpr unsigned WM_REGTCOUNT = 0xBBF5;
// Import deals now (no parameters).
inline constexpr unsigned WM_IMPORTDEALS = 0xBBF6;
// The daily-processing dialog starts its pass.
inline constexpr unsigned EM_STARTOVERNIGHT = 0xBBFE;
// The signed-on user or the company changed; the action hub binds itself to the main window again.
inline constexpr unsigned WM_SESSIONCHANGED = 0xBBFF;

class TWindowMessage : public QEvent
{
public:
    TWindowMessage(unsigned msg, qintptr wParam, qintptr lParam, bool posted);

    // The one event type used for every window message.
    static QEvent::Type EventType();
    // The message behind an event, or nullptr when the event is not a window message.
    static TWindowMessage* From(QEvent* event);

    unsigned Msg() const { return m_msg; }
    qintptr WParam() const { return m_wParam; }
    qintptr LParam() const { return m_lParam; }
    // True when the message came through the queue (posted), false when it was sent.
    bool IsPosted() const { return m_posted; }
    qintptr Result() const { return m_result; }
    void SetResult(qintptr value) { m_result = value; }

private:
    unsigned m_msg;
    qintptr m_wParam;
    qintptr m_lParam;
    bool m_posted;
    qintptr m_result = 0;
};

// Queues the message for the receiver; it is handled once the event loop runs. Nothing when target is null.
void PostWindowMessage(QObject* target, unsigned msg, qintptr wParam = 0, qintptr lParam = 0);
// Delivers the message at once and returns the receiver's result (0 when target is null or nobody answered).
qintptr SendWindowMessage(QObject* target, unsigned msg, qintptr wParam = 0, qintptr lParam = 0);

// An application-wide message hook: sees every window message delivered to any object of the GUI thread,
// posted or sent, before its receiver does. The handler returns true to swallow the message.
// The hook is active while the object lives.
class TMessageHook : public QObject
{
public:
    using Handler = std::function<bool(QObject* target, TWindowMessage& message)>;
    explicit TMessageHook(Handler handler, QObject* parent = nullptr);
    ~TMessageHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};
