// The server dialect of the translator: what it rewrites, and what it refuses with the statement's text.
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/pg/PgSchema.h"

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// Plays the part of a session for the translator, so these tests need no database. A lookup that
// returns an empty value means the name is unknown to it.
SqlContext PgContext()
{
    SqlContext c;
    c.Dialect = SqlDialect::Postgres;
    // Macros other than TBLS and DATA fall through to company_7, whose name differs from its macro
    // so that a translator copying the macro text would be noticed.
    c.SchemaForMacro = [](const QString& macro) {
        return macro == QLatin1String("TBLS")   ? QStringLiteral("tbls")
               : macro == QLatin1String("DATA") ? QStringLiteral("data")
                                                : QStringLiteral("company_7");
    };
    c.SchemaForFolder = [](const QString&) { return QString(); };
    // Columns the translator writes into an insert that names none, and in place of a copied "*".
    // Only company_7.regt has them, so "insert into Other values (1)" passes through unchanged.
    c.InsertColumns = [](const QString& schema, const QString& table) {
        return schema == QLatin1String("company_7") && table.compare(QLatin1String("regt"), Qt::CaseInsensitive) == 0
                   ? QStringList{QStringLiteral("Id"), QStringLiteral("Name")}
                   : QStringList();
    };
    // Schema for a table written without a prefix: Regt in any case goes to company_7, while other
    // names get no schema and stay as written.
    c.QualifierFor = [](const QString& table) {
        return table.compare(QLatin1String("regt"), Qt::CaseInsensitive) == 0 ? QStringLiteral("company_7")
                                                                              : QString();
    };
    return c;
}

// One statement and the exact text it must become; spacing and keyword case count, since the two
// are compared as strings.
struct Case {
    const char* sql;
    const char* expected;
};

// Names that are quoted, bracketed or resolved come out quoted in lower case, while bare column
// names are left for the server to fold. Parameters are numbered in order of appearance: the
// second case gives DMVDate $1, OLD_Id $2 and the plain ? $3. LIKE becomes ILIKE because SQLite's
// LIKE ignores the case of ASCII letters. Text inside string literals stays untouched. A bare 1
// used as a condition becomes 1 <> 0, but "1 = b" is already a comparison and stays. A subquery in
// FROM gets a kyx_derived alias only if it has none.
const Case kRewrites[] = {
    {"select * from :COMPANY:Regt.db where Control = :Control",
     R"(select * from "company_7"."regt" where Control = $1)"},
    {R"(update Regt set "DMVDate" = :"DMVDate" where Id = :OLD_Id and [Name] = ?)",
     R"(update "company_7"."regt" set "dmvdate" = $1 where Id = $2 and "name" = $3)"},
    {"select * from :TBLS:Lookup.DB where Code like :Code escape '\\'",
     R"(select * from "tbls"."lookup" where Code ILIKE $1 escape '\')"},
    {"select ifnull(Name, '') from :DATA:Company.db where Id == :Id",
     R"(select COALESCE(Name, '') from "data"."company" where Id = $1)"},
    {"select * from Regt where Name = :n collate nocase order by Name COLLATE BINARY",
     R"(select * from "company_7"."regt" where Name = $1 COLLATE "kyx_nocase" order by Name COLLATE "C")"},
    {"select 'it''s like :x, ifnull(' from `Owner`", R"(select 'it''s like :x, ifnull(' from "owner")"},
    {"select Date, Time from x where Date > :d", "select Date, Time from x where Date > $1"},
    {"select rtrim(Name), replace(Name, 'a', 'b') from x", "select rtrim(Name), replace(Name, 'a', 'b') from x"},
    {"select Id from Regt where INSTR(Name, :Text) > 0 and instr <> 1",
     R"(select Id from "company_7"."regt" where strpos(Name, $1) > 0 and instr <> 1)"},
    {"insert into :COMPANY:Regt.db values (1, 'a'), (2, 'b')",
     R"(insert into "company_7"."regt" ("id", "name") values (1, 'a'), (2, 'b'))"},
    {"INSERT INTO Regt SELECT Id, Name FROM x", R"(INSERT INTO "company_7"."regt" ("id", "name") SELECT Id, Name FROM x)"},
    {"insert into Regt (Name) values ('a')", R"(insert into "company_7"."regt" (Name) values ('a'))"},
    // A "*" copied from one server table into another names the source's own columns (its row id left out).
    {"INSERT INTO Regt SELECT * FROM :COMPANY:Regt.db WHERE Id > 1",
     R"(INSERT INTO "company_7"."regt" ("id", "name") SELECT "id", "name" FROM "company_7"."regt" WHERE Id > 1)"},
    {"insert into Regt (Id, Name) select * from Regt where Id > 9; select * from Regt",
     R"(insert into "company_7"."regt" (Id, Name) select "id", "name" from "company_7"."regt" where Id > 9; select * from "company_7"."regt")"},
    {"insert into Regt select * from Regt a join Regt b on a.Id = b.Id",
     R"(insert into "company_7"."regt" ("id", "name") select * from "company_7"."regt" a join "company_7"."regt" b on a.Id = b.Id)"},
    {"insert into Regt select count(*), max(Name) from Regt",
     R"(insert into "company_7"."regt" ("id", "name") select count(*), max(Name) from "company_7"."regt")"},
    {"insert into Other values (1)", "insert into Other values (1)"},
    {"select a from x where 1 order by a", "select a from x where 1 <> 0 order by a"},
    {"select a from x where 1 = b and 0", "select a from x where 1 = b and 0"},
    {"select group_concat(Id) from (select Id from x order by Name)",
     "select string_agg((Id)::text, ',') from (select Id from x order by Name) AS kyx_derived1"},
    {"select a.n from (select count(*) n from x) a, (select 1) as b, (select 2) where (1 = 1)",
     "select a.n from (select count(*) n from x) a, (select 1) as b, (select 2) AS kyx_derived1 where (1 = 1)"},
    {"select GROUP_CONCAT(distinct Id || ':' || ifnull(Name, ''), ' ') from x",
     "select string_agg(DISTINCT (Id || ':' || COALESCE(Name, ''))::text, ' ') from x"},
    {"select iif(Kind = 'L', First, iif(a > 1, coalesce(b, 2), Last)) from x",
     "select (CASE WHEN Kind = 'L' THEN First ELSE (CASE WHEN a > 1 THEN coalesce(b, 2) ELSE Last END) END) from x"},
    // char(): one code point a call of the server's chr; none, the empty text; a type (a cast, a column declared)
    // stays a type.
    {"select char(13, 10) || Name, CHAR(:Code), char(65+1) from x where a <> char() and b = cast(c as char(3))",
     "select (chr(13) || chr(10)) || Name, (chr($1)), (chr(65+1)) from x where a <> '' and b = cast(c as char(3))"},
    {"select replace(Notes, char(13, 10), ' ') from x", "select replace(Notes, (chr(13) || chr(10)), ' ') from x"},
    // GLOB: the name sort's term as the server's index writes it, LIKE's own characters escaped, a class as a
    // regular expression whose other characters stand for themselves.
    {"select trim(ifnull(iif(Own1Type GLOB 'L*',LeaseName,Own1LastName),'')) from Regt",
     R"(select trim(COALESCE((CASE WHEN Own1Type ~~ 'L%' THEN LeaseName ELSE Own1LastName END),'')) from "company_7"."regt")"},
    {R"(select * from x where a glob '5?_%\*' and b NOT  GLOB 'Ab' or c glob 'x' = 0)",
     R"(select * from x where a ~~ '5_\_\%\\%' and b !~~ 'Ab' or c ~~ 'x' = 0)"},
    {"select * from x where a glob '[A-C]*' and b not glob 'It''s [^]a-]?.'",
     R"(select * from x where a ~ '^[A-C].*$' and b !~ '^It\''s\ [^\]a\-].\.$')"},
    {"select * from x where a glob '[-a]x[a-]' and b glob 'a <> b' <> 1",
     R"(select * from x where a ~ '^[\-a]x[a\-]$' and b ~~ 'a <> b' <> 1)"},
};

TEST(SqlTranslatorPg, RewritesTheSystemsSqlForTheServer)
{
    // The result is compared as std::string, which makes the comparison one of text; two char
    // pointers would be compared by address. The context is built anew for each case, so none
    // depends on the one before.
    for (const Case& c : kRewrites)
        EXPECT_EQ(TranslateSql(QString::fromUtf8(c.sql), PgContext()).Sql.toStdString(), c.expected) << c.sql;
}

TEST(SqlTranslatorPg, RefusesWhatItCannotCarryNamingTheStatement)
{
    const char* const refused[] = {
        "PRAGMA table_info(Regt)",
        "insert or replace into Regt (Id) values (1)",
        "INSERT OR IGNORE INTO Regt (Id) VALUES (:Id)",
        "replace into Regt (Id) values (1)",
        "select name from sqlite_master",
        "select * from Regt where Name glob :Pattern",
        "select * from Regt where Name glob Other",
        "select * from Regt where Name glob 'A' || '*'",
        "select * from Regt where Name glob 'A*' collate nocase",
        "select * from Regt where Name glob '[A-C*'",
        "select * from Regt where Name glob '[C-A]*'",
        "select datetime('now')",
        "select * from x where b = x'00ff'",
        "select * from x order by Name collate rtrim",
        "BEGIN IMMEDIATE",
    };
    for (const char* sql : refused) {
        try {
            TranslateSql(QString::fromUtf8(sql), PgContext());
            // ADD_FAILURE records the miss and lets the loop go on to the remaining statements,
            // where FAIL would leave the test at the first one.
            ADD_FAILURE() << "translated: " << sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::InvalidOperation) << sql;
            // The message must carry the whole statement, so that whoever reads the error can find
            // the SQL that has to be changed.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(sql))) << e.message().toStdString();
        }
    }
}

TEST(SqlTranslatorPg, LeavesTheSqliteDialectAsItWas)
{
    // Only the dialect differs from the server tests, so a difference in the output comes from the
    // dialect alone: ifnull, like and nocase stay, the table keeps its capital letter, and the
    // parameter is written ?1 instead of $1.
    SqlContext sqlite = PgContext();
    sqlite.Dialect = SqlDialect::Sqlite;
    const TranslatedSql t =
        TranslateSql(QStringLiteral("select ifnull(a, 1) from [Regt] where b like :b collate nocase"), sqlite);
    EXPECT_EQ(t.Sql, QStringLiteral(R"(select ifnull(a, 1) from "company_7"."Regt" where b like ?1 collate nocase)"));
}

// A table in the embedded files' declarations would reach the server half made (or fail on its first column):
// it is refused whole, naming the column; the server's own declarations, and the layer's server DDL, pass.
TEST(SqlTranslatorPg, RefusesATableDeclaredInTypesTheServerDoesNotHave)
{
    struct DdlCase {
        const char* sql;
        // The column as the refusal spells it, with its quotes where the declaration has them.
        const char* refusedColumn; // nullptr: carried
    };
    // Refused are the embedded files' own types (MEMO TEXT, CURRENCY, AUTOINC, DATETIME), a text
    // type with a length, and a column with no type. In the second case Id INTEGER is accepted and
    // the refusal names Fee, the first column that does not fit. CREATE TABLE AS declares no
    // columns, and a CREATE TABLE inside a string literal is only text, so both pass.
    const DdlCase cases[] = {
        {R"(CREATE TABLE "tbls"."ddFields" ("TableName" VARCHAR(20), "MigrationSQL" MEMO TEXT(240)))", "\"MigrationSQL\""},
        {"create table Regt (Id INTEGER NOT NULL, Fee CURRENCY, PRIMARY KEY (Id))", "Fee"},
        {"CREATE TEMP TABLE w (n TEXT(10))", "n"},
        {"CREATE TABLE w (a AUTOINC, b INTEGER)", "a"},
        {"CREATE TABLE w (a DATETIME)", "a"},
        {"CREATE TABLE w (a, b TEXT)", "a"},
        {"CREATE TABLE w (rowid bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE, \"a\" text NOT NULL, b double "
         "precision, c time(3), d timestamp(3), e bytea, f smallint, PRIMARY KEY (a))",
         nullptr},
        {"CREATE TABLE w AS SELECT * FROM x", nullptr},
        {"select 'CREATE TABLE w (a MEMO TEXT(240))'", nullptr},
    };
    for (const DdlCase& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // An empty answer means the statement can go to the server; otherwise the text says why
        // not.
        const QString why = UncarriedServerDdl(sql);
        if (!c.refusedColumn) {
            EXPECT_TRUE(why.isEmpty()) << c.sql << ": " << why.toStdString();
            // Carried statements are checked only by UncarriedServerDdl; the translator is asked
            // about the refused ones.
            continue;
        }
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusedColumn))) << c.sql << ": " << why.toStdString();
        try {
            // The translator has to apply the same check by itself, since ordinary callers go
            // through it and do not call UncarriedServerDdl first.
            TranslateSql(sql, PgContext());
            ADD_FAILURE() << "translated: " << c.sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(sql)) << e.message().toStdString();
        }
    }
    // What the schema calls write for each engine.
    const FieldDefList fields = {{QStringLiteral("Notes"), ftMemo, 240, false},
                                 {QStringLiteral("Fee"), ftCurrency, 0, false},
                                 {QStringLiteral("Stamp"), ftDateTime, 0, false}};
    // One set of fields goes through both generators. Memo, currency and date-time are declared
    // differently for each engine, so the embedded form must be refused and every statement of the
    // server form must pass.
    EXPECT_FALSE(UncarriedServerDdl(CreateTableStatements(QStringLiteral("data"), QStringLiteral("t"), fields, {}).first())
                     .isEmpty());
    for (const QString& sql : PgCreateTableStatements(QStringLiteral("data"), QStringLiteral("t"), fields, {}))
        EXPECT_TRUE(UncarriedServerDdl(sql).isEmpty()) << sql.toStdString();
}

} // namespace
