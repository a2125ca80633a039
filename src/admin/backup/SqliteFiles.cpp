/*
 * Opens SQLite files straight through the C API to check, lock or copy them. Each check or lock
 * has a connection of its own, and a lock lasts only as long as its transaction on that
 * connection. TSharedFileLock copies through the connection that holds its lock, so Acquire must
 * succeed before CopyTo. The exclusive lock reports failure by return value and text, the shared
 * one by throwing.
 */
#include "admin/backup/SqliteFiles.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace
{
// Closes the handle on every return or throw. A failed open usually still yields a handle that
// must be closed, and closing null does nothing.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

// An open leaves the handle null only when SQLite could not allocate it. The text describes the
// connection's latest call, so it must be fetched before a rollback or close.
QString errorOf(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace

QString IntegrityProblem(const QString& filePath)
{
    Connection c;
    if (sqlite3_open_v2(QFile::encodeName(filePath).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return errorOf(c.db);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(c.db, "PRAGMA integrity_check(1)", -1, &statement, nullptr) != SQLITE_OK)
        return errorOf(c.db);
    QString result;
    // The argument 1 limits the check to one row, so a single step fetches the whole answer. The
    // text is copied before the finalize, which invalidates SQLite's pointer.
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    else
        result = errorOf(c.db);
    sqlite3_finalize(statement);
    return result == u"ok" ? QString() : result;
}

TExclusiveFileLock::~TExclusiveFileLock()
{
    Release();
}

bool TExclusiveFileLock::Acquire(const QString& filePath, int busyMs, QString& error)
{
    Release();
    m_damaged = false;
    if (sqlite3_open_v2(QFile::encodeName(filePath).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = errorOf(m_db);
        Release();
        return false;
    }
    sqlite3_busy_timeout(m_db, busyMs);
    // Opening does not yet read the file, so a file that is no database shows up here.
    if (sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(m_db);
        m_damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        error = m_damaged ? QStringLiteral("%1 is damaged (%2).").arg(filePath, errorOf(m_db))
                          : QStringLiteral("%1 is in use on another workstation (%2).").arg(filePath, errorOf(m_db));
        Release();
        return false;
    }
    return true;
}

// Works after a failed open or BEGIN too: a ROLLBACK without a transaction merely returns an
// error, which is ignored. It leaves m_damaged alone, so Damaged() still answers after Acquire has
// cleaned up.
void TExclusiveFileLock::Release()
{
    if (m_db) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

TSharedFileLock::~TSharedFileLock()
{
    if (m_db) {
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

void TSharedFileLock::Acquire(const QString& filePath, int busyMs)
{
    m_file = filePath;
    if (sqlite3_open_v2(QFile::encodeName(filePath).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error(QStringLiteral("Cannot open %1: %2").arg(filePath, errorOf(m_db)).toStdString());
    sqlite3_busy_timeout(m_db, busyMs);
    // A read inside an open transaction takes the shared lock and keeps it until COMMIT.
    sqlite3_stmt* statement = nullptr;
    // A plain BEGIN takes no lock yet; the SELECT's first step does.
    int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(m_db);
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK)
        throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(filePath, errorOf(m_db)).toStdString());
}

void TSharedFileLock::CopyTo(const QString& target) const
{
    Connection copy;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A scratch file that is thrown away when anything fails: no journal, no waits for the disk.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The source's read transaction is open already: the backup reads inside it, in one step.
        sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", m_db, "main");
        if (!backup)
            rc = sqlite3_errcode(copy.db);
        else {
            const int step = sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
            // A step stopped by a busy or locked database does not make the finish fail, so its
            // own code is checked, or a partial copy would pass as complete.
            if (rc == SQLITE_OK && step != SQLITE_DONE)
                rc = step;
        }
    }
    if (rc != SQLITE_OK)
        throw std::runtime_error(
            QStringLiteral("Cannot copy %1: %2").arg(m_file, QString::fromUtf8(sqlite3_errstr(rc))).toStdString());
}
