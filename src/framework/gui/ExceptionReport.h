#pragma once
// The report of an exception that no code handled: its message, class, where it happened, the stack, the
// system and the loaded modules, and how it is appended to the enhanced error log.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>

namespace kyx::exreport
{

inline constexpr int kReportMaxColumns = 100;
inline constexpr QChar kBlockDelimiterChar = QLatin1Char('-');

// The message as shown: line breaks made CR LF, a "." added when it does not end with one.
QString MessageText(const QString& message);
// The class of the exception being handled (inside a catch block), demangled.
QString CurrentExceptionClass();
// Name and message of an exception pointer.
QString ExceptionClass(const std::exception_ptr& error);
QString ExceptionMessage(const std::exception_ptr& error);
// The current call stack, one frame a line, the innermost first; skip drops the innermost frames.
QStringList StackLines(int skip = 0);
// "[base] path" and a second line per mapped module of the process, by ascending base address.
QStringList ModuleLines();
// The system's lines of a report: the operating system and the processor (read from the system's files; any
// thread may ask), then the display (the window's thread only).
QStringList SystemLines();
QStringList HostLines();
QString DisplayLine();
QString BlockDelimiter();

struct TReport
{
    QString message;     // as MessageText made it
    QStringList details; // every detail line, delimiters included
    // The message, CR LF, an empty line, the details.
    QString AsText() const;
};

// The header lines (class; thread or address) and the blocks the process can supply.
TReport BuildReport(const QString& className, const QString& message, const QString& thread,
                    const QStringList& stack, const QStringList& activeControls = {});

// The stamp block that opens a report in the log (the empty line first unless the file is empty).
QStringList StampLines(const QDateTime& when, bool fileWasEmpty, int separatorLen = kReportMaxColumns);
// Appends the stamp and the report to the log file (created when missing); false when it cannot be written.
bool AppendToLog(const QString& logFile, const TReport& report, const QDateTime& when);

} // namespace kyx::exreport
