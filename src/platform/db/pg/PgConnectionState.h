#pragma once
// What the engine keeps about its connection to the server beside the connection itself: the readers open on it,
// the statements it keeps prepared, and the round trips it has taken. It is made with the connection and goes with
// it. Like the connection, it is used by one thread at a time (the engine's), so it takes no lock.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

struct pg_result;

namespace kyx::db
{

class PgCursor;

namespace pg
{

// A result of the server's that several keep (let go by the last of them).
using SharedResult = std::shared_ptr<pg_result>;

struct ConnectionState {
    // The cursors open on the connection, and whether the transaction they live in is their own.
    std::vector<PgCursor*> cursors;
    bool cursorsOwnTransaction = false;

    // The statements prepared on the connection by text and key, the names whose last result came whole in less
    // than a page, and the server's description of each (the types of its parameters and columns), kept so that
    // a statement object of a known text learns its columns without asking again.
    QHash<QByteArray, QByteArray> preparedByText;
    QSet<QByteArray> shortResults;
    QHash<QByteArray, SharedResult> descriptions;
    quint64 lastName = 0;

    // The results of reads of the server's catalogue (a table's columns, its indexes, whether it is there) by
    // statement text and values: they are given again without asking until a table changes on this connection or
    // another workstation says that one changed (see PgEngine::HearOtherWorkstations).
    QHash<QByteArray, SharedResult> catalogueReads;
    // Whether the transaction going on has waited for a lock of its own: what was read before it may have been
    // changed by the holder meanwhile, which the server tells only when the transaction ends.
    bool lockedInTransaction = false;
    // The server did not answer in time and the connection was given up (see PgAnswer.h): its failures say so.
    bool unanswered = false;
    // Counts the times the shapes of tables may have changed: a statement object that learned its columns at an
    // earlier count asks again.
    quint64 shapes = 0;

    // Lets every prepared statement's note go (the server's statements are deallocated by the caller).
    void ForgetPrepared();
};

} // namespace pg
} // namespace kyx::db
