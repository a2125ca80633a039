#pragma once
// The splash screen of the start and its rule.
#include "framework/gui/cAbout.h"

#include <QStringList>

// No splash only when the first argument is exactly "AUTO" and the program is not set to load with the
// desktop session; arguments as QCoreApplication::arguments() gives them (the program first).
bool SplashWanted(const QStringList& arguments, bool loadWithWindows);

// "Loading" and the product's long name with the picture and version. Once a second it looks whether the
// given main window shows, and then hides itself; it never waits for the window itself, so nothing posted
// while the program starts is handled before the event loop runs.
using TSplashDialog = TSplashForm;
