/*
 * Builds, finds, drops and queries indexes that answer whether a column contains a given text. On
 * the embedded SQLite files such an index is an FTS5 trigram table kept in step by three triggers;
 * on the PostgreSQL server it is a GIN index of pg_trgm. The functions that return statements only
 * build SQL, and the caller runs it in the order given. A search first calls SearchIndexFor, and a
 * result that is not empty goes to SearchIndexCondition, which turns it into a condition on the
 * row's key. No list of indexes is kept in memory: each lookup reads the database's own catalogue.
 */
#include "platform/db/SearchIndex.h"

#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/pg/PgSchema.h"

#include <QDebug>

namespace kyx::db
{
namespace
{

// Joins table, index and trigger suffix: index Name of table Regt is "Regt$Name", and its insert
// trigger "Regt$Name$ai". The lookups below take these names apart again, so existing databases
// depend on the mark and the suffixes staying as they are.
const QChar kMark = QLatin1Char('$');
// The triggers that keep an index in step, by the suffix of their names.
const QString kInserted = QStringLiteral("$ai");
const QString kDeleted = QStringLiteral("$ad");
const QString kUpdated = QStringLiteral("$au");
// A trigram is three characters: a shorter text has none to look up.
constexpr qsizetype kShortestText = 3;
// What SearchIndexFor gives on the server: the start of the statement that finds the rows, whose condition on the
// column SearchIndexCondition completes. The embedded files' index is a quoted table name.
const QString kServerRows = QStringLiteral("SELECT rowid FROM ");

QString IndexTable(const QString& table, const QString& indexName)
{
    return table + kMark + indexName;
}

// Quotes schema and name separately, so the dot between them stays a separator and a "$" in the
// name needs no care.
QString QualifiedSearchIndex(const QString& schema, const QString& name)
{
    return QuoteIdent(schema) + QLatin1Char('.') + QuoteIdent(name);
}

// Gives the single column a contains-index covers and throws DbError for none, for several, and
// for an expression, primary or unique index. Both the SQLite and the server statements go through
// it, so the two engines refuse the same definitions.
QString OnlyColumn(const QString& table, const IndexDef& index)
{
    const QStringList fields = index.FieldList();
    if (fields.size() != 1 || (index.Options & (ixExpression | ixPrimary | ixUnique)))
        throw DbError(DbError::Kind::InvalidOperation,
                      QStringLiteral("%1: the contains-index %2 must name one column").arg(table, index.Name), table);
    return fields.first();
}

// FTS5's own "delete" command takes the row as it was indexed; an update is a delete and an insert.
QStringList TriggerStatements(const QString& schema, const QString& table, const QString& fts, const QString& column)
{
    // Left without a schema because SQLite does not allow qualified table names in the statements
    // of a trigger body; they resolve in the trigger's own database.
    const QString target = QuoteIdent(fts);
    const QString col = QuoteIdent(column);
    const QString add = QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (new.rowid, new.%2);").arg(target, col);
    // The index keeps no copy of the text, so the delete must hand over the old value exactly as
    // it was indexed; another value would leave wrong entries behind. The column named like the
    // table itself is how FTS5 receives a command.
    const QString remove =
        QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES ('delete', old.rowid, old.%2);").arg(target, col);
    const QString on = QuoteIdent(table);
    // The update trigger fires only when the rowid or the indexed column changed, so edits to
    // other columns cost no index work. IS NOT also sees a change from or to null, where "<>"
    // would give null and skip it. The removal runs before the insertion because both may concern
    // the same rowid.
    return {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
                .arg(QualifiedSearchIndex(schema, fts + kInserted), on, add),
            QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
                .arg(QualifiedSearchIndex(schema, fts + kDeleted), on, remove),
            QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN old.rowid IS NOT new.rowid OR old.%3 IS NOT "
                           "new.%3 BEGIN %4 %5 END")
                .arg(QualifiedSearchIndex(schema, fts + kUpdated), on, col, remove, add)};
}

// The index tables of the table in schema, with the column each indexes.
QList<std::pair<QString, QString>> IndexTables(Session& session, const QString& schema, const QString& table)
{
    QList<std::pair<QString, QString>> found;
    if (session.GetEngine().EngineKind() != Engine::Kind::Sqlite)
        return found; // the server keeps no index tables of this kind
    // The prefix with its mark keeps "Regt$" from matching a table Regt2. FTS5 also makes ordinary
    // tables of its own, such as "Regt$Name_data", which share the prefix; the test on the
    // creating SQL leaves them out.
    Statement list(session, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND substr(name, "
                                           "1, length(?1)) = ?1 COLLATE NOCASE AND sql LIKE 'CREATE VIRTUAL TABLE%'")
                                .arg(QuoteIdent(schema)));
    list.Bind(1, table + kMark);
    QStringList names;
    while (list.Step())
        names << list.Column(0).toString();
    for (const QString& name : std::as_const(names)) {
        Statement column(session, QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid"));
        column.Bind(1, name);
        column.Bind(2, schema);
        // The first column is enough, since an index is always created over exactly one.
        if (column.Step())
            found << std::pair{name, column.Column(0).toString()};
    }
    return found;
}

// True only when all three triggers are there. With one missing, some writes to the table would
// not reach the index, and a search through it could miss rows or return stale ones.
bool HasTriggers(Session& session, const QString& schema, const QString& table, const QString& fts)
{
    Statement count(session, QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'trigger' AND "
                                            "tbl_name = ?1 COLLATE NOCASE AND name IN (?2, ?3, ?4)")
                                 .arg(QuoteIdent(schema)));
    count.Bind(1, table);
    count.Bind(2, fts + kInserted);
    count.Bind(3, fts + kDeleted);
    count.Bind(4, fts + kUpdated);
    return count.Step() && count.ColumnInt64(0) == 3;
}

} // namespace

bool IsSearchIndexTable(const QString& name)
{
    // No table of the dictionary has the mark in its name; the index and FTS5's own tables all do.
    return name.contains(kMark);
}

// Gives the full sequence that makes the index anew: drop what is there, create the table, add the
// triggers, fill it. The drops come first so that the sequence can be repeated over an existing
// index, whose names would otherwise be taken.
QStringList SearchIndexStatements(const QString& schema, const QString& table, const IndexDef& index)
{
    const QString column = OnlyColumn(table, index);
    const QString fts = IndexTable(table, index.Name);
    QStringList statements = DropSearchIndexStatements(schema, table, index.Name);
    // With content= the index reads the text from the indexed table instead of storing it, tied by
    // rowid. The tokenizer keeps case, so a search distinguishes capitals as LIKE does on the
    // server.
    statements << QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content=%3, content_rowid='rowid', "
                                 "tokenize='trigram case_sensitive 1', columnsize=0)")
                      .arg(QualifiedSearchIndex(schema, fts), QuoteIdent(column), QuoteLiteral(table));
    statements << TriggerStatements(schema, table, fts, column);
    // Indexes the rows the table already holds; the triggers see only later changes.
    statements << QStringLiteral("INSERT INTO %1(%2) VALUES ('rebuild')")
                      .arg(QualifiedSearchIndex(schema, fts), QuoteIdent(fts));
    return statements;
}

QStringList DropSearchIndexStatements(const QString& schema, const QString& table, const QString& indexName)
{
    const QString fts = IndexTable(table, indexName);
    QStringList statements;
    // The triggers go before the table they write to; one left behind would make writes to the
    // indexed table fail.
    for (const QString& suffix : {kInserted, kDeleted, kUpdated})
        statements << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QualifiedSearchIndex(schema, fts + suffix));
    statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(QualifiedSearchIndex(schema, fts));
    return statements;
}

IndexDefList SearchIndexes(Session& session, const QString& schema, const QString& table)
{
    IndexDefList indexes;
    if (OnServer(session)) {
        for (const IndexDef& index : PgTableIndexes(session, schema, table)) {
            if (index.Options & ixContains)
                indexes << index;
        }
        return indexes;
    }
    // An index without its full set of triggers is not reported, so SearchIndexFor does not use
    // it. The index name is what follows table and mark: "Regt$Name" from position 5 gives "Name".
    for (const auto& [fts, column] : IndexTables(session, schema, table)) {
        if (HasTriggers(session, schema, table, fts))
            indexes << IndexDef{fts.mid(table.size() + 1), column, ixContains};
    }
    return indexes;
}

void DropSearchIndexes(Session& session, const QString& schema, const QString& table)
{
    if (OnServer(session)) {
        // The name is lowered as a whole because PgSearchIndexStatement creates it that way;
        // quoted names on the server are compared with their case.
        for (const IndexDef& index : SearchIndexes(session, schema, table))
            Statement(session,
                      QStringLiteral("DROP INDEX IF EXISTS %1")
                          .arg(QualifiedSearchIndex(schema.toLower(), (table + kMark + index.Name).toLower())),
                      table)
                .Exec();
        return;
    }
    // Goes over the index tables themselves, not SearchIndexes, so one that lacks triggers is
    // dropped too.
    for (const auto& [fts, column] : IndexTables(session, schema, table)) {
        for (const QString& sql : DropSearchIndexStatements(schema, table, fts.mid(table.size() + 1)))
            Statement(session, sql, table).Exec();
    }
}

// Returns an empty string when no index can serve the search, and the caller then has to search
// without one. The text is used only for its length, so it must be the same text that is later
// bound to the condition.
QString SearchIndexFor(Session& session, const QString& schema, const QString& table, const QString& column,
                       const QString& text)
{
    // Counts code points, not UTF-16 units: two emoji are four QChars but only two characters, too
    // few for a trigram.
    if (text.toUcs4().size() < kShortestText)
        return {};
    for (const IndexDef& index : SearchIndexes(session, schema, table)) {
        if (index.Fields.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        if (OnServer(session))
            return kServerRows + QualifiedSearchIndex(schema.toLower(), table.toLower()) + QStringLiteral(" WHERE ") +
                   QuoteIdent(column.toLower());
        return QualifiedSearchIndex(schema, table + kMark + index.Name);
    }
    return {};
}

// All three arguments are put in as SQL text, so key must already be quoted and param be a
// placeholder or expression. How index begins tells the two engines apart. On the server the
// backslash is escaped first, or those added for "%" and "_" would be doubled: the text 5%a
// becomes the pattern %5\%a%.
QString SearchIndexCondition(const QString& index, const QString& key, const QString& param)
{
    // The server's trigram index answers LIKE: the text as a pattern of its own characters, LIKE's "%", "_" and
    // escape character escaped.
    if (index.startsWith(kServerRows))
        return QStringLiteral("%1 IN (%2 LIKE '%' || replace(replace(replace(%3, '\\', '\\\\'), '%', '\\%'), '_', "
                              "'\\_') || '%')")
            .arg(key, index, param);
    // The text as one phrase of FTS5's query syntax: in double quotes, its own double quotes doubled; nothing else
    // in it has a meaning there.
    return QStringLiteral("%1 IN (SELECT rowid FROM %2('\"' || replace(%3, '\"', '\"\"') || '\"'))")
        .arg(key, index, param);
}

QString PgSearchIndexStatement(const QString& schema, const QString& table, const IndexDef& index)
{
    const QString column = OnlyColumn(table, index);
    // The index name carries no schema, since PostgreSQL puts an index in the schema of its table.
    // The operator class is named in public, which is why TrigramsMissing accepts the extension
    // only there.
    return QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3 public.gin_trgm_ops)")
        .arg(QuoteIdent((table + kMark + index.Name).toLower()),
             QualifiedSearchIndex(schema.toLower(), table.toLower()), QuoteIdent(column.toLower()));
}

namespace
{

// Empty when the server has pg_trgm in the schema "public" (added now where the role may), else why it has not.
QString TrigramsMissing(Session& session)
{
    Statement installed(session, QStringLiteral("SELECT n.nspname FROM pg_catalog.pg_extension e JOIN "
                                                "pg_catalog.pg_namespace n ON n.oid = e.extnamespace WHERE "
                                                "e.extname = 'pg_trgm'"));
    if (installed.Step()) {
        const QString where = installed.Column(0).toString();
        return where == QLatin1String("public")
                   ? QString()
                   : QStringLiteral("it is installed in the schema %1, the program needs it in public").arg(where);
    }
    // pg_trgm is a trusted extension: the database's owner (a role that may create in it) adds it, as a superuser.
    Statement allowed(session,
                      QStringLiteral("SELECT (SELECT count(*) FROM pg_catalog.pg_available_extensions WHERE name = "
                                     "'pg_trgm'), (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = "
                                     "current_user) OR (has_database_privilege(current_database(), 'CREATE') AND "
                                     "has_schema_privilege('public', 'CREATE') AND coalesce((SELECT bool_or(trusted) "
                                     "FROM pg_catalog.pg_available_extension_versions WHERE name = 'pg_trgm'), "
                                     "false))"));
    if (!allowed.Step() || allowed.ColumnInt64(0) == 0)
        return QStringLiteral("the server's extension pg_trgm is not installed (Debian: the postgresql package)");
    // True for a superuser, or for a role that may create in both the database and public while
    // the extension is marked trusted; coalesce turns a missing mark into false.
    if (!allowed.Column(1).toBool())
        return QStringLiteral("this role may not add the extension pg_trgm: the database's owner adds it with "
                              "\"CREATE EXTENSION pg_trgm SCHEMA public\"");
    Statement(session, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public")).Exec();
    return {};
}

} // namespace

// Gives the definitions that can be made on this server, in their order. Without a contains-index
// in the list the server is not asked at all; with one, the call may add the extension as a side
// effect. When trigrams are unavailable only the contains-indexes are left out, with a warning, so
// the table still gets its other indexes.
IndexDefList PgIndexesToMake(Session& session, const IndexDefList& indexes)
{
    IndexDefList kept;
    for (const IndexDef& index : indexes) {
        if (!(index.Options & ixContains))
            kept << index;
    }
    if (kept.size() == indexes.size())
        return indexes;
    const QString missing = TrigramsMissing(session);
    if (missing.isEmpty())
        return indexes;
    qWarning().noquote() << QStringLiteral("The database server makes no contains-indexes, %1: the searches of "
                                           "names read every row.")
                                .arg(missing);
    return kept;
}

} // namespace kyx::db
