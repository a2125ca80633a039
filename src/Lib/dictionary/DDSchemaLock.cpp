#include "Lib/dictionary/DDSchemaLock.h"

#include <QDir>

TDDSchemaLock::TDDSchemaLock(const QString& dataRoot, int staleMinutes)
    : m_fileName(QDir(dataRoot).filePath(QStringLiteral("SCHEMA.LCK"))), m_lock(std::make_unique<QLockFile>(m_fileName))
{
    m_lock->setStaleLockTime(staleMinutes * 60 * 1000);
}

TDDSchemaLock::~TDDSchemaLock()
{
    Release();
}

bool TDDSchemaLock::Acquire(int waitMs)
{
    if (m_held)
        return true;
    m_held = m_lock->tryLock(waitMs);
    if (m_held)
        return true;
    qint64 pid = 0;
    QString host, app;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        m_lock->getLockInfo(&pid, &host, &app);
        m_error = QStringLiteral("The tables are being updated by another workstation (%1, process %2). "
                                 "Please start the program again when it has finished.")
                      .arg(host.isEmpty() ? QStringLiteral("unknown") : host)
                      .arg(pid);
        break;
    default:
        m_error = QStringLiteral("The lock file %1 cannot be made; the tables were not checked.").arg(m_fileName);
        break;
    }
    return false;
}

void TDDSchemaLock::Release()
{
    if (m_held)
        m_lock->unlock();
    m_held = false;
}
