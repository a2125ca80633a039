#pragma once
// A unit of work on a session: it rolls back unless Commit() is called. The outermost one takes the write lock
// at once (BEGIN IMMEDIATE), waiting at most the session's busy timeout for another workstation; nested ones
// are savepoints. A lock taken up front holds every database of the session, and a commit that holds several
// syncs them all with a super-journal: work whose first statement writes the one database it changes takes its
// lock with that statement instead (Lock::ByFirstWrite), waiting as long, and its commit syncs that file alone. Work
// registered with Session::AfterCommit runs only after the outermost commit, so change notifications never announce
// data that a rollback takes back. Datasets that wrote inside a transaction that is rolled back re-read their rows.
#include <QString>
#include <cstddef>

namespace kyx::db
{

class Session;

class Transaction
{
public:
    enum class Lock {
        UpFront,     // every database, at once
        ByFirstWrite // the first statement writes, and takes the lock of its database only
    };
    // context names the work in a LockError ("Company", "Import of Owner.csv"). The lock applies to an outermost
    // transaction; a nested one works under the lock of the one it is in.
    explicit Transaction(Session& session, const QString& context = {}, Lock lock = Lock::UpFront);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();
    bool Active() const { return !m_done; }

private:
    Session& m_session;
    QString m_context;
    std::size_t m_level;
    bool m_done = false;
};

} // namespace kyx::db
