#pragma once
// The purges of whole log folders and of dated files (backup archives, saved report files).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The whole-folder log purge is due when the logs were never purged (lastPurge invalid or before 1900, the
// stored -1), or when purgeDays >= 1 and now lies more than purgeDays days after the last purge.
bool LogsPurgeDue(int purgeDays, const QDateTime& lastPurge, const QDateTime& now);
// Deletes every "*.log" file of the folder (no sub-folders) last written before now's day: the day's logs stay.
// The number deleted. Files that cannot be deleted stay.
int DeleteLogFiles(const QString& logPath, const QDateTime& now);

class TFilePurge
{
public:
    using LogLine = std::function<void(const QString& line)>;
    // Deletes one file: false, with the reason in why, when it stays.
    using Remover = std::function<bool(const QString& file, QString& why)>;
    explicit TFilePurge(LogLine log = {}, LogLine error = {}, Remover remover = {});

    // The company's backup folder, then its printer folder: logs "Purging files more than <days> old from
    // <folder>" and deletes their dated files; the program's log folder is logged and left alone. A dated file
    // that cannot be deleted stays, is named on an error line and in Undeleted(). The number of files deleted.
    int DoPurge(const QString& companyPath, const QString& programLogsPath, int days, const QDateTime& now);
    // The files of the last DoPurge that were due but could not be deleted.
    const QStringList& Undeleted() const { return m_undeleted; }
    // Deletes the files whose names begin with a date "yyyymmdd" whose start lies before now - days (time of day
    // included, so a file dated on the limit day goes once its day has begun); files of now's day or later and
    // names whose first eight characters are not a date are left alone. A file written later than its name's
    // day is dated by the day it was written. The number deleted.
    static int PurgeDatedFiles(const QString& path, int days, const QDateTime& now);

private:
    int PurgeFolder(const QString& path, int days, const QDateTime& now);

    LogLine m_log;
    LogLine m_error;
    Remover m_remover;
    QStringList m_undeleted;
};
