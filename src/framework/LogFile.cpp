#include "framework/LogFile.h"

#include "framework/XoqMessageHook.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>

const char* const cLogFileName[kLogTypeCount] = {
    "Backup.log", "Restore.log", "Overnight.log", "Error.log", "Verbose_error.log", "Others.log", "", "", ""};
const char* const cLogFileCaption[kLogTypeCount] = {
    "Backup Log", "Restore Log", "Daily Log", "Error Log", "Enhanced Error Log", "Others", "", "", ""};
const char LogTypeCaption[5] = {'A', 'E', 'I', 'C', ' '};
const char LogTypeCaptions[kLogTypeCount] = {'B', 'R', 'D', 'E', 'C', 'O', 'A', 'I', ' '};

namespace
{

// Lines kept in memory while the side file cannot be written; beyond this the oldest are dropped.
constexpr size_t kMaxQueuedLines = 10000;

struct StampSettings {
    std::mutex mutex;
    std::function<QDateTime()> clock;
};

StampSettings& stamps()
{
    static StampSettings s;
    return s;
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool readAll(const QString& path, QByteArray& bytes, QString* error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return true;
    if (error)
        *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
    return false;
}

// The first line start at or after offset: offset itself when a line break precedes it, else just after the
// next line break (a CR LF pair counts as one); the end when no break follows.
qint64 lineStartFrom(const QByteArray& bytes, qint64 offset)
{
    if (offset <= 0)
        return 0;
    if (offset >= bytes.size())
        return bytes.size();
    qint64 at = offset;
    if (bytes.at(at - 1) == '\n' || (bytes.at(at - 1) == '\r' && bytes.at(at) != '\n'))
        return at;
    while (at < bytes.size() && !isLineBreak(bytes.at(at)))
        ++at;
    if (at < bytes.size() && bytes.at(at) == '\r')
        ++at;
    if (at < bytes.size() && bytes.at(at) == '\n')
        ++at;
    return at;
}

} // namespace

// ---- time stamps ------------------------------------------------------------------------------------------

void SetLogClock(std::function<QDateTime()> clock)
{
    std::lock_guard lock(stamps().mutex);
    stamps().clock = std::move(clock);
}

QDateTime LogNow()
{
    std::function<QDateTime()> clock;
    {
        std::lock_guard lock(stamps().mutex);
        clock = stamps().clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

QString LogTimeStamp(const QDateTime& when, const TLogStampFormats& formats)
{
    QString text = when.date().toString(formats.date);
    if (when.time() != QTime(0, 0))
        text += QLatin1Char(' ') + when.time().toString(formats.time);
    return text;
}

// ---- shared file operations -------------------------------------------------------------------------------

QString LogFileOps::SideFile(const QString& logPath)
{
    return logPath + QLatin1Char('~');
}

bool LogFileOps::MergeSideFile(const QString& logPath, QString* error)
{
    const QString side = SideFile(logPath);
    if (!QFileInfo::exists(side))
        return true;
    QByteArray sideBytes;
    QByteArray merged;
    if (!readAll(side, sideBytes, error) || (QFileInfo::exists(logPath) && !readAll(logPath, merged, error)))
        return false;
    if (!merged.isEmpty() && !isLineBreak(merged.back()))
        merged += "\r\n"; // a log cut by hand may lack its last line end
    merged += sideBytes;
    if (!merged.isEmpty() && !isLineBreak(merged.back()))
        merged += "\r\n";
    if (!kyx::WriteFileSafely(logPath, merged, error))
        return false;
    // The lines are in the log now; a side file that cannot be removed is emptied so they are not merged twice.
    return QFile::remove(side) || QFile::resize(side, 0);
}

bool LogFileOps::KeepNewest(const QString& logPath, qint64 keepBytes, QString* error)
{
    const QFileInfo info(logPath);
    if (!info.exists() || info.size() <= keepBytes)
        return true;
    QByteArray bytes;
    if (!readAll(logPath, bytes, error))
        return false;
    if (bytes.size() <= keepBytes)
        return true;
    const qint64 start = lineStartFrom(bytes, bytes.size() - std::max<qint64>(keepBytes, 0));
    return kyx::WriteFileSafely(logPath, bytes.mid(start), error);
}

qint64 LogFileOps::SizeLimit(qint64 maxLogSize)
{
    constexpr qint64 kMegabyte = 1000000;
    constexpr qint64 kMaxMegabytes = 1000000; // a terabyte: far beyond any log, and far from overflow
    return std::clamp<qint64>(maxLogSize, 1, kMaxMegabytes) * kMegabyte;
}

// ---- TLogFile ---------------------------------------------------------------------------------------------

TLogFile::TLogFile(const QString& fileName, const QString& caption) : m_caption(caption), m_fileName(fileName) {}

TLogFile::~TLogFile()
{
    FlushTempRecords();
}

void TLogFile::SetLogFileRoot(const QString& root)
{
    m_root = (root.isEmpty() || root.endsWith(QLatin1Char('/'))) ? root : root + QLatin1Char('/');
}

QString TLogFile::GetFullLogPath() const
{
    const qsizetype slash = m_fileName.lastIndexOf(QLatin1Char('/'));
    const QString folder = m_fileName.left(slash + 1);
    QString name = m_fileName.mid(slash + 1);
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".LOG");
    return (folder.isEmpty() ? m_root : folder) + name;
}

QString TLogFile::LineOf(const QString& msg, char letter, bool timeStamp) const
{
    const QString body = QString(QLatin1Char(letter)) + QLatin1Char(' ') + m_appVersion + QLatin1Char(' ') + msg;
    if (timeStamp)
        return LogTimeStamp(LogNow(), m_formats) + QStringLiteral("  ") + body;
    return QStringLiteral("\t\t\t") + body;
}

bool TLogFile::Write(const QString& msg, TMsgDlgType type, bool timeStamp, bool /*honor*/)
{
    const int index = (type >= mtWarning && type <= mtCustom) ? int(type) : int(mtCustom);
    return Append(LineOf(msg, LogTypeCaption[index], timeStamp));
}

bool TLogFile::Write(const QString& msg, TLogType type, bool timeStamp, bool /*honor*/)
{
    const int index = (type >= ltBackup && type <= ltNone) ? int(type) : int(ltNone);
    return Append(LineOf(msg, LogTypeCaptions[index], timeStamp));
}

bool TLogFile::Append(const QString& line)
{
    try {
        std::unique_lock lock(m_queueMutex);
        m_queue.push_back(kyx::toCp1252(line) + "\r\n");
        if (m_queue.size() > kMaxQueuedLines) {
            m_queue.pop_front();
            qWarning("Log %s: a line was dropped, the log cannot be written", qPrintable(GetFullLogPath()));
        }
        if (m_busy)
            return true; // the write in progress takes this line too
        return DrainQueue(lock);
    } catch (const std::exception& e) {
        qWarning("Log %s: %s", qPrintable(GetFullLogPath()), e.what());
        return false;
    }
}

// Writes queued lines to the side file, in order, until none is left or the file cannot be written. Called
// with the queue locked; the lock is released while the file is written, so that a write arriving meanwhile
// (from this thread or another) only queues its line.
bool TLogFile::DrainQueue(std::unique_lock<std::mutex>& lock)
{
    m_busy = true;
    bool ok = true;
    while (ok && !m_queue.empty()) {
        QByteArray chunk;
        for (const QByteArray& line : m_queue)
            chunk += line;
        const size_t taken = m_queue.size();
        lock.unlock();
        {
            std::lock_guard fileLock(m_fileMutex);
            // Until its folder is known a log keeps its lines: they never go to whatever the current folder is.
            const QString path = GetFullLogPath();
            QFile side(LogFileOps::SideFile(path));
            ok = QDir::isAbsolutePath(path) &&
                 side.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
            if (ok) {
                // The lines leave the queue only once they are on disk (a full disk shows at the flush); a
                // half-written chunk is cut off again, so that the retry does not leave a broken line.
                const qint64 before = side.size();
                ok = side.write(chunk) == chunk.size() && side.flush();
                if (!ok)
                    side.resize(before);
            }
            side.close();
        }
        lock.lock();
        if (ok)
            m_queue.erase(m_queue.begin(), m_queue.begin() + qMin(taken, m_queue.size()));
    }
    m_busy = false;
    return ok;
}

bool TLogFile::FlushTempRecords()
{
    try {
        std::unique_lock lock(m_queueMutex);
        if (!m_busy && !m_queue.empty())
            DrainQueue(lock);
        lock.unlock();
        std::lock_guard fileLock(m_fileMutex);
        const QString path = GetFullLogPath();
        if (!QDir::isAbsolutePath(path))
            return false;
        QString why;
        if (LogFileOps::MergeSideFile(path, &why))
            return true;
        ReportFileFailure(why);
        return false;
    } catch (const std::exception& e) {
        qWarning("Log %s: %s", qPrintable(GetFullLogPath()), e.what());
        return false;
    }
}

bool TLogFile::RetainLog(qint64 maxLogSize)
{
    if (!FlushTempRecords())
        return false;
    std::lock_guard fileLock(m_fileMutex);
    QString why;
    if (LogFileOps::KeepNewest(GetFullLogPath(), LogFileOps::SizeLimit(maxLogSize), &why))
        return true;
    ReportFileFailure(why);
    return false;
}

// The log cannot take the line that would tell of its own failure: the clerk is told once per log and run,
// and the lines stay in the side file for the next merge.
void TLogFile::ReportFileFailure(const QString& why)
{
    qWarning("Log %s: %s", qPrintable(GetFullLogPath()), qPrintable(why));
    if (m_failureShown.exchange(true))
        return;
    XoqShowMessage(mtError, QStringLiteral("The log %1 cannot be written; it keeps its old lines and the new ones "
                                           "wait in %2. %3")
                                .arg(GetFullLogPath(), LogFileOps::SideFile(GetFullLogPath()), why));
}

bool TLogFile::Clear(bool /*autoCreate*/, const QString& /*caption*/)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.clear();
    }
    std::lock_guard fileLock(m_fileMutex);
    const QString path = GetFullLogPath();
    if (!QDir::isAbsolutePath(path))
        return true; // no folder yet: nothing was written
    QFile::remove(LogFileOps::SideFile(path));
    QFile::remove(path);
    return !QFileInfo::exists(path) && !QFileInfo::exists(LogFileOps::SideFile(path));
}

QString TLogFile::ViewLog()
{
    FlushTempRecords();
    std::lock_guard fileLock(m_fileMutex);
    const QString path = GetFullLogPath();
    QByteArray bytes;
    return QDir::isAbsolutePath(path) && readAll(path, bytes) ? kyx::fromCp1252(bytes) : QString();
}

QStringList TLogFile::PrintLines()
{
    QString text = ViewLog();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

int TLogFile::QueuedLines() const
{
    std::lock_guard lock(m_queueMutex);
    return int(m_queue.size());
}

// ---- TAppLogs ---------------------------------------------------------------------------------------------

TAppLogs::TAppLogs()
{
    for (int t = 0; t < kLogTypeCount; ++t)
        m_logs[t].SetLogFileCaption(QString::fromLatin1(cLogFileCaption[t]));
}

TAppLogs::TAppLogs(const QString& logPath) : TAppLogs()
{
    SetLogPath(logPath);
}

TAppLogs::~TAppLogs()
{
    FlushAll();
}

void TAppLogs::SetLogPath(const QString& logPath)
{
    m_logPath = (logPath.isEmpty() || logPath.endsWith(QLatin1Char('/'))) ? logPath : logPath + QLatin1Char('/');
    for (int t = 0; t < kLogTypeCount; ++t) {
        m_logs[t].SetLogFileRoot(m_logPath);
        m_logs[t].SetLogFileName(m_logPath + QString::fromLatin1(cLogFileName[t]));
    }
}

void TAppLogs::SetStampFormats(const TLogStampFormats& formats)
{
    m_formats = formats;
    for (TLogFile& log : m_logs)
        log.SetStampFormats(formats);
}

TLogFile& TAppLogs::LogFile(TLogType type)
{
    return m_logs[(type >= ltBackup && type <= ltNone) ? int(type) : int(ltNone)];
}

QString TAppLogs::LogText(const QString& msg, const QString& loc)
{
    QString text = loc.isEmpty() ? msg : QStringLiteral("\"%1\" in %2").arg(msg, loc);
    // One call is one line: a line break from outside text must not split it or start a forged line.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool TAppLogs::Log(TLogType aLogType, TMsgDlgType aMsgType, const QString& aMsg, const QString& loc, bool aStamp)
{
    try {
        const QString text = LogText(aMsg, loc);
        const bool written =
            LogFile(aLogType).Write(QLatin1Char('[') + m_version + QStringLiteral("] ") + text, aMsgType, aStamp);
        if (m_logScreen && m_logScreen())
            XoqShowMessage(mtError, text);
        return written;
    } catch (const std::exception& e) {
        qWarning("Logging failed: %s", e.what());
        return false;
    } catch (...) {
        qWarning("Logging failed");
        return false;
    }
}

bool TAppLogs::LogError(const QString& err, const QString& loc)
{
    return Log(ltError, mtError, err, loc, true);
}

bool TAppLogs::RetainLog(TLogType type, qint64 maxLogSize)
{
    return LogFile(type).RetainLog(maxLogSize);
}

void TAppLogs::FlushAll()
{
    for (TLogFile& log : m_logs)
        log.FlushTempRecords();
}
