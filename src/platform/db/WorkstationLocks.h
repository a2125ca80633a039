#pragma once
// Locks between the workstations of one installation, beyond what a transaction locks by itself.
//
// A number drawn from what is stored (a table's highest id, a counter kept in a row) is drawn one workstation at
// a time, from the read to the write that uses it. The embedded files do that by themselves: a write transaction
// holds the one write lock of the files from its start. The server runs transactions side by side and would let
// two of them read the same highest value, so LockDraw takes a named lock of the table that the server holds
// until the transaction ends (waited on for the busy timeout, then a LockError).
//
// Work that runs longer than one transaction (a deal on its way to the host, the daily pass) holds a
// WorkstationLock: on the server a named lock of the workstation's connection, which the server gives up itself
// when that connection ends, a crashed workstation's too. A second workstation is refused at once and told which
// workstation holds it. The embedded files serve one workstation, so there the lock is always granted.
//
// A lock lives as long as the connection it was taken on. The program's data connection is closed by some of the
// very work a lock guards (a backup closes the data before it copies it, and opens it again after), so a claim that
// must outlive such a step is taken on a ClaimSession: a connection of its own to the same server that holds named
// locks and nothing else, which no step of the work closes. It ends with its owner (the program's application
// object), and the server gives every claim held on it up then, a crashed workstation's too.
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace kyx::db
{

class Session;

// The name of the draw lock of a table of a schema (the same on every workstation).
QString DrawLockName(const QString& schema, const QString& table);
// Inside a transaction: no other workstation draws from the table (as the system writes it, "Owner.db") of the
// database (a registered name or a folder; empty for the one that holds the table) until the transaction ends. Throws DbError outside a transaction on
// the server, LockError when the wait runs out.
void LockDraw(Session& session, const QString& database, const QString& table);
void LockDrawInSchema(Session& session, const QString& schema, const QString& table);

// A connection of its own to the data's server that only holds claims (named locks). The locks of several threads
// go through it one at a time. On the embedded files it has no connection and every claim is granted.
class ClaimSession
{
public:
    // A twin of the program's data session: the same server, another connection (made at the first claim).
    explicit ClaimSession(const Session& data);
    ~ClaimSession();
    ClaimSession(const ClaimSession&) = delete;
    ClaimSession& operator=(const ClaimSession&) = delete;

    Session& Locks() { return *m_session; }
    std::mutex& Guard() { return m_guard; }
    // Ends the connection, and with it every claim held on it at once: the claims are not let go one by one, which
    // would wait on a server that stands still while the program ends. A claim asked for later connects again.
    void Close();

private:
    std::unique_ptr<Session> m_session;
    std::mutex m_guard;
};

class WorkstationLock
{
public:
    enum class Mode { Alone, Shared };

    WorkstationLock(Session& session, QString name);
    // A claim on the claim session: it outlives whatever the work does to the data connection.
    WorkstationLock(ClaimSession& claims, QString name, Mode mode = Mode::Alone);
    ~WorkstationLock();
    WorkstationLock(const WorkstationLock&) = delete;
    WorkstationLock& operator=(const WorkstationLock&) = delete;

    // Takes the lock unless another workstation holds it (false then, and Holder() names that workstation).
    // Throws DbError when the server cannot be asked.
    bool TryAcquire();
    // Gives the lock up; harmless when it is not held (a connection that is gone gave it up already).
    void Release();
    bool Held() const { return m_held; }
    // Asks the server whether the connection still holds the lock: a connection the server lost and the engine made
    // again holds none. True on the embedded files. Throws DbError when the server cannot be asked.
    bool StillHeld();
    // The workstation that held the lock when TryAcquire was refused ("another workstation" when the server
    // could not tell).
    QString Holder() const { return m_holder; }
    // Every other workstation that holds the lock now, alone or shared (empty on the embedded files and when
    // none does). Throws DbError when the server cannot be asked.
    QStringList Holders();
    QString Name() const { return m_name; }

    // How this workstation is named to the others: "<host name> (process <id>)".
    static QString ThisWorkstation();

private:
    void AnnounceWorkstation();
    QString AskHolder();
    QStringList AskHolders(int limit);
    std::unique_lock<std::mutex> Guarded();

    Session& m_session;
    std::mutex* m_guard = nullptr;
    Mode m_mode = Mode::Alone;
    QString m_name;
    QString m_holder;
    bool m_held = false;
};

} // namespace kyx::db
