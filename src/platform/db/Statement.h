#pragma once
// A prepared SQLite statement taken from its session's cache for one use: bind, step, read, and on destruction
// it is reset so that it holds no lock between uses (a statement left open would keep other workstations from
// writing). SQLite errors become the layer's DbError types, named with the statement's context.
#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace kyx::db
{

class Session;

class Statement
{
public:
    // sql must already be SQLite SQL (see Session::Translate). context names the table or task for errors.
    Statement(Session& session, const QString& sql, const QString& context = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds a stored value (null, integers, Booleans, doubles, text, bytes) to placeholder index (1-based).
    void Bind(int index, const QVariant& value);
    void BindAll(const QList<QVariant>& values); // placeholders 1 .. values.size()
    int ParameterCount() const;

    // Runs to the next row; false when there is none. Throws DbError.
    bool Step();
    // Runs to completion; returns the number of rows changed.
    int Exec();
    void Reset();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    QVariant Column(int column) const; // null, qlonglong, double, QString or QByteArray
    qint64 ColumnInt64(int column) const;
    bool ColumnIsNull(int column) const;
    sqlite3_stmt* Handle() const { return m_stmt; }

private:
    Session& m_session;
    QString m_sql;
    QString m_context;
    sqlite3_stmt* m_stmt = nullptr;
    void* m_entry = nullptr; // the session's cache entry, when the statement came from the cache
};

// Throws the DbError for an SQLite result code of the session's connection.
[[noreturn]] void ThrowSqliteError(Session& session, int resultCode, const QString& context);

} // namespace kyx::db
