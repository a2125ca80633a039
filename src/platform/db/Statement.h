#pragma once
// A prepared statement taken from its session's cache for one use: bind, step, read, and on destruction it is
// reset so that it holds no lock between uses (a statement left open would keep other workstations from
// writing). Engine errors become the layer's DbError types, named with the statement's context.
#include "platform/db/Engine.h"
#include "platform/db/Session.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3_stmt;

namespace kyx::db
{

class Session;

class Statement
{
public:
    // sql must already be the engine's SQL (see Session::Translate). context names the table or task for errors.
    Statement(Session& session, const QString& sql, const QString& context = {});
    // The same, for a statement its user runs again and again: hint remembers where it was found (see
    // Session::StatementHint) and must outlive the statement's use.
    Statement(Session& session, const QString& sql, const QString& context, Session::StatementHint& hint);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds a stored value (null, integers, Booleans, doubles, text, bytes) to placeholder index (1-based).
    void Bind(int index, const QVariant& value) { m_stmt->Bind(index, value); }
    void BindAll(const QList<QVariant>& values); // placeholders 1 .. values.size()
    int ParameterCount() const { return m_stmt->ParameterCount(); }

    // Runs to the next row; false when there is none. Throws DbError.
    bool Step() { return m_stmt->Step(); }
    // Runs to completion; returns the number of rows changed.
    int Exec();
    void Reset() { m_stmt->Reset(); }

    int ColumnCount() const { return m_stmt->ColumnCount(); }
    QString ColumnName(int column) const { return m_stmt->ColumnName(column); }
    QVariant Column(int column) const { return m_stmt->Column(column); } // null, qlonglong, double, QString or QByteArray
    qint64 ColumnInt64(int column) const { return m_stmt->ColumnInt64(column); }
    bool ColumnIsNull(int column) const { return m_stmt->ColumnIsNull(column); }
    // The type the column was declared with in its table; empty for an expression.
    QString ColumnDeclaredType(int column) const { return m_stmt->ColumnDeclaredType(column); }
    ColumnOrigin Origin(int column) const { return m_stmt->Origin(column); }
    QString Sql() const { return m_stmt->Sql(); }

    const EngineStatement& Engine() const { return *m_stmt; }
    // SQLite only: the statement of the embedded engine (nullptr on another engine), for the readers that copy
    // rows straight out of SQLite.
    sqlite3_stmt* Handle() const { return m_sqlite; }

private:
    Session& m_session;
    QString m_sql;
    QString m_context;
    EngineStatement* m_stmt = nullptr;
    std::unique_ptr<EngineStatement> m_owned; // a statement for this use only (its cache entry was busy)
    void* m_entry = nullptr;                  // the session's cache entry, when the statement came from the cache
    sqlite3_stmt* m_sqlite = nullptr;         // the embedded engine's statement (see Handle)
};

} // namespace kyx::db
