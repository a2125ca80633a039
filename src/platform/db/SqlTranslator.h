#pragma once
// Turns the SQL the system writes (local SQL of the original engine, over Paradox-style table names) into
// SQLite statements:
//   - the path macros ":TBLS:", ":DATA:" and ":COMPANY:" (any case) before a table name become the schema of
//     that database: ":COMPANY:regt.db" and "\":COMPANY:regt.db\"" both become "company"."regt";
//   - a ".db" extension on a table name, quoted or not, is dropped: "Regt.db", Inquiry.DB -> "Regt", "Inquiry";
//   - a quoted table name that carries a folder path is mapped to the database open on that folder;
//   - a bare table name after FROM, JOIN, INTO, UPDATE or TABLE (and in a FROM list) is qualified with the schema
//     the context names for it, so that a statement runs against its own database's file;
//   - named parameters (":Name", ":\"Name\"", "?") become numbered placeholders; a name used twice is one
//     parameter. Names compare case-insensitively.
// Text in single quotes and comments is never changed.
//
// The PostgreSQL dialect (the server engine) further:
//   - folds every identifier to lower case, quoted ones too (the server's tables and columns are made in lower
//     case, so names compare without regard to case as they do on SQLite); [x] and `x` become "x";
//   - numbers placeholders $1, $2, ...;
//   - writes LIKE as ILIKE (SQLite's LIKE ignores case), IFNULL as COALESCE, INSTR as strpos, "==" as "=",
//     COLLATE NOCASE as the server's case-insensitive collation (kPgNoCaseCollation) and COLLATE BINARY as "C";
//   - names the columns of an INSERT that has no column list (a server table's row-id column comes first);
//   - writes "x [NOT] GLOB 'pattern'" with the server's case-sensitive operators: LIKE's "~~" ("!~~") with "*"
//     and "?" as "%" and "_" (LIKE's own "%", "_" and backslash escaped), or, for a pattern with a class "[...]",
//     a regular expression "~" ("!~") anchored at both ends;
//   - refuses, with the statement's text, what it cannot carry (SQLite's PRAGMA, ATTACH, INSERT OR ..., its own
//     tables and functions, blob literals, a GLOB whose pattern is not one text literal): such a statement is
//     never run half translated.
#include <QString>
#include <QStringList>
#include <functional>

namespace kyx::db
{

enum class SqlDialect { Sqlite, Postgres };

// The case-insensitive collation the server engine creates in its database.
inline const QString kPgNoCaseCollation = QStringLiteral("kyx_nocase");

struct SqlContext {
    // Schema of a macro name ("TBLS", "DATA", "COMPANY"); empty for a macro without a database.
    std::function<QString(const QString& macro)> SchemaForMacro;
    // Schema of the database open on a folder; empty when there is none.
    std::function<QString(const QString& folder)> SchemaForFolder;
    // Schema to qualify a bare table name with; empty leaves the name as written.
    std::function<QString(const QString& table)> QualifierFor;
    // The PostgreSQL dialect: the columns an INSERT without a column list fills, in order (the table's own, not
    // the server's row-id column); empty leaves the statement as written. `schema` is empty for a bare name.
    std::function<QStringList(const QString& schema, const QString& table)> InsertColumns;
    SqlDialect Dialect = SqlDialect::Sqlite;
};

struct TranslatedSql {
    QString Sql;            // with placeholders ?1, ?2, ... ($1, $2, ... in the PostgreSQL dialect)
    QStringList ParamNames; // ParamNames[n - 1] is the name of placeholder ?n ("" for a bare "?")
};

// On the database server: a CREATE TABLE whose column declarations the server does not have (the embedded files'
// own, such as "MEMO TEXT(240)" or "CURRENCY") as the reason it cannot run, the column named; empty when the
// statement is not such DDL. Tables on the server are made by the schema calls (Schema.h), which write its types.
QString UncarriedServerDdl(const QString& sql);
// The terms between the first (outermost) parentheses of a statement, split at the commas between them: commas
// inside inner parentheses or quotes ('', "", ``, []) do not split.
QStringList ParenthesisTerms(const QString& sql);
// Throws DbError (InvalidOperation) with the statement's text when UncarriedServerDdl names a reason.
void RefuseUncarriedServerDdl(const QString& sql);

// Throws DbError (InvalidOperation) for an unknown path macro, an unterminated quote, or a statement the dialect
// cannot carry.
TranslatedSql TranslateSql(const QString& sql, const SqlContext& context);

// The three path macros, without colons.
bool IsPathMacro(const QString& name);

// A blank of SQL text as the engines write it: space, tab, line and page ends, ASCII only.
bool IsSqlBlank(QChar c);

// An identifier in double quotes ("Field Idea" -> "\"Field Idea\""), inner quotes doubled.
QString QuoteIdent(const QString& identifier);
// A text literal in single quotes, inner quotes doubled. Only for values that cannot be bound parameters.
QString QuoteLiteral(const QString& text);
// A bound LIKE pattern's literal part: "%", "_" and the backslash each escaped with a backslash (the
// statement says ESCAPE '\').
QString EscapeLike(const QString& text);

// A Paradox-style table reference split into its parts: ":COMPANY:Regt.db" -> {COMPANY, "", Regt};
// "\"Inquiry.DB\"" -> {"", "", Inquiry}; "/data/Company 1/regt.db" -> {"", "/data/Company 1", regt}.
struct TableName {
    QString Macro;
    QString Folder;
    QString Name;
};
TableName ParseTableName(const QString& text);
// The name without a ".db" extension (any case).
QString StripTableExtension(const QString& name);

} // namespace kyx::db
