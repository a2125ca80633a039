#pragma once
// The font list read on a worker thread while the start does its own work.
//
// The first text a window measures makes Qt read every font the system has (fontconfig's configuration and
// caches, then each face registered): tens of milliseconds that the splash, the first window, would otherwise
// wait through after the program has opened its files. The worker starts before the application object: it has
// fontconfig read its configuration (which needs no application) while the application object is made, then,
// once told the application exists, has Qt read the font list. The font database serialises its users, so a
// window that needs it sooner waits only for what is left. Nothing else is done on the worker.
#include <condition_variable>
#include <mutex>
#include <thread>

class TFontListPreload
{
public:
    // Starts the worker at once; it needs no application object yet.
    TFontListPreload();
    // The application object exists: the worker may read Qt's font list.
    void ApplicationReady();
    // Waits for the worker, which must not outlive the application object: called before that goes. Without
    // ApplicationReady the worker stops after fontconfig's part.
    void Finish();
    ~TFontListPreload() { Finish(); }
    TFontListPreload(const TFontListPreload&) = delete;
    TFontListPreload& operator=(const TFontListPreload&) = delete;

private:
    enum class TGo { Waiting, Read, Stop };
    void Signal(TGo go);

    std::mutex m_lock;
    std::condition_variable m_changed;
    TGo m_go = TGo::Waiting;
    std::thread m_worker;
};
