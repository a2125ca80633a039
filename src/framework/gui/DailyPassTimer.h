#pragma once
// What the main window's daily timer does at each tick, without the timer and the window: it feeds the
// message bar, and when the daily pass comes due it closes the other windows, then starts the pass one short
// step later with only the main window open. A window that refuses to close keeps the pass from starting:
// the pass repairs and purges tables that such a window may be editing. While a question is open (a window's
// close question, any modal box) or an earlier tick is still at work, a tick does nothing: a close question runs
// its own event loop, in which the timer keeps ticking, and the pass must not start before the clerk answered.
// While the database server is given up the pass does not start either: it waits until the server answers again.
#include <QDateTime>
#include <QString>
#include <functional>

class ISessionAdmin;

class TDailyPassTimer
{
public:
    static constexpr int kIdleIntervalMs = 60'000;
    static constexpr int kStartIntervalMs = 200;

    enum class TStep
    {
        SkippedExchange, // a host exchange was open: nothing was done this turn
        Waiting,         // a question was open, or an earlier tick is still at work: nothing was done
        Polled,          // messages polled, nothing else due
        PassRunning,     // the pass is running already
        Prepared,        // the other windows closed; the pass starts at the next (short) tick
        Refused,         // a window refused to close; tried again at the next tick
        SkippedServer,   // the pass was due, but the database server is given up: tried again at a later tick
        Ran,             // the pass ran and the start view reopened
        Failed,          // the pass failed (logged and shown to the clerk); the program must end
    };

    struct THooks
    {
        std::function<bool()> exchangeOpen;
        // Asks the host whether a message waits for the company; the answer reaches the message bar by itself,
        // later: the tick does not wait for it.
        std::function<void()> pollMessages;
        std::function<QDateTime()> now;
        std::function<QDateTime()> nextDailyTime;
        std::function<ISessionAdmin*()> admin;
        std::function<void()> defaultCall;
        std::function<void(const QString&)> log;
        // Whether the database server is given up (see platform/db/ServerWatch.h): the pass would only wait on it.
        std::function<bool()> serverGivenUp;
    };

    explicit TDailyPassTimer(THooks hooks) : m_hooks(std::move(hooks)) {}

    TStep Tick();
    // What tells that a question waits for the clerk; by default, the application shows a modal window.
    void SetQuestionOpen(std::function<bool()> questionOpen) { m_questionOpen = std::move(questionOpen); }
    int Interval() const { return m_interval; }

private:
    TStep Turn();
    // The pass itself, one short tick after the other windows closed.
    TStep RunPass(ISessionAdmin& admin);
    // The pass came due: the other windows close first.
    TStep ClosePassWindows(ISessionAdmin& admin);
    bool QuestionOpen() const;

    THooks m_hooks;
    int m_interval = kIdleIntervalMs;
    bool m_inTick = false;
    std::function<bool()> m_questionOpen;
};
