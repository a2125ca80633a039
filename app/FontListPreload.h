#pragma once
// The system's fonts read on a worker thread while the start does its own work.
//
// The first text a window measures makes Qt read every font the system has (fontconfig's configuration and
// caches, then each face registered): tens of milliseconds that the splash, the first window, would otherwise
// wait through after the program has opened its files. Started as soon as the application object exists, the
// reading overlaps that work; the font database serialises its users, so a window that needs it sooner waits
// only for what is left.
//
// Other text work of the start (the splash picture) may follow on the same worker: it then never races the
// reading (fontconfig would read its configuration twice) and takes no second thread from a small machine.
#include "platform/thread/AsideThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TFontListPreload
{
public:
    // Needs the application object; starts the worker at once. Without a thread Qt reads the fonts itself.
    TFontListPreload();
    // Runs the jobs still queued and waits for the worker: it must not outlive the application object.
    ~TFontListPreload();
    TFontListPreload(const TFontListPreload&) = delete;
    TFontListPreload& operator=(const TFontListPreload&) = delete;

    // Queues a job for the worker, after the font list and the jobs before it. False, and the job is not taken,
    // when there is no worker.
    bool Then(std::function<void()> job);

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false; // no more jobs come: the worker ends once the queue is empty
    kyx::AsideThread m_worker; // begins beside the window's thread, not on its processor
};
