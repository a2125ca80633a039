#pragma once
// Plain-text logs. A TLogFile owns one log: written lines go to its side file (the log's path + "~") and reach
// the log itself when the side file is merged: when the object ends, before the log is viewed, printed or
// trimmed. TAppLogs holds the program's nine logs of the log folder and formats the application's lines.
// Files are Windows-1252 text with CR LF line ends. Logging never throws.
#include "platform/ui/MsgDlgTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

enum TLogType { ltBackup, ltRestore, ltDaily, ltError, ltEnhanceError, ltOthers, ltAlert, ltInformation, ltNone };
inline constexpr int kLogTypeCount = 9;

// File names and captions of the application's logs, by TLogType (the last three have none and go to the
// file ".LOG" of the log folder).
extern const char* const cLogFileName[kLogTypeCount];
extern const char* const cLogFileCaption[kLogTypeCount];
// Line letters: by message-box type ("A", "E", "I", "C", " ") and by log type ("B", "R", "D", "E", "C", "O",
// "A", "I", " ").
extern const char LogTypeCaption[5];
extern const char LogTypeCaptions[kLogTypeCount];

// ---- time stamps ------------------------------------------------------------------------------------------

// The date and time formats of stamped lines (Qt format strings; the program's short date format and long time
// format). The log purge reads the date back with the same date format.
struct TLogStampFormats {
    QString date = QStringLiteral("MM/dd/yyyy");
    QString time = QStringLiteral("hh:mm:ss AP");
};
// The clock of stamps and of the purge's cut-off (tests fix it); an empty function restores the system clock.
void SetLogClock(std::function<QDateTime()> clock);
QDateTime LogNow();
// Date and time as stamped: date, a blank and time; the time is left out at midnight exactly.
QString LogTimeStamp(const QDateTime& when, const TLogStampFormats& formats = {});

// ---- file operations shared by the log objects and the log purge -------------------------------------------

namespace LogFileOps
{
// The side file of a log.
QString SideFile(const QString& logPath);
// Appends the side file's lines after the log's lines and deletes the side file. True when there was nothing
// to merge or the merge completed; on failure (error says why) the side file and the log are kept as they were,
// so no line is lost.
bool MergeSideFile(const QString& logPath, QString* error = nullptr);
// Keeps at most keepBytes of the newest part of the log, starting at a line start (the oldest lines go). On
// failure the log keeps its old content.
bool KeepNewest(const QString& logPath, qint64 keepBytes, QString* error = nullptr);
// The size limit in bytes of MaxLogSize megabytes (units of 1,000,000 bytes); at least one megabyte.
qint64 SizeLimit(qint64 maxLogSize);
} // namespace LogFileOps

// ---- one log ----------------------------------------------------------------------------------------------

class TLogFile
{
public:
    TLogFile() = default;
    TLogFile(const QString& fileName, const QString& caption);
    ~TLogFile(); // merges the side file
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    QString LogFileCaption() const { return m_caption; }
    void SetLogFileCaption(const QString& caption) { m_caption = caption; }
    // Folder of a file name without folder; a trailing "/" is added when missing.
    QString LogFileRoot() const { return m_root; }
    void SetLogFileRoot(const QString& root);
    QString LogFileName() const { return m_fileName; }
    void SetLogFileName(const QString& fileName) { m_fileName = fileName; }
    bool Verbosity() const { return m_verbosity; }
    void SetVerbosity(bool verbosity) { m_verbosity = verbosity; }
    // Version text of every line; at most its first seven characters are kept.
    QString AppVersion() const { return m_appVersion; }
    void SetAppVersion(const QString& version) { m_appVersion = version.left(7); }
    const TLogStampFormats& StampFormats() const { return m_formats; }
    void SetStampFormats(const TLogStampFormats& formats) { m_formats = formats; }

    // The log's full path: the file name, ".LOG" added when it has no extension, in its own folder when it
    // names one, else in LogFileRoot.
    QString GetFullLogPath() const;
    QString FullLogPath() const { return GetFullLogPath(); }

    // Appends one line: [stamp + two blanks, or three tabs] + letter + " " + AppVersion + " " + msg. A line
    // that cannot be written now (also while the log's path is not yet absolute) stays queued in memory and
    // goes out with the next write or merge; a write that arrives while another is in progress is queued
    // behind it. False when lines are still waiting.
    bool Write(const QString& msg, TMsgDlgType type, bool timeStamp, bool honor = false);
    bool Write(const QString& msg, TLogType type, bool timeStamp, bool honor = false);

    // Merges the side file into the log (after writing out queued lines).
    bool FlushTempRecords();
    // Merges, then keeps the newest MaxLogSize megabytes of the log, cut at a line start.
    bool RetainLog(qint64 maxLogSize);
    // Deletes the log and its side file, and forgets queued lines. The arguments have no effect.
    bool Clear(bool autoCreate = false, const QString& caption = QString());
    // The log's text after a merge (empty when there is no log), for the log viewer.
    QString ViewLog();
    // The log's lines after a merge, one per printed line (empty when there is no log).
    QStringList PrintLines();

    // Lines waiting in memory because the side file could not be written.
    int QueuedLines() const;

private:
    bool Append(const QString& line);
    bool DrainQueue(std::unique_lock<std::mutex>& lock);
    void ReportFileFailure(const QString& why);
    QString LineOf(const QString& msg, char letter, bool timeStamp) const;

    QString m_caption;
    QString m_root;
    QString m_fileName;
    QString m_appVersion;
    TLogStampFormats m_formats;
    bool m_verbosity = false;

    mutable std::mutex m_queueMutex;
    std::deque<QByteArray> m_queue; // encoded lines not yet in the side file
    bool m_busy = false;
    std::mutex m_fileMutex;
    std::atomic<bool> m_failureShown{false};
};

// ---- the application's logs -------------------------------------------------------------------------------

class TAppLogs
{
public:
    TAppLogs();
    explicit TAppLogs(const QString& logPath);
    ~TAppLogs(); // merges every side file
    TAppLogs(const TAppLogs&) = delete;
    TAppLogs& operator=(const TAppLogs&) = delete;

    // The log folder; each log's file name becomes the folder + its file name.
    void SetLogPath(const QString& logPath);
    QString LogPath() const { return m_logPath; }
    // The version text put in front of every application line as "[version] ".
    void SetVersion(const QString& version) { m_version = version; }
    QString Version() const { return m_version; }
    // The stamp formats of every log's lines.
    void SetStampFormats(const TLogStampFormats& formats);
    const TLogStampFormats& StampFormats() const { return m_formats; }
    // Whether lines are also shown in an error box (the LogScreen setting, asked on every line).
    void SetLogScreen(std::function<bool()> enabled) { m_logScreen = std::move(enabled); }

    TLogFile& LogFile(TLogType type);

    // Writes "[version] text" to the log of aLogType: text is aMsg, or "\"aMsg\" in Loc" when Loc is not
    // empty, with every CR and LF made a blank so that one call is one line.
    bool Log(TLogType aLogType, TMsgDlgType aMsgType, const QString& aMsg, const QString& loc = QString(),
             bool aStamp = true);
    bool LogError(const QString& err, const QString& loc = QString());
    bool RetainLog(TLogType type, qint64 maxLogSize);
    void FlushAll();

    // The text of a line as Log builds it (without the version).
    static QString LogText(const QString& msg, const QString& loc);

private:
    QString m_logPath;
    QString m_version;
    TLogStampFormats m_formats;
    std::function<bool()> m_logScreen;
    TLogFile m_logs[kLogTypeCount];
};
