#include "admin/daily/uFilePurge.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace
{
const QDate kNeverPurged(1900, 1, 1);

QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
} // namespace

bool LogsPurgeDue(int purgeDays, const QDateTime& lastPurge, const QDateTime& now)
{
    if (!lastPurge.isValid() || lastPurge.date() < kNeverPurged)
        return true;
    return purgeDays >= 1 && now > lastPurge.addDays(purgeDays);
}

int DeleteLogFiles(const QString& logPath, const QDateTime& now)
{
    const QDir dir(logPath);
    if (logPath.isEmpty() || !dir.exists())
        return 0;
    // A log written today holds the day's lines (the pass's own among them): it stays for a later purge.
    const QDateTime today = QDateTime(now.date(), QTime(0, 0));
    int deleted = 0;
    const QFileInfoList logs = dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& log : logs) {
        if (log.lastModified() < today)
            deleted += QFile::remove(log.absoluteFilePath()) ? 1 : 0;
    }
    return deleted;
}

TFilePurge::TFilePurge(LogLine log, LogLine error, Remover remover)
    : m_log(std::move(log)), m_error(std::move(error)), m_remover(std::move(remover))
{
    if (!m_remover)
        m_remover = [](const QString& file, QString& why) {
            QFile target(file);
            if (target.remove())
                return true;
            why = target.errorString();
            return false;
        };
}

int TFilePurge::DoPurge(const QString& companyPath, const QString& programLogsPath, int days, const QDateTime& now)
{
    m_undeleted.clear();
    int deleted = 0;
    const QString base = withSlash(companyPath);
    for (const QString& folder : {base + QStringLiteral("Backup/"), base + QStringLiteral("Printer/")}) {
        if (m_log)
            m_log(QStringLiteral("Purging files more than %1 old from %2").arg(days).arg(folder));
        deleted += PurgeFolder(folder, days, now);
    }
    // The program's log folder is named in the log, but its logs are purged by line, not by file name.
    if (m_log)
        m_log(QStringLiteral("Purging files more than %1 old from %2").arg(days).arg(withSlash(programLogsPath)));
    return deleted;
}

int TFilePurge::PurgeDatedFiles(const QString& path, int days, const QDateTime& now)
{
    return TFilePurge().PurgeFolder(path, days, now);
}

int TFilePurge::PurgeFolder(const QString& path, int days, const QDateTime& now)
{
    const QDir dir(path);
    if (path.isEmpty() || !dir.exists())
        return 0;
    // A file is dated at the start of its day and goes once that lies before now - days; a file of today (or a
    // later day) never goes, whatever the setting.
    const QDateTime limit = now.addDays(-days);
    int deleted = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.isEmpty() || !name.at(0).isDigit())
            continue;
        const QDate date = QDate::fromString(name.left(8), QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            continue;
        // The daily pass names its archives after the last day processed, which lies weeks back after a pause:
        // a file is as young as the later of its name's day and the day it was written, so that an archive
        // written this morning is never taken for one of that old day.
        const QDate age = std::max(date, entry.lastModified().date());
        if (QDateTime(age, QTime(0, 0)) >= limit || age >= now.date())
            continue;
        QString why;
        if (m_remover(entry.absoluteFilePath(), why)) {
            ++deleted;
            continue;
        }
        // It stays; the pass must not read as clean while old archives pile up.
        m_undeleted << entry.absoluteFilePath();
        if (m_error)
            m_error(QStringLiteral("Cannot delete %1: %2").arg(entry.absoluteFilePath(), why));
    }
    return deleted;
}
