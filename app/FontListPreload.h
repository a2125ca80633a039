#pragma once
// The font list read on a worker thread while the start does its own work.
//
// The first text a window measures makes Qt read every font the system has (fontconfig's configuration and
// caches, then each face registered): tens of milliseconds that the splash, the first window, would otherwise
// wait through after the program has opened its files. Started as soon as the application object exists, the
// reading overlaps that work; the font database serialises its users, so a window that needs it sooner waits
// only for what is left. Nothing else is done on the worker.
#include <thread>

class TFontListPreload
{
public:
    // Needs the application object; starts the worker at once.
    TFontListPreload();
    // Waits for the worker: it must not outlive the application object.
    ~TFontListPreload();
    TFontListPreload(const TFontListPreload&) = delete;
    TFontListPreload& operator=(const TFontListPreload&) = delete;

private:
    std::thread m_worker;
};
