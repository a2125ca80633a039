#include "platform/db/SessionWorker.h"

#include "platform/db/Engine.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/Session.h"

#include <chrono>

namespace kyx::db
{

SessionWorker::SessionWorker(std::unique_ptr<Session> session)
    : m_session(std::move(session)), m_engine(m_session->GetEngine()), m_watch(m_engine.Watch())
{
    m_thread = std::thread([this] { Loop(); });
}

SessionWorker::~SessionWorker()
{
    // Cut short before the worker is told to stop: until then its thread keeps the session, and the engine with it.
    // A job that starts after this fails at once, which is all a worker being let go needs.
    m_engine.Interrupt();
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void SessionWorker::Run(Job job)
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

bool SessionWorker::ServerGivenUp() const
{
    return m_watch != nullptr && m_watch->GivenUp();
}

void SessionWorker::Loop()
{
    std::unique_lock<std::mutex> hold(m_mutex);
    for (;;) {
        // Jobs wait while the server is given up: the watch's probe finds out when it answers again.
        m_wake.wait_for(hold, std::chrono::milliseconds(kHoldLookMs),
                        [this] { return m_stopping || (!m_jobs.empty() && !ServerGivenUp()); });
        if (m_stopping) {
            hold.unlock();
            m_session.reset(); // its connection goes with the thread that used it
            return;
        }
        if (m_jobs.empty() || ServerGivenUp())
            continue;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        hold.unlock();
        try {
            job(*m_session);
        } catch (...) {
            // The job says its own failures; the worker goes on with the next one.
        }
        hold.lock();
    }
}

} // namespace kyx::db
