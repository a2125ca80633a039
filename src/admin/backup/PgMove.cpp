#include "admin/backup/PgMove.h"

#include "admin/backup/PgTypeMap.h"
#include "platform/db/FieldType.h"
#include "platform/db/Schema.h"
#include "platform/db/SearchIndex.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/pg/PgSchema.h"
#include "platform/db/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

using namespace kyx::db;

namespace
{
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// A read-only connection to one embedded file, inside one read transaction so that every table and every
// check is read from the same state.
class SqliteReader
{
public:
    explicit SqliteReader(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Cannot open %1: %2").arg(file, error()));
        sqlite3_busy_timeout(m_db, 10000);
        Exec("BEGIN");
        Rows(QStringLiteral("SELECT count(*) FROM sqlite_schema"), [](sqlite3_stmt*) {}); // takes the read lock
    }
    ~SqliteReader()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(error());
    }
    sqlite3_stmt* Prepare(const QString& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            fail(error());
        return stmt;
    }
    void Rows(const QString& sql, const std::function<void(sqlite3_stmt*)>& row)
    {
        sqlite3_stmt* stmt = Prepare(sql);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            row(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(error());
    }

private:
    sqlite3* m_db = nullptr;
};

QString text(sqlite3_stmt* stmt, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)));
}

QVariant value(sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col));
    default:
        return text(stmt, col);
    }
}

// A table or column name on the server: in lower case, as the engine names every identifier there, so that
// the program finds the moved tables where it looks for them.
QString serverIdent(const QString& name)
{
    return QuoteIdent(name.toLower());
}

// A table's fields and indexes as the embedded engine's schema reader gives them: the server table is made from
// them by the statements the dictionary itself uses there, so that the first start finds it in line.
struct TableShape {
    FieldDefList fields;
    IndexDefList indexes;
};

// Read before the move's read transaction starts: opening the file through the engine may set its journal mode.
QList<QPair<QString, TableShape>> shapesOf(const QString& file, const QStringList& tables)
{
    Session session(std::make_unique<SqliteEngine>(QString()));
    const QString name = QStringLiteral("moved");
    session.OpenDatabase(name, QFileInfo(file).absolutePath());
    QList<QPair<QString, TableShape>> shapes;
    for (const QString& table : tables)
        shapes << qMakePair(table, TableShape{TableColumns(session, name, table), TableIndexes(session, name, table)});
    return shapes;
}

// A value in the column the server engine makes for its field (PgSchema.h): Booleans and money are the integers
// the embedded file holds (money in ten-thousandths); the rest as the one type map carries them.
bool appendServerValue(QByteArray& line, FieldType type, const QVariant& value)
{
    const StorageClass storage = StorageOf(type);
    if (value.isNull() || (storage != StorageClass::Boolean && storage != StorageClass::Money))
        return AppendPgCopyValue(line, type, value);
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return false;
    line += QByteArray::number(value.toLongLong());
    return true;
}

// The COPY line of the row the statement stands on: its row number, then its columns, tab apart. Returns empty, or
// what the table (named schema.table) holds that the server's column cannot carry.
QString moveRowLine(sqlite3_stmt* stmt, const FieldDefList& columns, const QString& where, QByteArray& line)
{
    line = QByteArray::number(sqlite3_column_int64(stmt, 0));
    for (int i = 0; i < columns.size(); ++i) {
        line += '\t';
        if (!appendServerValue(line, columns[i].DataType, value(stmt, i + 1)))
            return QStringLiteral("%1 holds \"%2\" in its column %3, which its type cannot carry")
                .arg(where, text(stmt, i + 1), columns[i].Name);
    }
    line += '\n';
    return {};
}

// The server draws the next rows' numbers after the highest copied.
void advanceMovedRowids(TPgLink& link, const QString& schema, const QString& table)
{
    link.Scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, 'rowid'), max(rowid)) FROM %2.%3")
                    .arg(QuoteLiteral(QuoteIdent(schema) + QLatin1Char('.') + serverIdent(table)), QuoteIdent(schema),
                         serverIdent(table)));
}

qint64 copyTable(SqliteReader& reader, TPgLink& link, const QString& schema, const QString& table,
                 const FieldDefList& columns)
{
    // The rows keep their row numbers: the order of a table without a key is theirs.
    QStringList names{QStringLiteral("rowid")};
    QStringList sqliteNames{QStringLiteral("rowid")};
    for (const FieldDef& c : columns) {
        names << serverIdent(c.Name);
        sqliteNames << QuoteIdent(c.Name);
    }
    // The rows stream from the embedded file straight into COPY, one line at a time.
    sqlite3_stmt* stmt = reader.Prepare(
        QStringLiteral("SELECT %1 FROM %2").arg(sqliteNames.join(QStringLiteral(", ")), QuoteIdent(table)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(stmt, sqlite3_finalize);
    qint64 rows = 0;
    QString badValue;
    const QString where = QStringLiteral("%1.%2").arg(schema, table);
    int rc = SQLITE_DONE;
    link.CopyIn(QStringLiteral("COPY %1.%2 (%3) FROM STDIN")
                    .arg(QuoteIdent(schema), serverIdent(table), names.join(QStringLiteral(", "))),
                [&](QByteArray& line) {
                    if ((rc = sqlite3_step(stmt)) != SQLITE_ROW)
                        return false;
                    badValue = moveRowLine(stmt, columns, where, line);
                    if (!badValue.isEmpty())
                        return false;
                    ++rows;
                    return true;
                });
    if (!badValue.isEmpty())
        fail(badValue);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("%1.%2 cannot be read: %3").arg(schema, table, reader.error()));
    if (rows > 0)
        advanceMovedRowids(link, schema, table);
    return rows;
}

// The count and the sums of the numeric columns, on both sides, as comparable text.
void checkTable(SqliteReader& reader, TPgLink& link, const QString& schema, const QString& table,
                const FieldDefList& columns, qint64 copied)
{
    const QString where = QStringLiteral("%1.%2").arg(schema, table);
    const qint64 serverRows =
        link.Scalar(QStringLiteral("SELECT count(*) FROM %1.%2").arg(QuoteIdent(schema), serverIdent(table)))
            .toLongLong();
    if (serverRows != copied)
        fail(QStringLiteral("%1: %2 rows on the server, %3 in the embedded file.").arg(where).arg(serverRows).arg(copied));
    for (const FieldDef& c : columns) {
        const TPgSumKind kind = PgSumKind(c.DataType);
        if (kind == TPgSumKind::None)
            continue;
        QVariant local;
        reader.Rows(QStringLiteral("SELECT sum(%1) FROM %2").arg(QuoteIdent(c.Name), QuoteIdent(table)),
                    [&](sqlite3_stmt* s) { local = value(s, 0); });
        const QString remote = link.Scalar(QStringLiteral("SELECT sum(%1)::text FROM %2.%3")
                                               .arg(serverIdent(c.Name), QuoteIdent(schema), serverIdent(table)));
        bool same = false;
        QString localText;
        if (local.isNull()) {
            same = remote.isNull();
        } else if (kind == TPgSumKind::Real) {
            const double a = local.toDouble();
            const double b = remote.toDouble();
            same = std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
            localText = QString::number(a, 'g', 17);
        } else {
            localText = QString::number(local.toLongLong()); // money too: ten-thousandths on both sides
            same = remote == localText;
        }
        if (!same)
            fail(QStringLiteral("%1: the sum of %2 is %3 on the server, %4 in the embedded file.")
                     .arg(where, c.Name, remote, localText));
    }
}

QStringList tablesOf(const QString& file)
{
    SqliteReader reader(file);
    QStringList tables;
    reader.Rows(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                               "ESCAPE '\\' ORDER BY name"),
                [&](sqlite3_stmt* s) {
                    // A contains-index belongs to the embedded files; the server searches its tables its own way.
                    if (!kyx::db::IsSearchIndexTable(text(s, 0)))
                        tables << text(s, 0);
                });
    return tables;
}

// The contains-indexes need the server's pg_trgm in the schema public, added here where the role may (inside the
// move's transaction, behind a savepoint, so that a refusal leaves the move going). Without it the tables come
// without those indexes and the name searches take their plain road, as the data dictionary leaves them.
bool trigramsReady(TPgLink& link, const std::function<void(const QString&)>& progress)
{
    const QString where = link.Scalar(QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON "
                                                     "n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'"));
    QString why;
    if (!where.isNull()) {
        if (where == QLatin1String("public"))
            return true;
        why = QStringLiteral("it is installed in the schema %1, the program needs it in public").arg(where);
    } else {
        link.Exec(QStringLiteral("SAVEPOINT kyx_trigrams"));
        try {
            link.Exec(QStringLiteral("CREATE EXTENSION pg_trgm SCHEMA public"));
            link.Exec(QStringLiteral("RELEASE SAVEPOINT kyx_trigrams"));
            return true;
        } catch (const std::exception& e) {
            link.Exec(QStringLiteral("ROLLBACK TO SAVEPOINT kyx_trigrams"));
            why = QString::fromUtf8(e.what());
        }
    }
    if (progress)
        progress(QStringLiteral("The server makes no contains-indexes (%1): the searches of names read every row.")
                     .arg(why));
    return false;
}

IndexDefList withoutContainsIndexes(const IndexDefList& indexes)
{
    IndexDefList kept;
    for (const IndexDef& index : indexes) {
        if (!(index.Options & ixContains))
            kept << index;
    }
    return kept;
}

void moveFile(const TPgMoveSource& source, TPgLink& link, QList<TPgMovedTable>& moved, std::optional<bool>& trigrams,
              const std::function<void(const QString&)>& progress)
{
    const QList<QPair<QString, TableShape>> shapes = shapesOf(source.File, tablesOf(source.File));
    SqliteReader reader(source.File);
    link.Exec(QStringLiteral("CREATE SCHEMA %1").arg(QuoteIdent(source.Schema)));
    for (const auto& [table, shape] : shapes) {
        IndexDefList indexes = withoutContainsIndexes(shape.indexes);
        if (indexes.size() != shape.indexes.size()) {
            if (!trigrams)
                trigrams = trigramsReady(link, progress);
            if (*trigrams)
                indexes = shape.indexes;
        }
        // The key's draw comes after the rows: a row trigger would make the server copy them one at a time.
        for (const QString& sql : PgCreateTableStatements(source.Schema, table, shape.fields, indexes, false))
            link.Exec(sql);
        const qint64 rows = copyTable(reader, link, source.Schema, table, shape.fields);
        checkTable(reader, link, source.Schema, table, shape.fields, rows);
        // The server plans a clerk's first page (a filter, a sort) by the table's statistics: without them, until
        // its background analysis comes round, it may read every row of a moved table for a page of 40.
        link.Exec(QStringLiteral("ANALYZE %1.%2").arg(QuoteIdent(source.Schema), QuoteIdent(table)));
        for (const QString& sql : PgKeyDrawStatements(source.Schema, table, shape.fields, indexes))
            link.Exec(sql);
        moved << TPgMovedTable{source.Schema, table, rows};
        if (progress)
            progress(QStringLiteral("%1.%2: %3 rows").arg(source.Schema, table).arg(rows));
    }
}
} // namespace

QList<TPgMoveSource> PgMoveSources(const QString& dataRoot)
{
    QList<TPgMoveSource> sources;
    const QDir data(QDir(dataRoot).filePath(QStringLiteral("DATA")));
    const QString shared = data.filePath(Session::DatabaseFileName);
    if (QFileInfo(shared).isFile())
        sources << TPgMoveSource{shared, QStringLiteral("data")};
    // The base templates a new company and a new installation are made from.
    for (const char* base : {"DATA", "COMPANY"}) {
        const QString file = data.filePath(QStringLiteral("BASE/%1/").arg(QLatin1String(base)) + Session::DatabaseFileName);
        if (QFileInfo(file).isFile())
            sources << TPgMoveSource{file, QStringLiteral("base_") + QString::fromLatin1(base).toLower()};
    }
    static const QRegularExpression company(QStringLiteral("^Company ([1-9][0-9]{0,8})$"));
    QList<QPair<int, QString>> companies;
    for (const QString& folder : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = company.match(folder);
        const QString file = data.filePath(folder + QLatin1Char('/') + Session::DatabaseFileName);
        if (match.hasMatch() && QFileInfo(file).isFile())
            companies << qMakePair(match.captured(1).toInt(), file);
    }
    std::sort(companies.begin(), companies.end());
    for (const auto& [id, file] : std::as_const(companies))
        sources << TPgMoveSource{file, QStringLiteral("company_%1").arg(id)};
    return sources;
}

QList<TPgMovedTable> MoveDataRootToServer(const QString& dataRoot, TPgLink& link,
                                          const std::function<void(const QString& line)>& progress)
{
    const QList<TPgMoveSource> sources = PgMoveSources(dataRoot);
    if (sources.isEmpty())
        fail(QStringLiteral("%1 holds no embedded database (DATA/%2) to move.").arg(dataRoot, Session::DatabaseFileName));
    const QString occupied = link.Scalar(
        QStringLiteral("SELECT string_agg(DISTINCT n.nspname, ', ') FROM pg_class c JOIN pg_namespace n ON "
                       "n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm', 'S') AND n.nspname NOT IN "
                       "('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%'"));
    if (!occupied.isNull())
        fail(QStringLiteral("The server database is not empty (it has tables in %1): the move needs an empty database.")
                 .arg(occupied));
    QList<TPgMovedTable> moved;
    std::optional<bool> trigrams; // asked of the server at the first contains-index
    link.Exec(QStringLiteral("BEGIN"));
    try {
        for (const TPgMoveSource& source : sources)
            moveFile(source, link, moved, trigrams, progress);
        link.Exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            link.Exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    return moved;
}
