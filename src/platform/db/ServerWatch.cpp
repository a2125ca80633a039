#include "platform/db/ServerWatch.h"

#include "platform/db/Engine.h"
#include "platform/db/Session.h"

#include <algorithm>
#include <chrono>

namespace kyx::db
{

ServerWatch::ServerWatch(QObject* parent) : QObject(parent) {}

ServerWatch::~ServerWatch()
{
    StopProbe();
}

void ServerWatch::SetProbe(Probe probe, int restMs)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_probe = std::move(probe);
    m_restMs = std::max(1, restMs);
    if (m_givenUp)
        StartProbeLocked();
}

void ServerWatch::GiveUp(const QString& why)
{
    std::unique_lock<std::mutex> hold(m_mutex);
    if (m_givenUp || m_stopping)
        return;
    m_givenUp = true;
    m_why = why;
    StartProbeLocked();
    m_unsaid.push_back({false, why});
    SayInOrder(hold);
}

void ServerWatch::Answered()
{
    if (!m_givenUp) // every answer of every statement comes here: the usual case takes no lock
        return;
    std::unique_lock<std::mutex> hold(m_mutex);
    if (!m_givenUp)
        return;
    m_givenUp = false;
    m_why.clear();
    m_wake.notify_all();
    m_unsaid.push_back({true, QString()});
    SayInOrder(hold);
}

void ServerWatch::Connected()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_refusal.clear();
    }
    Answered();
}

void ServerWatch::Refused(const QString& why)
{
    Answered();
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (why == m_refusal)
            return;
        m_refusal = why;
    }
    emit ConnectionRefused(why);
}

// A change said with the lock let go could otherwise be overtaken by a later one of another thread, and the last
// word a receiver got would not be what holds.
void ServerWatch::SayInOrder(std::unique_lock<std::mutex>& hold)
{
    if (m_saying)
        return;
    m_saying = true;
    while (!m_unsaid.empty()) {
        const Notice notice = std::move(m_unsaid.front());
        m_unsaid.pop_front();
        hold.unlock();
        emit Changed(notice.answering, notice.why);
        hold.lock();
    }
    m_saying = false;
}

bool ServerWatch::GivenUp() const
{
    return m_givenUp;
}

bool ServerWatch::GivenUpAtEnd() const
{
    const WaitBreaker* ending = m_ending;
    return ending != nullptr && ending->Broken() && m_givenUp;
}

QString ServerWatch::Why() const
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_why;
}

void ServerWatch::StartProbeLocked()
{
    if (!m_probe || m_probing)
        return;
    // A probe that ended (the server answered) has let the lock go for good: it is joined at once.
    if (m_probeThread.joinable())
        m_probeThread.join();
    m_probing = true;
    m_probeThread = std::thread([this] { ProbeLoop(); });
}

void ServerWatch::ProbeLoop()
{
    std::unique_lock<std::mutex> hold(m_mutex);
    while (m_givenUp && !m_stopping) {
        m_wake.wait_for(hold, std::chrono::milliseconds(m_restMs), [this] { return !m_givenUp || m_stopping; });
        if (!m_givenUp || m_stopping)
            break;
        const Probe probe = m_probe;
        hold.unlock();
        const bool answers = probe(m_stopProbe);
        if (answers)
            Answered();
        hold.lock();
    }
    m_probing = false;
}

void ServerWatch::StopProbe()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_stopProbe.Break();
    if (m_probeThread.joinable())
        m_probeThread.join();
}

bool ServerGivenUp(const Session* session)
{
    const ServerWatch* watch = session != nullptr ? session->GetEngine().Watch() : nullptr;
    return watch != nullptr && watch->GivenUp();
}

} // namespace kyx::db
