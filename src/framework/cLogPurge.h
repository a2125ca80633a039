#pragma once
// The daily line and size purge of the log folder. It merges and trims a log exactly as the log objects do
// (LogFileOps), so a log purged here and a log trimmed by its object look the same.
#include "framework/LogFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TGeneralLogPurge
{
public:
    // The logs' lines are dated in dateFormat (the logs' stamp format).
    explicit TGeneralLogPurge(QString dateFormat = TLogStampFormats().date) : m_dateFormat(std::move(dateFormat)) {}

    // Purges the "*.log" files of logDir: when purgeDays > 0, removes from every log but "Verbose_error.log"
    // the lines dated on or before now - purgeDays (an undated line with the dated line above it); then, when the
    // folder's logs together exceed maxMB megabytes, trims every log to its newest percentMax percent (cut at
    // a line start, after merging its side file). False when any step failed; Errors() then says why. A log
    // that cannot be rewritten (a full disk) keeps its old content.
    bool LogPurge(const QString& logDir, qint64 maxMB, int purgeDays, int percentMax = 90);
    const QStringList& Errors() const { return m_errors; }

    // Removes the lines dated on or before cutoff; a line without a date goes or stays with the dated line above
    // it (lines before the first dated line go).
    static bool PurgeLog(const QString& logPath, const QDateTime& cutoff, QString* error = nullptr,
                         const QString& dateFormat = TLogStampFormats().date);
    // Merges the side file, then keeps the newest percent percent of the log, cut at a line start.
    static bool TrimLog(const QString& logPath, int percent, QString* error = nullptr);
    static bool FlushTempRecords(const QString& logPath);

    // Lists the folder's logs; their total size in bytes, -1 when the folder cannot be read.
    qint64 ReadLogDir();
    const QStringList& LogFileList() const { return m_logFiles; }

private:
    bool Note(bool ok);

    QString m_dateFormat;
    QString m_logDir;
    QStringList m_logFiles;
    QStringList m_errors;
    QString m_why;
};

// The purge as the daily pass calls it.
// The purge as the daily pass calls it; errors (when given) receives why each failed log was left as it was.
bool logPurge(const QString& logDir, qint64 maxLogSizeMB, int purgeDays, int percentMax = 90,
              QStringList* errors = nullptr);
