#pragma once
// A thread of its own with a session of its own, for database work that nobody waits on (the reminders' reads
// and stores): the window's thread hands it jobs and goes on at once; each job runs on the worker's thread, in
// the order given, and hands its result back itself (QMetaObject::invokeMethod with a queued call). A wait on a
// server that stalls is then the worker's, never the window's.
//
// While the server the session works on is given up (see ServerWatch.h), the worker holds its jobs instead of
// connecting anew for each, and runs them once the server answers again.
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kyx::db
{

class Engine;
class ServerWatch;
class Session;

class SessionWorker
{
public:
    using Job = std::function<void(Session& session)>;

    // session: the worker's own (see Session::Twin), used only on the worker's thread from now on.
    explicit SessionWorker(std::unique_ptr<Session> session);
    // Drops the jobs not started and cuts the job under way short where it waits on the database server (see
    // Engine::Interrupt): a server that stalls never holds the worker's end (nor the program's) up to its answer
    // limit. The job fails as on a server that does not answer, and says so itself.
    ~SessionWorker();
    SessionWorker(const SessionWorker&) = delete;
    SessionWorker& operator=(const SessionWorker&) = delete;

    // Queues a job. A job lets nothing escape: what it throws is caught and dropped (a job says its own failures).
    void Run(Job job);
    // Whether the server of the worker's session is given up: a job handed over now waits until it answers.
    bool ServerGivenUp() const;

    // How often a worker holding its jobs looks whether the server answers again.
    static constexpr int kHoldLookMs = 250;

private:
    void Loop();

    std::unique_ptr<Session> m_session;
    Engine& m_engine; // the session's, cut short from the thread that ends the worker
    const ServerWatch* m_watch; // the session's engine's (it lives as long as any engine on its server)
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kyx::db
