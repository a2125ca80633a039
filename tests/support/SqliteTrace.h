#pragma once
// What the embedded engine does on a session's connection while one of these lives, read through SQLite's own
// trace: the statements it starts, or the rows it gives. A test counts reads this way, not by the time they take.
#include "platform/db/Session.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>

// The text of each statement started, blanks folded.
class StatementsRun
{
public:
    explicit StatementsRun(kyx::db::Session& session) : m_session(session)
    {
        sqlite3_trace_v2(
            session.Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* texts, void* statement, void*) {
                static_cast<QStringList*>(texts)->append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).simplified());
                return 0;
            },
            &m_texts);
    }
    ~StatementsRun() { sqlite3_trace_v2(m_session.Handle(), 0, nullptr, nullptr); }
    StatementsRun(const StatementsRun&) = delete;
    StatementsRun& operator=(const StatementsRun&) = delete;
    const QStringList& Texts() const { return m_texts; }

private:
    kyx::db::Session& m_session;
    QStringList m_texts;
};

// The number of rows given.
class RowsGiven
{
public:
    explicit RowsGiven(kyx::db::Session& session) : m_session(session)
    {
        sqlite3_trace_v2(
            session.Handle(), SQLITE_TRACE_ROW,
            [](unsigned, void* count, void*, void*) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &m_rows);
    }
    ~RowsGiven() { sqlite3_trace_v2(m_session.Handle(), 0, nullptr, nullptr); }
    RowsGiven(const RowsGiven&) = delete;
    RowsGiven& operator=(const RowsGiven&) = delete;
    int Count() const { return m_rows; }

private:
    kyx::db::Session& m_session;
    int m_rows = 0;
};
