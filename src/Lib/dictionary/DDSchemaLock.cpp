/*
 * Takes the lock file first and the server's named lock second, and counts the lock as held only
 * when both were had. A failed attempt leaves nothing locked and puts its reason in m_error.
 * Release gives both back and also runs from the destructor, so leaving the scope is enough.
 */
#include "Lib/dictionary/DDSchemaLock.h"

#include "platform/db/Engine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <exception>

namespace
{
const QString kServerLockName = QStringLiteral("dictionary");
}

// m_fileName must stay declared before m_lock, which is built from it. An engine without named
// locks is stored as null, which later means the file alone decides.
TDDSchemaLock::TDDSchemaLock(const QString& dataRoot, int staleMinutes, kyx::db::Engine* server)
    : m_fileName(QDir(dataRoot).filePath(QStringLiteral("SCHEMA.LCK"))), m_lock(std::make_unique<QLockFile>(m_fileName)),
      m_server(server && server->HasNamedLocks() ? server : nullptr)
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
    // The server wait starts its own count, so with waitMs 5000 the two waits together can last
    // about 10 seconds.
    if (m_held && !TakeServerLock(waitMs)) {
        m_lock->unlock();
        m_held = false;
        // Returns here because TakeServerLock has already set m_error; the switch below explains
        // only a failed lock file.
        return false;
    }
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

bool TDDSchemaLock::TakeServerLock(int waitMs)
{
    if (!m_server)
        return true;
    try {
        const QDeadlineTimer deadline(waitMs);
        while (!m_server->TryNamedLock(kServerLockName)) {
            // Checked after a failed try, so a wait of 0 still makes one attempt.
            if (deadline.hasExpired()) {
                m_error = QStringLiteral("The tables are being updated by another workstation. Please start the "
                                         "program again when it has finished.");
                return false;
            }
            QThread::msleep(50);
        }
        return true;
    } catch (const std::exception& e) {
        m_error = QStringLiteral("The tables were not checked: %1").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void TDDSchemaLock::Release()
{
    if (m_held) {
        if (m_server) {
            try {
                m_server->ReleaseNamedLock(kServerLockName);
            } catch (const std::exception&) {
                // The connection is gone, and the server gave the lock up with it.
            }
        }
        m_lock->unlock();
    }
    m_held = false;
}
