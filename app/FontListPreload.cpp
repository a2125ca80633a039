#include "FontListPreload.h"
#include "StartHeap.h"

#include <QFontDatabase>
#include <QStringList>
#include <system_error>

TFontListPreload::TFontListPreload()
{
    m_jobs.push_back([] { (void)QFontDatabase::families(); });
    try {
        m_worker = kyx::AsideThread([this] {
            (void)kyx::startheap::PrepareThisThreadsArena();
            std::unique_lock lock(m_mutex);
            for (;;) {
                m_wake.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                std::function<void()> job = std::move(m_jobs.front());
                m_jobs.pop_front();
                lock.unlock();
                try {
                    job();
                } catch (...) {
                    // A job that fails leaves its work to the window's thread, which does it as it always could.
                }
                lock.lock();
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: the first window reads the fonts as it always could.
        m_jobs.clear();
    }
}

TFontListPreload::~TFontListPreload()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable())
        m_worker.join();
}

bool TFontListPreload::Then(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_worker.joinable() || m_ending)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}
