#pragma once
// A worker thread that begins on another processor than the thread that starts it.
//
// Some systems (virtual machines that describe no shared caches among their processors, for one) place a new
// thread on its creator's processor and run it there at once, while the other processors stand idle: the creator,
// the window's thread at the start, then waits for the worker's first time slice, some milliseconds. Started here,
// the worker is first allowed every processor the creator may use but the one the creator runs on, and once it
// runs it takes the creator's whole set again, so that it is placed as any thread later. With a single processor
// to use, the worker starts as a plain thread.
#include <functional>
#include <memory>

namespace kyx
{

class AsideThread
{
public:
    AsideThread() noexcept;
    // Runs `work` on a new thread at once. Throws std::system_error when no thread can be made, as std::thread
    // does. What `work` throws ends the program, as it would on a std::thread.
    explicit AsideThread(std::function<void()> work);
    // Waits for the thread when it was not joined.
    ~AsideThread();
    AsideThread(AsideThread&& other) noexcept;
    // Waits for this object's thread, if any, before it takes the other's.
    AsideThread& operator=(AsideThread&& other) noexcept;
    AsideThread(const AsideThread&) = delete;
    AsideThread& operator=(const AsideThread&) = delete;

    bool joinable() const noexcept;
    void join();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kyx
