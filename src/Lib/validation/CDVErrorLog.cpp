#include "Lib/validation/CDVErrorLog.h"

#include "Lib/validation/CDVFiles.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Clock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

QString GetCDVErrLogName(const QString& folder, const QDate& date)
{
    const QString prefix = QStringLiteral("XOQLOG") + date.toString(QStringLiteral("yyyyMMdd"));
    QString name;
    for (int n = 0; n <= 999; ++n) {
        name = prefix + QStringLiteral("%1.log").arg(n, 3, 10, QLatin1Char('0'));
        if (kyx::findPathIgnoringCase(QDir(folder).filePath(name)).isEmpty())
            break;
    }
    return name;
}

CDVErrorLog::CDVErrorLog() : m_startDate(kyx::Today()) {}

CDVErrorLog& CDVErrorLog::Instance()
{
    static CDVErrorLog log;
    return log;
}

void CDVErrorLog::SetFolder(const QString& folder)
{
    m_folder = folder;
    m_fileName.clear();
    m_lines.clear();
    m_started = false;
}

QString CDVErrorLog::Folder() const
{
    return m_folder.isEmpty() ? CDVProgramFolder() : m_folder;
}

QString CDVErrorLog::FileName()
{
    if (m_fileName.isEmpty())
        ChooseName();
    return m_fileName;
}

void CDVErrorLog::ChooseName()
{
    const QString folder = Folder();
    m_fileName = QDir(folder).filePath(GetCDVErrLogName(folder, m_startDate));
    m_lines.clear();
    // Only the reused last name of a full day can exist already; its entries are kept below ours.
    const QString existing = kyx::findPathIgnoringCase(m_fileName);
    if (!existing.isEmpty()) {
        m_fileName = existing;
        // A day's log that cannot be read back (damaged) is left as it is; this run's entries go beside it.
        if (!CDVReadLines(existing, &m_lines, nullptr)) {
            m_lines.clear();
            m_fileName = existing.left(existing.size() - 4) +
                         QDateTime::currentDateTime().toString(QStringLiteral("-hhmmss")) + QStringLiteral(".log");
        }
    }
}

void CDVErrorLog::LogCDVError(const QString& source, const QString& action, const QString& message)
{
    const QString path = FileName();
    const QString entry = source + QStringLiteral(": ") + action + QStringLiteral(": ") + message;
    if (!m_started) {
        m_lines.prepend(QStringLiteral("LogStarted: ")
                        + QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
        m_started = true;
    }
    m_lines.prepend(entry);
    // A log that cannot be written keeps its entries in memory; there is nowhere to report that.
    CDVWriteLines(path, m_lines, nullptr);
}

void CDVErrorLog::Reset(const QString& folder, const QDate& startDate)
{
    m_startDate = startDate;
    SetFolder(folder);
}

void LogCDVError(const QString& action, const QString& message)
{
    CDVErrorLog::Instance().LogCDVError(QStringLiteral("CDV"), action, message);
}
