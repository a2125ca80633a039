#include "AsideThread.h"

#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <utility>

namespace kyx
{

// There is an Impl while there is a thread to join: a thread that could not be made throws it away, a join ends it.
struct AsideThread::Impl {
    std::function<void()> work;
    // The creator's processors, which the thread takes once it runs, when it began with fewer.
    cpu_set_t creators{};
    bool narrowed = false;
    pthread_t thread{};

    // The thread itself neither allocates nor frees: a worker that allocates nothing takes none of the allocator's
    // arenas, and the start relies on that for its own workers.
    static void* Run(void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        if (impl->narrowed)
            (void)sched_setaffinity(0, sizeof impl->creators, &impl->creators);
        impl->work();
        return nullptr;
    }
};

AsideThread::AsideThread() noexcept = default;

AsideThread::AsideThread(std::function<void()> work) : m_impl(std::make_unique<Impl>())
{
    m_impl->work = std::move(work);
    pthread_attr_t attributes;
    if (const int failed = pthread_attr_init(&attributes); failed != 0)
        throw std::system_error(failed, std::generic_category(), "pthread_attr_init");
    // A system with more processors than a cpu_set_t holds refuses the query: the thread then starts as a plain one.
    if (sched_getaffinity(0, sizeof m_impl->creators, &m_impl->creators) == 0) {
        const int here = sched_getcpu();
        if (here >= 0 && here < CPU_SETSIZE && CPU_ISSET(here, &m_impl->creators) && CPU_COUNT(&m_impl->creators) > 1) {
            cpu_set_t elsewhere = m_impl->creators;
            CPU_CLR(here, &elsewhere);
            m_impl->narrowed = pthread_attr_setaffinity_np(&attributes, sizeof elsewhere, &elsewhere) == 0;
        }
    }
    const int failed = pthread_create(&m_impl->thread, &attributes, &Impl::Run, m_impl.get());
    pthread_attr_destroy(&attributes);
    if (failed != 0)
        throw std::system_error(failed, std::generic_category(), "pthread_create");
}

AsideThread::~AsideThread()
{
    if (joinable())
        join();
}

AsideThread::AsideThread(AsideThread&& other) noexcept = default;

AsideThread& AsideThread::operator=(AsideThread&& other) noexcept
{
    if (this != &other) {
        if (joinable())
            join();
        m_impl = std::move(other.m_impl);
    }
    return *this;
}

bool AsideThread::joinable() const noexcept
{
    return m_impl != nullptr;
}

void AsideThread::join()
{
    if (!joinable())
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "AsideThread::join");
    if (const int failed = pthread_join(m_impl->thread, nullptr); failed != 0)
        throw std::system_error(failed, std::generic_category(), "pthread_join");
    m_impl.reset();
}

} // namespace kyx
