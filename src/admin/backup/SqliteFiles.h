#pragma once
// Whole-file work on SQLite databases that the dataset layer's session does not do: copying a live file as one
// committed state, a full integrity check of a file that is not open, and holding a file's exclusive lock.
// SQLite only: this works on the embedded engine's files and connection (Session::Handle()), never on the
// database server.
#include <QString>
#include <memory>

struct sqlite3;

// PRAGMA integrity_check of a file: empty when "ok", else the first complaint.
QString IntegrityProblem(const QString& filePath);

// A shared (read) lock on one database file, held until the object ends: while it is held no connection can
// commit a change to the file (the rollback journal writes the file only under an exclusive lock), so what
// CopyTo writes is one committed state, and databases whose locks are held together are copied as one state of
// them all. A writer's open, uncommitted transaction never reaches the copy. A hot journal left by a crashed
// writer is rolled back when the lock is taken. Taken with a bounded wait.
class TSharedFileLock
{
public:
    TSharedFileLock() = default;
    ~TSharedFileLock();
    TSharedFileLock(const TSharedFileLock&) = delete;
    TSharedFileLock& operator=(const TSharedFileLock&) = delete;
    // Throws std::runtime_error naming the file when it cannot be read or stays locked longer than busyMs.
    void Acquire(const QString& filePath, int busyMs);
    // Writes the database as it is under the lock into target, a new file, with SQLite's backup API. Throws
    // std::runtime_error naming the live file when it cannot be copied.
    void CopyTo(const QString& target) const;

private:
    sqlite3* m_db = nullptr;
    QString m_file;
};

// The exclusive lock of one database file, held until the object ends. Taken with a bounded wait.
class TExclusiveFileLock
{
public:
    TExclusiveFileLock() = default;
    ~TExclusiveFileLock();
    TExclusiveFileLock(const TExclusiveFileLock&) = delete;
    TExclusiveFileLock& operator=(const TExclusiveFileLock&) = delete;
    // False (with the reason in error) when another connection holds the file longer than busyMs, or when the file
    // is damaged (Damaged()).
    bool Acquire(const QString& filePath, int busyMs, QString& error);
    // The last Acquire failed because the file is not a readable database, not because it was held.
    bool Damaged() const { return m_damaged; }
    void Release();
    // The connection that holds the lock, to read the file under it (null when none is held).
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    bool m_damaged = false;
};
