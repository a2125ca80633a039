#pragma once
// The rows of a server statement that reads (a SELECT), a page at a time: the statement is declared as a cursor
// and its rows are fetched as the reader steps to them, so the first rows of a large result come without the
// server sorting, sending or the client keeping the rest.
//
// A cursor lives in a transaction. Outside one, the first cursor of the connection begins a transaction of the
// cursors' own, which ends when the last of them closes. Before any statement that does more than read (one that
// writes, changes a table, begins or ends a transaction or savepoint), every open cursor of the connection reads
// the rest of its rows and closes (see Settle): the statement then runs as it would with no reader open (its
// write committed at once outside a transaction, no table held in use), and the readers go on from the rows they
// hold. Every step on the server that can fail is taken
// under a savepoint, so that a failure takes back only itself, as a failed statement does.
#include <QByteArray>
#include <QString>
#include <deque>

struct pg_conn;
struct pg_result;

namespace kyx::db
{

class PgEngine;

class PgCursor
{
public:
    // Rows read by the first fetch, and the most read by one later fetch (each later one doubles, up to it).
    static constexpr int kFirstPage = 256;
    static constexpr int kLargestPage = 8192;

    // Whether a statement only reads rows, so that it is read through a cursor.
    static bool Reads(const QByteArray& sql);
    // Before a statement that does not only read runs on the connection: settles its open cursors. Throws DbError.
    static void SettleFor(const PgEngine& engine, pg_conn* conn, const QByteArray& sql, bool controlsTransaction);

    PgCursor(const PgEngine& engine, pg_conn* conn, const QString& context);
    ~PgCursor();
    PgCursor(const PgCursor&) = delete;
    PgCursor& operator=(const PgCursor&) = delete;

    // Declares the cursor for sql with its parameters (as PQexecParams takes them) and fetches the first page,
    // which the caller owns. Throws DbError (nothing stays open then).
    pg_result* Open(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                    const int* lengths, const int* formats);
    // The next page (the caller owns it), or nullptr when every row has been read. Throws DbError.
    pg_result* Next();
    // Closes the cursor on the connection that is current now (nothing is sent to one that has gone).
    void Close(pg_conn* current);

private:
    // Reads the rest of the rows into memory and closes the cursor on the server.
    void Settle();
    pg_result* Fetch(int rows, bool all);
    // Throws the server's reason for a failed step (and lets the result go).
    [[noreturn]] void ThrowFailure(pg_result* reason) const;

    const PgEngine& m_engine;
    pg_conn* m_conn;
    QString m_context;
    QByteArray m_name;
    bool m_open = false;     // declared on the server and not closed
    bool m_drained = false;  // the server has given its last row
    int m_page = kFirstPage; // rows the next fetch asks for
    std::deque<pg_result*> m_rest; // rows read ahead by a settle, not given yet
};

} // namespace kyx::db
