#pragma once
// A unit of work on a session: it rolls back unless Commit() is called. The outermost one takes the write lock
// at once (BEGIN IMMEDIATE), waiting at most the session's busy timeout for another workstation; nested ones
// are savepoints. Work registered with Session::AfterCommit runs only after the outermost commit, so change
// notifications never announce data that a rollback takes back. Datasets that wrote inside a transaction that
// is rolled back re-read their rows.
#include <QString>
#include <cstddef>

namespace kyx::db
{

class Session;

class Transaction
{
public:
    // context names the work in a LockError ("Company", "Import of Owner.csv").
    explicit Transaction(Session& session, const QString& context = {});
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
