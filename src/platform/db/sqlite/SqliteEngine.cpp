/*
 * Runs the database engine on one SQLite connection that holds several files: the first one opened
 * is the connection's main database, the others are attached under their schema names. The list of
 * open files mirrors what is attached, main first, so that a lost connection can be built again
 * from it. Statements are prepared by the engine, then bound, stepped, read and reset; each keeps
 * a reference to its engine, which must outlive it. SQLite's result codes become typed exceptions
 * in one place, and lock waits follow a timeout that the engine holds.
 */
#include "platform/db/sqlite/SqliteEngine.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/text/NewFileMode.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace kyx::db
{
namespace
{

// SQLite's fixed name for the database a connection was opened on. It cannot be detached, which is
// why closing or repointing it takes a new connection.
const QString kMain = QStringLiteral("main");

// SQLite's own busy wait sleeps longer and longer between tries (up to 100 ms): a workstation that writes in
// quick succession then keeps another one from ever finding the lock free until its wait runs out. Tries at
// short, even steps find the moments between two of its transactions; the wait stays bounded by the timeout.
constexpr int kBusyStepMs = 1;

// SQLite calls this with the count of earlier tries for the same lock; 0 gives up and the call
// ends in SQLITE_BUSY. With a timeout of 250, tries 0 to 249 sleep and try 250 gives up; with 0
// there is no wait at all. The timeout is read through the pointer at each try.
int WaitForLock(void* timeoutMs, int tries)
{
    if (qint64(tries) * kBusyStepMs >= *static_cast<const int*>(timeoutMs))
        return 0;
    sqlite3_sleep(kBusyStepMs);
    return 1;
}

QString FileOf(const QString& folder)
{
    return QDir(folder).filePath(Session::DatabaseFileName);
}

// SQLite returns a null pointer where it has no name to give, such as the origin of an expression;
// that becomes an empty string.
QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// "NOT NULL constraint failed: Regt.Control" -> "Control"
QString ColumnOfConstraint(const QString& message)
{
    // The table part is optional and the match stops at a comma, so of several columns the first
    // is given: "UNIQUE constraint failed: T.A, T.B" gives "A". A message that names nothing after
    // "failed" gives an empty string.
    static const QRegularExpression pattern(QStringLiteral(R"(failed: (?:[^.,\s]+\.)?([^,\s]+))"));
    const auto m = pattern.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString PrefixedSqliteEngine(const QString& context, const QString& message)
{
    return context.isEmpty() ? message : context + QStringLiteral(": ") + message;
}

// The error of a result code that tells its kind by itself (a lock, a key, damage); nothing for any other.
void ThrowSqliteErrorOfCode(const SqliteEngine& engine, int resultCode, int extended, const QString& message,
                            const QString& context)
{
    // Extended result codes are on, so the low byte is the plain code: 1299
    // (SQLITE_CONSTRAINT_NOTNULL) & 0xff is 19, SQLITE_CONSTRAINT. The extended code is needed
    // again below to tell a missing value from the other constraints.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw LockError(
            PrefixedSqliteEngine(context.isEmpty() ? QStringLiteral("The database") : context,
                                 QStringLiteral("locked by another workstation; gave up after waiting %1 ms (%2)")
                                     .arg(engine.BusyTimeout())
                                     .arg(message)),
            context);
    case SQLITE_CONSTRAINT:
        if (extended == SQLITE_CONSTRAINT_NOTNULL) {
            const QString field = ColumnOfConstraint(message);
            throw RequiredFieldError(
                PrefixedSqliteEngine(context, QStringLiteral("Field '%1' must have a value").arg(field)), context,
                field);
        }
        throw KeyViolationError(PrefixedSqliteEngine(context, QStringLiteral("Key violation (%1)").arg(message)),
                                context, ColumnOfConstraint(message));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw CorruptDatabaseError(
            PrefixedSqliteEngine(context, QStringLiteral("the database is damaged (%1)").arg(message)), context);
    default:
        break;
    }
}

} // namespace

// Does not return: each path ends in a throw, and callers such as Step rely on it. The message
// belongs to the connection's latest failed call, so this must be called before anything else runs
// on the handle.
void ThrowSqliteError(const SqliteEngine& engine, int resultCode, const QString& context)
{
    sqlite3* handle = engine.Handle();
    const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("no connection");
    const int extended = handle ? sqlite3_extended_errcode(handle) : resultCode;
    ThrowSqliteErrorOfCode(engine, resultCode, extended, message, context);
    // A missing table or column has no result code of its own (both are a plain SQLITE_ERROR), so
    // the message's text tells them apart: "no such table: main.Regt" gives the table "main.Regt".
    if (message.startsWith(QLatin1String("no such table"))) {
        const QString table = message.section(QLatin1Char(':'), 1).trimmed();
        throw MissingTableError(PrefixedSqliteEngine(context, QStringLiteral("Table %1 does not exist").arg(table)),
                                context.isEmpty() ? table : context);
    }
    if (message.startsWith(QLatin1String("no such column"))) {
        const QString field = message.section(QLatin1Char(':'), 1).trimmed();
        throw MissingFieldError(PrefixedSqliteEngine(context, QStringLiteral("Field '%1' not found").arg(field)),
                                context, field);
    }
    throw DbError(DbError::Kind::General, PrefixedSqliteEngine(context, message), context);
}

SqliteEngine::SqliteEngine(const QString& connectionName) : m_connectionName(connectionName)
{
}

// The twin starts with no connection: the files open here and the busy timeout set here are not
// carried over to it.
std::unique_ptr<Engine> SqliteEngine::Twin(const QString& connectionName) const
{
    return std::make_unique<SqliteEngine>(connectionName);
}

SqliteEngine::~SqliteEngine()
{
    Disconnect();
}

QString SqliteEngine::FirstSchema() const
{
    return kMain;
}

bool SqliteEngine::IsOpen(const QString& schema) const
{
    return std::any_of(m_files.begin(), m_files.end(), [&](const File& f) { return f.schema == schema; });
}

void SqliteEngine::Open(const QString& schema, const QString& folder, const QString& context)
{
    const File file{schema, FileOf(folder), context};
    if (!m_handle) {
        // OpenMain throws before the list is touched, so a file that could not be opened is never
        // listed. The same order holds for Attach below.
        OpenMain(file.path);
        m_files = {file};
        return;
    }
    Attach(file);
    m_files << file;
}

// Main needs a new connection with the others attached again; any other schema is detached and
// attached at its new path.
void SqliteEngine::Repoint(const QString& schema, const QString& folder, const QString& context)
{
    const File file{schema, FileOf(folder), context};
    if (schema == kMain) {
        Reopen(file, m_files.mid(1));
        return;
    }
    const auto it = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.schema == schema; });
    if (it == m_files.end())
        ThrowInvalidOperation(QStringLiteral("%1 is not open").arg(context));
    // The entry goes out of the list before the new file is attached: if Attach throws, the schema
    // is closed and the list says so. On success it returns to its old place, which keeps main
    // first.
    const qsizetype index = it - m_files.begin();
    Detach(schema);
    m_files.removeAt(index);
    Attach(file);
    m_files.insert(index, file);
}

// Closing main while others are open moves them to a new connection whose main database is an
// empty temporary file.
void SqliteEngine::Close(const QString& schema)
{
    if (schema == kMain) {
        const QList<File> others = m_files.mid(1);
        Disconnect();
        if (others.isEmpty())
            return;
        // The process id keeps two running programs apart and the counter two closes within one,
        // whichever engine makes them; it is atomic because engines may work on different threads.
        // Process 4120 first gets "kyx-session-4120-1.sqlite".
        static std::atomic<int> counter{0};
        const QString standIn = QDir(QDir::tempPath())
                                    .filePath(QStringLiteral("kyx-session-%1-%2.sqlite")
                                                  .arg(QCoreApplication::applicationPid())
                                                  .arg(++counter));
        m_standIn = standIn;
        Reopen(File{QString(), standIn, QString()}, others);
        return;
    }
    Detach(schema);
    m_files.removeIf([&](const File& f) { return f.schema == schema; });
    if (m_files.isEmpty())
        Disconnect(); // only the stand-in was left
}

// Both lists are taken by the caller before this runs, since Disconnect empties m_files.
// Statements prepared on the old connection do not move to the new one.
void SqliteEngine::Reopen(const File& main, const QList<File>& others)
{
    const QString standIn = m_standIn;
    m_standIn.clear(); // kept over the disconnect below
    Disconnect();
    m_standIn = standIn;
    try {
        OpenMain(main.path);
        if (!main.schema.isEmpty())
            m_files = {main};
        for (const File& other : others) {
            Attach(other);
            m_files << other;
        }
    } catch (...) {
        // What could not be attached again stays closed rather than half open.
        if (m_files.isEmpty())
            Disconnect();
        throw;
    }
}

void SqliteEngine::Disconnect()
{
    m_files.clear();
    if (m_handle) {
        // Statements still prepared (a dataset not yet closed) are finalised with the connection.
        sqlite3_close_v2(m_handle);
        // With sqlite3_close_v2 a connection that still has statements lives on inside SQLite
        // until the last is finalised, so their destructors may run after this. The null handle
        // makes Prepare throw and the counters give 0.
        m_handle = nullptr;
    }
    RemoveStandIn();
}

// Called after the handle is closed, as some platforms do not delete an open file. The journal is
// removed as well, since one can be left beside the database.
void SqliteEngine::RemoveStandIn()
{
    if (m_standIn.isEmpty())
        return;
    QFile::remove(m_standIn);
    QFile::remove(m_standIn + QStringLiteral("-journal"));
    m_standIn.clear();
}

void SqliteEngine::OpenMain(const QString& file)
{
    // The connection is SQLite's own, opened as Qt's driver would open it (read-write, made when missing, a
    // private cache, extended result codes): no plug-in to look up and load at start, and no tie to the thread
    // that opened it, so a worker may open a session that the window's thread then uses (never both at once).
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails; it carries the message and must
        // still be closed, so the message is copied first.
        const QString error = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        Disconnect();
        throw DbError(DbError::Kind::General, QStringLiteral("Cannot open the database %1: %2").arg(file, error));
    }
    sqlite3_extended_result_codes(handle, 1);
    // Configure runs its statements through Prepare, which needs m_handle, and they may meet
    // another workstation's lock, so the handle and the busy handler are both set before it.
    m_handle = handle;
    sqlite3_busy_handler(m_handle, WaitForLock, &m_busyTimeout);
    try {
        Configure(kMain, file);
    } catch (...) {
        Disconnect();
        throw;
    }
}

void SqliteEngine::Attach(const File& file)
{
    if (!m_handle)
        ThrowInvalidOperation(QStringLiteral("No database is open"));
    try {
        // The path is bound as a value, so quotes or spaces in it need no escaping; the schema is
        // a name and is quoted instead.
        const auto attach = Prepare(QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(QuoteIdent(file.schema)), file.context);
        attach->Bind(1, file.path);
        while (attach->Step()) {
        }
    } catch (const CorruptDatabaseError&) {
        throw CorruptDatabaseError(QStringLiteral("The file %1 is damaged or is not a database").arg(file.path),
                                   file.path);
    }
    try {
        // A file that attaches but cannot be configured is detached again, so a caller that gets
        // an exception finds the schema name free for another try.
        Configure(file.schema, file.path);
    } catch (...) {
        Detach(file.schema);
        throw;
    }
}

void SqliteEngine::Detach(const QString& schema)
{
    Exec(QStringLiteral("DETACH DATABASE %1").arg(QuoteIdent(schema)), schema);
}

void SqliteEngine::Exec(const QString& sql, const QString& context)
{
    const auto statement = Prepare(sql, context);
    while (statement->Step()) {
    }
}

void SqliteEngine::Configure(const QString& schema, const QString& file)
{
    // A database made just now is shared as the process shares its files (SQLite would make it 0644).
    GiveNewFileTheProcessMode(file);
    const QString s = QuoteIdent(schema);
    try {
        // SQLite opens files lazily, so a damaged file or one that is no database shows itself at
        // the first read. This query forces that read here, where the error can name the file.
        Exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(s), file);
        Exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(s), file);
        Exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(s), file);
    } catch (const CorruptDatabaseError&) {
        throw CorruptDatabaseError(QStringLiteral("The file %1 is damaged or is not a database").arg(file), file);
    }
}

// SQLite's own account of the plan: one line per step ("SCAN t", "SEARCH t USING INTEGER PRIMARY KEY (rowid=?)",
// "USE TEMP B-TREE FOR ORDER BY" ...).
QList<Engine::PlanStep> SqliteEngine::QueryPlan(const QString& sql, const QList<QVariant>& values)
{
    // EXPLAIN QUERY PLAN describes the statement without running it. Its fourth column, index 3,
    // holds the text that is sorted into kinds below.
    const auto plan = Prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, QStringLiteral("plan"));
    for (qsizetype i = 0; i < values.size(); ++i)
        plan->Bind(int(i + 1), values[i]);
    QList<PlanStep> steps;
    while (plan->Step()) {
        const QString detail = plan->Column(3).toString();
        if (detail.startsWith(QLatin1String("SCAN"))) {
            // "SCAN t USING INDEX i" walks an index, while a bare "SCAN t" reads the table in
            // rowid order.
            steps << (detail.contains(QLatin1String("CONSTANT ROW")) ? PlanStep::ConstantRow
                      : detail.contains(QLatin1String("USING"))      ? PlanStep::IndexScan
                                                                      : PlanStep::RowidOrderScan);
        } else if (detail.startsWith(QLatin1String("SEARCH"))) {
            // Both kinds of search say "USING", so the key's own words decide: "USING INTEGER
            // PRIMARY KEY" goes straight to the rowid, anything else through an index.
            steps << (detail.contains(QLatin1String("INTEGER PRIMARY KEY")) ? PlanStep::RowidSearch
                                                                            : PlanStep::IndexSearch);
        } else {
            steps << PlanStep::Other;
        }
    }
    return steps;
}

QStringList SqliteEngine::PrimaryKeyColumns(const QString& schema, const QString& table)
{
    // pk is a column's place in the key, counted from 1, and 0 outside it. Sorting by it gives the
    // key's order, not the table's: PRIMARY KEY (B, A) gives B, A. A table without a declared key
    // gives an empty list.
    const auto keys =
        Prepare(QStringLiteral("SELECT name FROM pragma_table_xinfo(?1, ?2) WHERE pk > 0 ORDER BY pk"), table);
    keys->Bind(1, table);
    keys->Bind(2, schema);
    QStringList names;
    while (keys->Step())
        names << keys->Column(0).toString();
    return names;
}

std::unique_ptr<EngineStatement> SqliteEngine::Prepare(const QString& sql, const QString& context)
{
    if (!m_handle)
        ThrowInvalidOperation(QStringLiteral("No database is open"), context);
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()), &statement, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        ThrowSqliteError(*this, rc, context);
    }
    // Text with nothing to run, such as blanks or a comment alone, prepares without an error but
    // gives no statement.
    if (!statement)
        throw DbError(DbError::Kind::InvalidOperation, context + QStringLiteral(": empty SQL statement"), context);
    // tail points into utf8 just past the first statement. Semicolons and blanks may follow it, so
    // "SELECT 1; ;" passes; "SELECT 1; SELECT 2" is refused, because SQLite would silently leave
    // the second one unrun.
    if (tail && !QByteArray(tail).replace(';', ' ').trimmed().isEmpty()) {
        sqlite3_finalize(statement);
        throw DbError(DbError::Kind::InvalidOperation,
                      context + QStringLiteral(": only one SQL statement can run at a time"), context);
    }
    return std::make_unique<SqliteStatement>(*this, statement, context);
}

QString SqliteEngine::TableExistsSql(const QString& schema) const
{
    return QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE")
        .arg(QuoteIdent(schema));
}

QString SqliteEngine::BeginSql(bool lockUpFront) const
{
    // IMMEDIATE takes the write lock at BEGIN, so a wait or a refusal comes before any work is
    // done. A plain BEGIN takes no lock until the first read or write, and a later write may then
    // fail halfway through.
    return lockUpFront ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

// Goes to sqlite3_exec directly and ignores its result, as Exec would throw; SQLite may already
// have rolled back by itself after an error.
void SqliteEngine::RollbackQuietly(const QString& savepoint)
{
    if (!m_handle)
        return;
    if (savepoint.isEmpty()) {
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    const QByteArray name = savepoint.toUtf8();
    // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to follow. The
    // name goes in unquoted and must be a plain identifier.
    sqlite3_exec(m_handle, ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr, nullptr);
}

// Counts from the opening of the connection, so a difference of two readings means something just
// when no reconnection lies between them.
qint64 SqliteEngine::TotalChanges() const
{
    return m_handle ? sqlite3_total_changes64(m_handle) : 0;
}

qint64 SqliteEngine::LastInsertId() const
{
    return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0;
}

void SqliteEngine::SetBusyTimeout(int milliseconds)
{
    // A negative wait counts as none: -5 becomes 0. The handler is given the field's address, so
    // the engine must stay where it is in memory while connected.
    m_busyTimeout = std::max(0, milliseconds);
    if (m_handle)
        sqlite3_busy_handler(m_handle, WaitForLock, &m_busyTimeout);
}

// --- statements ---

SqliteStatement::SqliteStatement(SqliteEngine& engine, sqlite3_stmt* statement, const QString& context)
    : m_engine(engine), m_stmt(statement), m_context(context)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// Indexes start at 1. A statement that has been stepped must be reset before it is bound again, or
// SQLite refuses the call and this throws.
void SqliteStatement::Bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy: the local array is gone before the
            // statement is stepped. The text below needs the same.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Whatever has no case above, dates included, is stored as the text QVariant makes of
            // it.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        ThrowSqliteError(m_engine, rc, m_context);
}

// Sets the parameters back to null, which Reset does not do.
void SqliteStatement::ClearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

// True while there is a row to read. After false, another call starts the statement again from the
// beginning, so a loop must stop at the first false.
bool SqliteStatement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    ThrowSqliteError(m_engine, rc, m_context);
}

// The count belongs to the connection's latest finished insert, update or delete, not to this
// statement, so read it before another one runs.
int SqliteStatement::Changes() const
{
    return m_engine.Handle() ? sqlite3_changes(m_engine.Handle()) : 0;
}

// The returned code repeats the failure of the last Step, which has already been thrown, so it is
// dropped. Bound values stay for the next run.
void SqliteStatement::Reset()
{
    sqlite3_reset(m_stmt);
}

int SqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::ColumnName(int column) const
{
    return Utf8(sqlite3_column_name(m_stmt, column));
}

QVariant SqliteColumnValue(sqlite3_stmt* statement, int column)
{
    // SQLite types each value, not the column, so one column may give a number in one row and text
    // in the next. Text and blobs are copied with their byte lengths, as SQLite's pointers last no
    // longer than the row, and a zero byte does not cut them short.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default:
        return {};
    }
}

QVariant SqliteStatement::Column(int column) const
{
    return SqliteColumnValue(m_stmt, column);
}

// SQLite converts what is not an integer: 3.7 gives 3, the text "12ab" gives 12 and a null gives
// 0, so ColumnIsNull is needed to tell a null from a zero.
qint64 SqliteStatement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool SqliteStatement::ColumnIsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString SqliteStatement::ColumnDeclaredType(int column) const
{
    return Utf8(sqlite3_column_decltype(m_stmt, column));
}

// Names the real table and column behind an alias or a view; for an expression such as count(*)
// all three parts are empty.
ColumnOrigin SqliteStatement::Origin(int column) const
{
    return {Utf8(sqlite3_column_database_name(m_stmt, column)), Utf8(sqlite3_column_table_name(m_stmt, column)),
            Utf8(sqlite3_column_origin_name(m_stmt, column))};
}

// Gives the text as it was prepared, with its parameter marks and not the values bound to them.
QString SqliteStatement::Sql() const
{
    return Utf8(sqlite3_sql(m_stmt));
}

} // namespace kyx::db
