#pragma once
// Whole-file work on SQLite databases that the dataset layer's session does not do: a consistent copy of a live
// file, a full integrity check of a file that is not open, and holding a file's exclusive lock.
#include <QString>
#include <memory>

struct sqlite3;

// Copies the database file `source` into `target` through SQLite's online backup: one read transaction, so the
// copy is the state of one moment even while other connections write. A lock held elsewhere is waited on for at
// most busyMs. Throws std::runtime_error naming the file on failure.
void SnapshotDatabase(const QString& source, const QString& target, int busyMs);

// PRAGMA integrity_check of a file: empty when "ok", else the first complaint.
QString IntegrityProblem(const QString& filePath);

// The exclusive lock of one database file, held until the object ends. Taken with a bounded wait.
class TExclusiveFileLock
{
public:
    TExclusiveFileLock() = default;
    ~TExclusiveFileLock();
    TExclusiveFileLock(const TExclusiveFileLock&) = delete;
    TExclusiveFileLock& operator=(const TExclusiveFileLock&) = delete;
    // False (with the reason in error) when another connection holds the file longer than busyMs.
    bool Acquire(const QString& filePath, int busyMs, QString& error);
    void Release();

private:
    sqlite3* m_db = nullptr;
};
