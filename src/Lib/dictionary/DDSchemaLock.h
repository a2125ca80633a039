#pragma once
// One workstation at a time brings the shared tables in line with the dictionary. The lock is a lock file in
// the data root ("SCHEMA.LCK") holding the host name and process of its owner; a second workstation waits for
// it a bounded time and then gives up with a message naming the owner. A lock left by a program that ended
// without releasing it is taken over once it is older than the stale time (or at once when its process is
// gone on this machine).
// On the database server the workstations share no data root: the lock is then also the server's named lock
// "dictionary", which the server gives up itself when its holder's connection ends.
#include <QLockFile>
#include <QString>
#include <memory>

namespace kyx::db
{
class Engine;
}

class TDDSchemaLock
{
public:
    // server: the session's engine, whose named lock is taken as well when it has named locks.
    explicit TDDSchemaLock(const QString& dataRoot, int staleMinutes = 60, kyx::db::Engine* server = nullptr);
    ~TDDSchemaLock();
    TDDSchemaLock(const TDDSchemaLock&) = delete;
    TDDSchemaLock& operator=(const TDDSchemaLock&) = delete;

    // Waits at most waitMs; false with Error() when the lock is held elsewhere or cannot be made.
    bool Acquire(int waitMs);
    void Release();
    bool Held() const { return m_held; }
    QString Error() const { return m_error; }
    QString FileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
    bool TakeServerLock(int waitMs);

    kyx::db::Engine* m_server = nullptr;
    bool m_held = false;
    QString m_error;
};
