#pragma once
// What the event loop cannot catch: an exception that nothing caught (std::terminate) and the fatal signals
// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE). Each writes its report to the enhanced error log and ends the program with
// the signal's own default action, so that the system still sees how it ended.
//
// The signal path runs in a signal handler: it only opens, writes and closes the log with system calls, into a
// file name and system lines prepared beforehand. The terminate path runs as ordinary code and writes the full
// report of the exception.
#include <QString>
#include <functional>

namespace kyx::exreport
{

// Installs both handlers (once; later calls only change the log file). The report's system lines (read from the
// system's files) are read by runElsewhere's thread when it takes the job, else at once; a report written before
// they are read goes without them.
void InstallFatalHandlers(const QString& logFile, const std::function<bool(std::function<void()>)>& runElsewhere = {});
// The log file the handlers write to from now on (for example once the log folder is known).
void SetFatalLogFile(const QString& logFile);
// The log file the handlers write to (empty before one was named).
QString FatalLogFile();

} // namespace kyx::exreport
