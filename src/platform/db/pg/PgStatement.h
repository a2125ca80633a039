#pragma once
// A statement of the server engine: its parameters are sent with it (text, or binary for bytes), it runs at the
// first Step and its rows are read from the fetched result (a statement that reads runs as a statement the
// connection keeps prepared, see PgPipeline.h, and a long result is read a page at a time, see PgCursor.h).
// A result that may be long is read first by a plain statement limited to a page: most readers (a list's first
// screen, a batch) take no more, and that costs one round trip with no cursor and no transaction. Only a reader
// that steps beyond the page declares the cursor, which reads the result from its start and leaves out the rows
// already given (the limited statement may be planned otherwise and give rows that tie in the order in another
// order, and another workstation may have written meanwhile: each row comes once all the same).
// Values come back as the layer's stored values: integers and Booleans as qlonglong, floating and numeric types
// as double, bytea as bytes, the rest as text.
// A "*" in the select list gives a server table's columns without its row-id column, as the embedded engine gives
// them (its rowid is hidden): the layer reads "SELECT *" rows by the table's own columns.
#include "platform/db/Engine.h"
#include "platform/db/RowBlob.h"
#include "platform/db/pg/PgConnectionState.h"

#include <QByteArray>
#include <QHash>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kyx::db
{

class PgCursor;
class PgEngine;

class PgStatement : public EngineStatement, public RowBlob::DirectSource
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
    RowBlob Row(const RowBlob::Layout& layout) const override;

private:
    void Run();
    void RunOn(pg_conn* conn);
    // Lets go of what a run that failed left (its rows, its cursor, its prepared name), before it runs again.
    void ForgetRun();
    bool ReadByPages(pg_conn* conn);
    bool ReadKnownShape(const QByteArray& shapeKey, int status);
    std::optional<bool> ReadsAtOnce(pg_conn* conn);
    bool Limited() const;
    QByteArray ValueKey() const;
    pg_result* RunPrepared(pg_conn* conn, const std::vector<const char*>& values, const std::vector<int>& lengths);
    // The first page of the result by the statement limited to a page, or null when the server will not prepare
    // that statement (the caller then reads through a cursor).
    pg_result* FirstPage(pg_conn* conn, const std::vector<const char*>& values, const std::vector<int>& lengths);
    // After the first page was read whole: the cursor's first page, the rows of the first page to be left out
    // when the cursor comes to them.
    pg_result* Continue();
    pg_result* OpenCursor();
    // Whether the current row was given already (it is then left out, once).
    bool TakeGiven();
    QByteArray RowKey(const pg_result* r, int row) const;
    // The bound values as libpq takes them: a null pointer for a null.
    void ValueArrays(std::vector<const char*>& values, std::vector<int>& lengths) const;
    // Sends the statement once (inside a savepoint of its own in a transaction); the result, failed or not.
    pg_result* Execute();
    // After the server could not tell a parameter's type (it stands only where any type goes, as in "? IS NULL"):
    // the parameter's type from its bound value, kept for the next runs; false for any other failure.
    bool TypeUntypedParameter(const pg_result* failed, std::vector<unsigned int>& types) const;
    // The columns of a statement that has not run yet: described by the server without running it.
    const pg_result* Description() const;
    bool Describe(pg_conn* conn) const;
    void Undescribe();
    // After tables may have changed (here or on another workstation) since the statement learned its columns:
    // it learns them anew.
    void ForgetStaleShape() const;
    // A read of table shapes by its text and values (see pg::ReadsTableShapesOnly).
    QByteArray ShapeReadKey() const;
    // The result's column of a column as the layer counts them (the row-id columns a "*" brought left out).
    int ResultColumn(int column) const;
    const std::vector<int>& Visible() const;
    bool IsStarRowId(const pg_result* r, int column) const;
    QVariant ResultValue(int column) const;
    bool ResultIsNull(int column) const;
    // The value of the result's column in the current row, of length bytes (a null: -1), as ResultValue gives it.
    void WriteValue(int column, int length, RowBlob::Writer& writer) const;
    // The description that tells where a column comes from, with the column's place in it: a compound select's
    // column as its first branch has it (see PgCompound.h); no description for an expression.
    std::pair<const pg_result*, int> SourceColumn(int column) const;
    const pg_result* FirstBranchDescription() const;

    PgEngine& m_engine;
    QString m_sql;
    QByteArray m_utf8;
    QString m_context;
    bool m_readsShapes = false; // a read of table shapes, whose result the connection may keep
    mutable quint64 m_shapes = 0; // the count of changes of tables when the columns were learned
    mutable bool m_heard = false;  // other workstations' changes heard since the statement was made or reset
    int m_parameterCount = 0;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_isNull;
    std::vector<int> m_binary;
    std::vector<unsigned int> m_valueTypes; // the server type of each bound value
    std::vector<unsigned int> m_types; // sent with the statement: 0 lets the server tell
    pg_result* m_result = nullptr; // the rows read (of a cursor: the page read last)
    std::unique_ptr<PgCursor> m_cursor; // a statement that reads: its rows on the server
    mutable pg::SharedResult m_description;
    mutable pg::SharedResult m_describeFailure; // the server's answer when it could not describe it
    mutable QByteArray m_prepared; // the name the connection keeps the statement under
    mutable std::vector<int> m_visible;
    mutable bool m_visibleKnown = false;
    mutable pg::SharedResult m_firstBranch; // of a compound select, asked for once
    mutable bool m_firstBranchAsked = false;
    bool m_pageOnly = false; // m_result is the first page of a longer result read by the limited statement
    QHash<QByteArray, int> m_given; // rows of the first page the cursor has not come to yet, with their counts
    int m_row = -1;
    int m_changes = 0;
};

} // namespace kyx::db
