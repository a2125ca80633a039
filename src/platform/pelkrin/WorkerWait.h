#pragma once
// Runs a blocking piece of work (a web-service exchange) off the GUI thread. Called on the GUI thread, the work
// runs on a worker thread while the GUI thread waits in a local event loop that keeps the windows painting but
// takes no user input (the window shows a busy indicator meanwhile). Called on any other thread, the work runs
// right there.
//
// An exception that the work lets go does not end the program: it is caught on the thread that ran the work,
// handed to the failure handler there, and returned to the caller as the failure of the work.
#include <QString>
#include <exception>
#include <functional>

namespace kyx
{

// Shown while the GUI thread waits (true) and taken down after (false); the GUI layer installs it.
void setBusyIndicator(std::function<void(bool busy)> indicator);

// Told of every exception a piece of work lets go, on the thread that ran it (inside the catch, so that the
// stack there is the thread's own) with that thread's name; the GUI layer installs the exception report.
using WorkerFailureHandler = std::function<void(std::exception_ptr error, const QString& thread)>;
void setWorkerFailureHandler(WorkerFailureHandler handler);

// The name of the worker thread that runOffGuiThread starts.
inline constexpr char16_t kWebServiceWorkerName[] = u"Web-service worker";

// Returns the exception the work let go, or nullptr when it ended normally.
std::exception_ptr runOffGuiThread(const std::function<void()>& work);

// The text of a failure that runOffGuiThread returned: the message of a standard exception, else a text that
// says the kind of failure is unknown. Never empty.
QString failureText(const std::exception_ptr& error);

} // namespace kyx
