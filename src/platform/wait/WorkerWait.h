#pragma once
// Runs a blocking piece of work that waits on the outside world (a web-service call, a command of the print
// system) on a worker thread of its own. Called on the application's main thread, the caller waits through the
// process's exchange waiter (ExchangeWaiter.h) like a host exchange does: the exchange counts as open, the
// windows keep painting, input and posted window messages are held back, and what is being sent shows once
// the wait lasts. Called on any other thread (or without an application object), the work runs right there,
// the exchange counting as open meanwhile.
//
// An exception that the work lets go does not end the program: it is caught on the thread that ran the work,
// handed to the failure handler there, and returned to the caller as the failure of the work.
#include "platform/wait/ExchangeWaiter.h"

#include <QString>
#include <exception>
#include <functional>

namespace kyx
{

// Told of every exception a piece of work lets go, on the thread that ran it (inside the catch, so that the
// stack there is the thread's own) with that thread's name; the GUI layer installs the exception report.
using WorkerFailureHandler = std::function<void(std::exception_ptr error, const QString& thread)>;
void setWorkerFailureHandler(WorkerFailureHandler handler);

// The names of the worker threads that the web-service library and the print spooler start.
inline constexpr char16_t kWebServiceWorkerName[] = u"Web-service worker";
inline constexpr char16_t kPrintSpoolerWorkerName[] = u"Print-spooler worker";

// Runs `work` on a worker thread named `workerName` and waits for it as described above. Returns the exception
// the work let go, or nullptr when it ended normally.
std::exception_ptr runOffGuiThread(const QString& workerName, const TExchangeInfo& info,
                                   const std::function<void()>& work);

// The text of a failure that runOffGuiThread returned: the message of a standard exception, else a text that
// says the kind of failure is unknown. Never empty.
QString failureText(const std::exception_ptr& error);

} // namespace kyx
