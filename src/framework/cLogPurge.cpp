/*
 * Shrinks a folder's logs in two passes: first by the age of their lines, then by total size. The
 * folder is listed again between the passes, because the first one changes the sizes the second
 * one judges. A log that fails does not stop the others; its reason passes through m_why into
 * m_errors and the overall result becomes false.
 */
#include "framework/cLogPurge.h"

#include "framework/LogFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

const QString kVerboseErrorLog = QStringLiteral("Verbose_error.log");

// The date a log line begins with: its first blank-separated field in the log's date format.
QDate lineDate(const QByteArray& line, const QString& dateFormat)
{
    // A line that starts with a blank yields an empty field, hence an invalid date, and counts as
    // undated.
    const qsizetype blank = line.indexOf(' ');
    const QString field = kyx::fromCp1252(blank < 0 ? line : line.left(blank));
    return QDate::fromString(field, dateFormat);
}

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QByteArray text = bytes;
    // CRLF must be replaced first; replacing lone CRs first would turn each CRLF into two line
    // ends and add empty lines.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QList<QByteArray> lines = text.split('\n');
    // Text ending in a line end splits into one extra empty piece, which would be written back as
    // a blank line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

bool TGeneralLogPurge::LogPurge(const QString& logDir, qint64 maxMB, int purgeDays, int percentMax)
{
    m_logDir = logDir;
    m_errors.clear();
    if (ReadLogDir() < 0)
        return false;
    bool ok = true;
    if (purgeDays > 0) {
        const QDateTime cutoff = LogNow().addDays(-purgeDays);
        for (const QString& file : std::as_const(m_logFiles)) {
            // Note() stands left of && so that the purge still runs after an earlier log has
            // failed.
            if (QFileInfo(file).fileName().compare(kVerboseErrorLog, Qt::CaseInsensitive) != 0)
                ok = Note(PurgeLog(file, cutoff, &m_why, m_dateFormat)) && ok;
        }
    }
    const qint64 total = ReadLogDir();
    if (total < 0)
        return false;
    // Verbose_error.log is spared by the date pass only: it counts in this total and is trimmed
    // too.
    if (total > LogFileOps::SizeLimit(maxMB)) {
        for (const QString& file : std::as_const(m_logFiles))
            ok = Note(TrimLog(file, percentMax, &m_why)) && ok;
    }
    return ok;
}

bool TGeneralLogPurge::Note(bool ok)
{
    if (!ok && !m_why.isEmpty())
        m_errors << m_why;
    // Cleared so that a later failure without a text does not repeat this one.
    m_why.clear();
    return ok;
}

bool TGeneralLogPurge::PurgeLog(const QString& logPath, const QDateTime& cutoff, QString* error,
                                const QString& dateFormat)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(logPath, file.errorString());
        return false;
    }
    const QList<QByteArray> lines = splitLines(file.readAll());
    file.close();
    // A line without a date (a continuation, a member list, a stack) belongs to the dated line above it and
    // goes or stays with it; lines before the first dated line have lost theirs and go.
    QByteArray kept;
    bool keep = false;
    for (const QByteArray& line : lines) {
        const QDate date = lineDate(line, dateFormat);
        // The cutoff carries a time of day: with 7 days at 10:00 on the 20th it is 10:00 on the
        // 13th, so lines of the 13th go and those of the 14th stay. If no line matches dateFormat,
        // the log ends up empty.
        if (date.isValid())
            keep = date.startOfDay() > cutoff;
        if (keep)
            kept += line + "\r\n";
    }
    return kyx::WriteFileSafely(logPath, kept, error);
}

bool TGeneralLogPurge::TrimLog(const QString& logPath, int percent, QString* error)
{
    // Merged before the size is taken, so that the percentage covers the side file's records as
    // well.
    if (!LogFileOps::MergeSideFile(logPath, error))
        return false;
    const QFileInfo info(logPath);
    if (!info.exists())
        return true;
    // Multiplied before dividing to keep the precision: 1001 bytes at 90 percent give 900. A
    // percent of 150 counts as 100.
    const qint64 keep = info.size() * qBound(0, percent, 100) / 100;
    return LogFileOps::KeepNewest(logPath, keep, error);
}

bool TGeneralLogPurge::FlushTempRecords(const QString& logPath)
{
    return LogFileOps::MergeSideFile(logPath);
}

qint64 TGeneralLogPurge::ReadLogDir()
{
    // Cleared before the folder check, so a result of -1 leaves an empty list.
    m_logFiles.clear();
    const QDir dir(m_logDir);
    if (m_logDir.isEmpty() || !dir.exists())
        return -1;
    qint64 total = 0;
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        m_logFiles << entry.absoluteFilePath();
        total += entry.size();
    }
    return total;
}

bool logPurge(const QString& logDir, qint64 maxLogSizeMB, int purgeDays, int percentMax, QStringList* errors)
{
    TGeneralLogPurge purge;
    const bool ok = purge.LogPurge(logDir, maxLogSizeMB, purgeDays, percentMax);
    if (errors)
        *errors = purge.Errors();
    return ok;
}
