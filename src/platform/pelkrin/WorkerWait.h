#pragma once
// Runs a blocking piece of work (a web-service exchange) off the GUI thread. Called on the GUI thread, the work
// runs on a worker thread while the GUI thread waits in a local event loop that keeps the windows painting but
// takes no user input (the window shows a busy indicator meanwhile). Called on any other thread, the work runs
// right there.
#include <functional>

namespace kyx
{

// Shown while the GUI thread waits (true) and taken down after (false); the GUI layer installs it.
void setBusyIndicator(std::function<void(bool busy)> indicator);

void runOffGuiThread(const std::function<void()>& work);

} // namespace kyx
