#pragma once
// A statement of the server engine: its parameters are sent with it (text, or binary for bytes), it runs at the
// first Step and its rows are read from the fetched result (a statement that reads: a page at a time, see
// PgCursor.h). Values come back as the layer's stored values:
// integers and Booleans as qlonglong, floating and numeric types as double, bytea as bytes, the rest as text.
#include "platform/db/Engine.h"

#include <QByteArray>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kyx::db
{

class PgCursor;
class PgEngine;

class PgStatement : public EngineStatement
{
public:
    PgStatement(PgEngine& engine, const QString& sql, const QString& context);
    ~PgStatement() override;

    void Bind(int index, const QVariant& value) override;
    void ClearBindings() override;
    int ParameterCount() const override { return m_parameterCount; }
    bool Step() override;
    int Changes() const override { return m_changes; }
    void Reset() override;
    int ColumnCount() const override;
    QString ColumnName(int column) const override;
    QVariant Column(int column) const override;
    qint64 ColumnInt64(int column) const override;
    bool ColumnIsNull(int column) const override;
    QString ColumnDeclaredType(int column) const override;
    ColumnOrigin Origin(int column) const override;
    QString Sql() const override { return m_sql; }

private:
    void Run();
    bool ReadByPages(pg_conn* conn, const unsigned int* types, const char* const* values, const int* lengths);
    // The columns of a statement that has not run yet: described by the server without running it.
    const pg_result* Description() const;

    PgEngine& m_engine;
    QString m_sql;
    QByteArray m_utf8;
    QString m_context;
    int m_parameterCount = 0;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_isNull;
    std::vector<int> m_binary;
    pg_result* m_result = nullptr; // the rows read (of a cursor: the page read last)
    std::unique_ptr<PgCursor> m_cursor; // a statement that reads: its rows on the server
    mutable pg_result* m_description = nullptr;
    int m_row = -1;
    int m_changes = 0;
};

} // namespace kyx::db
