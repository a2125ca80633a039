/*
 * Copies rows out of a damaged SQLite table over a separate read-only connection and, as a second
 * step, cuts that table out of its file. SalvageRows writes through the session's handle while
 * CopySalvageableRows alternates between one long ordered read and, when that read fails,
 * nextReadable, which uses seek to find where reading can resume. indexCount then gives the total
 * from which the lost rows are worked out. RemoveDamagedTable changes the file for good, so the
 * rows must have been copied before it runs. Failures leave as DbError, but a failed seek is an
 * ordinary answer that steers the walk.
 */
#include "admin/repair/TableSalvage.h"

#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"

#include <QFile>
#include <limits>
#include <sqlite3.h>

using namespace kyx::db;

namespace
{

// The ends of the rowid range. The walk starts at kFirst so that negative rowids are read too, and
// kLast doubles as the answer that nothing further can be read.
constexpr qint64 kFirst = std::numeric_limits<qint64>::min();
constexpr qint64 kLast = std::numeric_limits<qint64>::max();

// Owns one prepared statement, so that it is finalized however the scope is left. Copying is
// barred because two owners would finalize the same handle twice.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const QString& sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            throw DbError(DbError::Kind::General, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

void exec(sqlite3* db, const QString& sql)
{
    // SQLite allocates the error text, so it is copied into a QString before it is freed, and
    // freed before the throw.
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error != nullptr ? error : "unknown error");
        sqlite3_free(error);
        throw DbError(DbError::Kind::General, why);
    }
}

// 1: the seek found a row at or after `from` (its rowid in `found`); 0: none; -1: the seek failed.
int seek(sqlite3* db, const QString& source, qint64 from, qint64& found)
{
    // Works without Stmt because a failure here is an expected answer and must not throw. `found`
    // is written only when there is a row.
    sqlite3_stmt* s = nullptr;
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1").arg(source);
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_int64(s, 1, from);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        found = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
}

qint64 plus(qint64 a, qint64 b)
{
    // Stops at kLast instead of overflowing. b must not be negative, or kLast - b would itself
    // overflow.
    return a > kLast - b ? kLast : a + b;
}

// The first rowid from which a seek works again after `bad` (which failed); kLast when none does. The probes go
// twice as far each time from the last one that failed, then the first working rowid is narrowed down.
qint64 nextReadable(sqlite3* db, const QString& source, qint64 bad)
{
    qint64 lastBad = bad, ok = kLast, found = 0;
    // Example: 100 failed and reading works again from 110. The probes 101, 103 and 107 fail and
    // 115 works, which leaves lastBad = 107 and ok = 115; the halving below then tries 111
    // (works), 109 (fails) and 110 (works) and returns 110. A seek that finds no row also counts
    // as working, so a gap at the end of the table ends just as well.
    for (qint64 step = 1; lastBad < kLast; step = step > kLast / 2 ? kLast : step * 2) {
        const qint64 probe = plus(lastBad, step);
        if (seek(db, source, probe, found) >= 0) {
            ok = probe;
            break;
        }
        lastBad = probe;
    }
    if (ok == kLast)
        return kLast;
    // The distance may exceed what a signed number holds when the probes began below zero.
    while (quint64(ok) - quint64(lastBad) > 1) {
        // lastBad has failed and ok has worked at every turn, and mid lies strictly between them,
        // so the loop ends with ok exactly one above lastBad.
        const qint64 mid = qint64(quint64(lastBad) + (quint64(ok) - quint64(lastBad)) / 2);
        (seek(db, source, mid, found) >= 0 ? ok : lastBad) = mid;
    }
    return ok;
}

QString rowidText(qint64 rowid)
{
    return rowid == kFirst ? QStringLiteral("the first") : rowid == kLast ? QStringLiteral("the last")
                                                                          : QString::number(rowid);
}

QStringList columnNames(sqlite3* db, const QString& schema, const QString& table)
{
    // The names come back already quoted, ready to be joined into a CREATE TABLE. A table that the
    // schema does not know gives an empty list rather than an error, which SalvageRows checks for.
    Stmt info(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(QuoteIdent(schema), QuoteIdent(table)));
    QStringList names;
    while (sqlite3_step(info.s) == SQLITE_ROW)
        names << QuoteIdent(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.s, 1))));
    return names;
}

// The rows an index of the table still counts; -1 when no index can.
int indexCount(sqlite3* db, const QString& schema, const QString& table)
{
    Stmt names(db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' AND tbl_name = ?1")
                       .arg(QuoteIdent(schema)));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(names.s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(names.s) == SQLITE_ROW) {
        const QString index = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names.s, 0)));
        QString column;
        {
            Stmt info(db, QStringLiteral("PRAGMA %1.index_info(%2)").arg(QuoteIdent(schema), QuoteIdent(index)));
            // index_info gives a null name for an index entry that is an expression or the rowid;
            // such an index is passed over, as the count below needs a column to test.
            if (sqlite3_step(info.s) == SQLITE_ROW && sqlite3_column_text(info.s, 2) != nullptr)
                column = QuoteIdent(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.s, 2))));
        }
        if (column.isEmpty())
            continue;
        // A test on the index's own column keeps the count inside the index, away from the table's pages.
        sqlite3_stmt* count = nullptr;
        const QString sql = QStringLiteral("SELECT count(*) FROM %1.%2 INDEXED BY %3 WHERE %4 IS NULL OR %4 IS NOT NULL")
                                .arg(QuoteIdent(schema), QuoteIdent(table), QuoteIdent(index), column);
        // Stays -1 when the index cannot serve the query or is itself damaged, and the next index
        // is then tried.
        int rows = -1;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        if (rows >= 0)
            return rows;
    }
    return -1;
}

} // namespace

namespace
{
// A connection of its own reads the damaged file: the errors of its pages never touch the session's work.
struct Reader {
    sqlite3* db = nullptr;
    explicit Reader(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw DbError(DbError::Kind::General, QStringLiteral("%1 cannot be opened").arg(file));
    }
    ~Reader() { sqlite3_close(db); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

// Reads the rows in rowid order, each into the insert; where a page cannot be read, it goes on past the gap
// from the next rowid that can be, and notes the gap.
void CopySalvageableRows(sqlite3* db, sqlite3* reader, const QString& source, const QString& table, Stmt& insert,
                         int columnCount, TSalvageResult& result)
{
    for (qint64 next = kFirst;;) {
        // Each round prepares a new statement starting at `next`. The rowid is selected as column
        // 0, so the table's own columns start at 1 and line up with the insert's parameters, which
        // also count from 1.
        Stmt read(reader, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ?1 ORDER BY rowid").arg(source));
        sqlite3_bind_int64(read.s, 1, next);
        // Starts at `next` so that a read failing before its first row still has a place to search
        // from; after each row it moves to the rowid behind that row.
        qint64 bad = next;
        int rc;
        while ((rc = sqlite3_step(read.s)) == SQLITE_ROW) {
            bad = plus(sqlite3_column_int64(read.s, 0), 1);
            for (int c = 0; c < columnCount; ++c)
                sqlite3_bind_value(insert.s, c + 1, sqlite3_column_value(read.s, c + 1));
            if (sqlite3_step(insert.s) != SQLITE_DONE)
                throw DbError(DbError::Kind::General, QString::fromUtf8(sqlite3_errmsg(db)), table);
            sqlite3_reset(insert.s);
            ++result.Read;
        }
        if (rc == SQLITE_DONE)
            break;
        // The result lies above `bad`, so each round moves forward even when a seek to a rowid
        // works but reading its whole row fails. If rowid 500 was the last one read and 640 is the
        // next readable, the gap is noted as "rowid 501 to 639".
        next = nextReadable(reader, source, bad);
        result.Gaps << QStringLiteral("rowid %1 to %2").arg(rowidText(bad), rowidText(next == kLast ? kLast : next - 1));
        if (next == kLast)
            break;
    }
}
} // namespace

TSalvageResult SalvageRows(Session& session, const QString& sourceFile, const QString& table, const QString& repairSchema)
{
    sqlite3* db = session.Handle();
    // Open only until this function returns, so it no longer holds the file when
    // RemoveDamagedTable is called afterwards.
    const Reader damaged(sourceFile);
    sqlite3* reader = damaged.db;
    const QString schema = QStringLiteral("main");
    const QString source = QuoteIdent(schema) + QLatin1Char('.') + QuoteIdent(table);
    const QString target = QuoteIdent(repairSchema) + QLatin1Char('.') + QuoteIdent(QStringLiteral("SALVAGED_") + table);
    const QStringList columns = columnNames(reader, schema, table);
    if (columns.isEmpty())
        throw DbError(DbError::Kind::General, QStringLiteral("The layout of %1 cannot be read").arg(table), table);
    exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(target));
    // The columns are declared by name alone. Without a type or constraint SQLite stores each
    // value as it was read, and no key can refuse a salvaged row.
    exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(target, columns.join(QStringLiteral(", "))));
    QStringList places;
    for (int i = 1; i <= columns.size(); ++i)
        places << QStringLiteral("?%1").arg(i);
    Stmt insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(target, places.join(QStringLiteral(", "))));
    TSalvageResult result;
    // One transaction holds all the inserts. BEGIN fails inside an open transaction, so the
    // session must not have one when this is called.
    exec(db, QStringLiteral("BEGIN"));
    try {
        CopySalvageableRows(db, reader, source, table, insert, int(columns.size()), result);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // Called directly instead of through exec, which could throw and replace the error that is
        // being passed on.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Without a gap nothing was lost. Otherwise an index count of 1000 with 940 rows read gives 60
    // lost; a count below the rows read gives 0, and with no usable index Lost keeps its -1.
    if (result.Gaps.isEmpty())
        result.Lost = 0;
    else if (const int counted = indexCount(reader, schema, table); counted >= 0)
        result.Lost = std::max(0, counted - result.Read);
    return result;
}

void RemoveDamagedTable(Session& session, const QString& name, const QString& table)
{
    const QString file = session.FilePath(name);
    // Names and folders are noted before anything is closed, because the reopening at the end
    // works from this list alone.
    QList<QPair<QString, QString>> open;
    for (const QString& db : session.DatabaseNames())
        open << qMakePair(db, session.Folder(db));
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        if (session.IsOpen(open[i].first))
            session.CloseDatabase(open[i].first);
    }
    // An error is held here instead of being thrown at once, so that the session gets its
    // databases back first.
    QString failure;
    sqlite3* raw = nullptr;
    try {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw DbError(DbError::Kind::General, QStringLiteral("%1 cannot be opened").arg(file), table);
        // Only the schema entries go; the damaged pages are left unreferenced and dropped by the compaction.
        exec(raw, QStringLiteral("PRAGMA writable_schema = ON"));
        {
            // tbl_name matches the table's own entry and those of its indexes and triggers; NOCASE
            // because SQLite ignores case in table names. The inner block finalizes the statement,
            // since sqlite3_close refuses a connection that still has one.
            Stmt remove(raw, QStringLiteral("DELETE FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE"));
            const QByteArray bytes = table.toUtf8();
            sqlite3_bind_text(remove.s, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(remove.s) != SQLITE_DONE)
                throw DbError(DbError::Kind::General, QString::fromUtf8(sqlite3_errmsg(raw)), table);
        }
        exec(raw, QStringLiteral("PRAGMA writable_schema = OFF"));
        // The connection is closed and opened again so that SQLite reads the schema afresh from
        // the file. VACUUM rebuilds the file from the schema, so it never visits a table that is
        // no longer listed.
        sqlite3_close(raw);
        raw = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw DbError(DbError::Kind::General, QStringLiteral("%1 cannot be opened").arg(file), table);
        exec(raw, QStringLiteral("VACUUM"));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    sqlite3_close(raw);
    // Runs after success and failure alike, in the order the databases were listed.
    for (const auto& [db, folder] : open)
        session.OpenDatabase(db, folder);
    if (!failure.isEmpty())
        throw DbError(DbError::Kind::General, failure, table);
}
