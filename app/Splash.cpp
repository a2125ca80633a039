/*
 * Tests the argument after the program's name; without one, the splash shows.
 */
#include "Splash.h"

bool SplashWanted(const QStringList& arguments, bool loadWithWindows)
{
    const bool autoStart = arguments.size() > 1 && arguments.at(1) == QLatin1String("AUTO");
    return !(autoStart && !loadWithWindows);
}
