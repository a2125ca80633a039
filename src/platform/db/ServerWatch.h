#pragma once
// Whether the database server answers, as the workstation's connections to it last found: the one place every
// connection of a workstation to the same server reports to (the window's session and the sessions of workers,
// see Session::Twin), and the one the window and the background work ask.
//
// A connection that gave the server up (nothing came back and it took no new connection, or no connection could
// be made) says so here; from then on background work skips its turns instead of connecting anew at every one,
// which would wait out the connection's time-out each time. While the server is given up, a probe of the watch's
// own tries a connection now and then on a thread of its own; when one is made (or refused by the server, which
// runs then), or any connection of the workstation hears the server again, the server answers again. Each change is said once (Changed), and the
// changes are said in the order they were made, also when several threads make them at once: the thread that made
// a change says it, unless another thread is saying an earlier one, which then says this one after it. The watch
// changes before it says so: a receiver asks GivenUp() and Why() for what holds now. A receiver on the window's
// thread gets the notices queued, in order.
#include "platform/db/WaitBreaker.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kyx::db
{

class Session;

class ServerWatch : public QObject
{
    Q_OBJECT
public:
    // Tries to reach the server (a connection made and closed again); true when it answers. Runs on the probe's
    // thread: it must not touch anything of a connection in use. `stop` is broken when the watch goes: the probe's
    // wait for the server ends then (see WaitBreaker.h).
    using Probe = std::function<bool(const WaitBreaker& stop)>;

    explicit ServerWatch(QObject* parent = nullptr);
    ~ServerWatch() override;
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // What tries the server while it is given up, and how long the probe rests between two tries (a try that
    // cannot connect itself lasts up to its connection's time-out). Without a probe the server answers again only
    // when a connection hears it.
    void SetProbe(Probe probe, int restMs);

    // A connection gave the server up; `why` says how, for the clerk. Said once until the server answers again.
    void GiveUp(const QString& why);
    // A connection heard the server (a statement answered, a connection made).
    void Answered();
    // A new connection was made: the server answers, and the next refusal is said even when it is the last one's.
    void Connected();
    // The server refused a new connection (it runs: the server answers); `why` says so for the clerk. Said
    // (ConnectionRefused) unless it is the refusal said last since a connection was made: a connection tried again
    // and again is not said at every try.
    void Refused(const QString& why);

    bool GivenUp() const;
    // Why the server was given up (empty while it answers).
    QString Why() const;

    // The end of the program, broken once it is asked (from a signal handler too) and mended when it is refused:
    // meanwhile every wait of the workstation on the server lasts at most kEndGraceMs, and a server given up is not
    // tried again, so that a server that stands still never holds the end up. Not owned; it outlives the watch.
    void FollowEnd(const WaitBreaker* ending) { m_ending = ending; }
    const WaitBreaker* Ending() const { return m_ending; }
    // The end is asked and the server given up: nothing more is sent to it.
    bool GivenUpAtEnd() const;

signals:
    // The server was given up (answering false, with why), or answers again (answering true).
    void Changed(bool answering, const QString& why);
    // The server refused a new connection, with why.
    void ConnectionRefused(const QString& why);

private:
    struct Notice {
        bool answering;
        QString why;
    };
    // With the lock held and a change just made: says the changes not said yet, in order, unless another thread is
    // saying them (it says this one too). The lock is let go while a change is said: a receiver may ask the watch.
    void SayInOrder(std::unique_lock<std::mutex>& hold);
    void StartProbeLocked();
    void ProbeLoop();
    void StopProbe();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    WaitBreaker m_stopProbe; // broken when the watch goes: the probe's wait ends
    std::atomic<bool> m_givenUp{false}; // changed under the lock; read without it
    std::atomic<const WaitBreaker*> m_ending{nullptr};
    bool m_stopping = false;
    bool m_probing = false; // the probe's loop runs
    QString m_why;
    QString m_refusal; // the refusal said last since a connection was made
    std::deque<Notice> m_unsaid; // changes made and not said yet, oldest first
    bool m_saying = false;       // a thread is saying them
    Probe m_probe;
    int m_restMs = 5000;
    std::thread m_probeThread;
};

// Whether the server of the session is given up (false for a session without a server, or none).
bool ServerGivenUp(const Session* session);

} // namespace kyx::db
