// What the server engine sends: the layer's own statements in the server's form, and connection strings that
// carry any value safely.
#include "platform/db/pg/PgEngine.h"

#include <gtest/gtest.h>

using namespace kyx::db;

TEST(PgSql, TheLayersOwnStatementsTakeTheServersForm)
{
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {R"(SELECT "Name" FROM "company_7"."Regt" WHERE "Id" > ?1 LIMIT ?2)",
         R"(SELECT "name" FROM "company_7"."regt" WHERE "id" > $1 LIMIT $2)"},
        {"update x set a = ?, b = ? where c = 'What? \"Not\" this'",
         "update x set a = $1, b = $2 where c = 'What? \"Not\" this'"},
        {R"(select "Say ""Hi""" from t)", R"(select "say ""hi""" from t)"},
        {R"(SELECT 1 FROM t WHERE "A" LIKE ?1 ESCAPE '\' AND "B" not like 'LIKE' AND c ILIKE ?2)",
         R"(SELECT 1 FROM t WHERE "a" ILIKE $1 ESCAPE '\' AND "b" not ILIKE 'LIKE' AND c ILIKE $2)"},
        {"select 'it''s ?1' from t where a = ?12", "select 'it''s ?1' from t where a = $12"},
        // A comparison that holds for two nulls, and the case-insensitive order, in the server's words.
        {R"(UPDATE t SET "A" = ?1 WHERE rowid = ?3 AND "A" IS ?2 AND "B" is not ?4)",
         R"(UPDATE t SET "a" = $1 WHERE rowid = $3 AND "a" IS NOT DISTINCT FROM $2 AND "b" IS DISTINCT FROM $4)"},
        // The server's collations keep their names' case ("C" is not "c"); nulls are ordered as on the
        // embedded files.
        {R"(SELECT 1 FROM t WHERE "A" IS NULL AND 'x IS ?' = "B" ORDER BY "A" collate NoCase, "B" COLLATE "C")",
         R"(SELECT 1 FROM t WHERE "a" IS NULL AND 'x IS ?' = "b" ORDER BY "a" COLLATE public.kyx_nocase NULLS FIRST, "b" COLLATE "C" NULLS FIRST)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerSql(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
}

TEST(PgSql, NullsAreOrderedAsOnTheEmbeddedFiles)
{
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT a FROM t ORDER BY a", "SELECT a FROM t ORDER BY a NULLS FIRST"},
        {"SELECT a FROM t ORDER BY a DESC, b ASC, rowid DESC LIMIT 5",
         "SELECT a FROM t ORDER BY a DESC NULLS LAST, b ASC NULLS FIRST, rowid DESC LIMIT 5"},
        {"SELECT a FROM t ORDER BY coalesce(a, 'x, y') DESC, t.rowid",
         "SELECT a FROM t ORDER BY coalesce(a, 'x, y') DESC NULLS LAST, t.rowid"},
        {"SELECT a FROM t ORDER BY a NULLS LAST, b DESC NULLS FIRST",
         "SELECT a FROM t ORDER BY a NULLS LAST, b DESC NULLS FIRST"},
        {"SELECT * FROM (SELECT a FROM t ORDER BY a DESC) AS s WHERE (b) ORDER BY \"B\" FOR UPDATE",
         "SELECT * FROM (SELECT a FROM t ORDER BY a DESC NULLS LAST) AS s WHERE (b) ORDER BY \"b\" NULLS FIRST FOR UPDATE"},
        {"SELECT string_agg(a, ',' ORDER BY b), rank() OVER (ORDER BY c DESC) FROM t; SELECT 'ORDER BY x'",
         "SELECT string_agg(a, ',' ORDER BY b NULLS FIRST), rank() OVER (ORDER BY c DESC NULLS LAST) FROM t; "
         "SELECT 'ORDER BY x'"},
        {"SELECT a FROM t ORDER BY a OFFSET 2", "SELECT a FROM t ORDER BY a NULLS FIRST OFFSET 2"},
        {R"(SELECT "T"."Id" FROM "T" ORDER BY +"Id", +rowid)", R"(SELECT "t"."id" FROM "t" ORDER BY "id" NULLS FIRST, +rowid)"},
        {R"(SELECT rowid, "People"."Id" FROM "data"."People" ORDER BY "Id", rowid LIMIT ?1)", R"(SELECT rowid, "people"."id" FROM "data"."people" ORDER BY "id" NULLS FIRST, rowid LIMIT $1)"},
        // The key a query pages by may stand for a column whose index keeps its nulls first (the table's integer
        // key): it is ordered as any other column. A term that places its nulls itself is left as it stands.
        {R"(SELECT "kyx$rowid" FROM (SELECT "Id" AS "kyx$rowid", * FROM t) AS r ORDER BY "kyx$rowid" LIMIT 9)",
         R"(SELECT "kyx$rowid" FROM (SELECT "id" AS "kyx$rowid", * FROM t) AS r ORDER BY "kyx$rowid" NULLS FIRST LIMIT 9)"},
        {R"(SELECT * FROM r ORDER BY "Name", "kyx$rowid" NULLS LAST)", R"(SELECT * FROM r ORDER BY "name" NULLS FIRST, "kyx$rowid" NULLS LAST)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerSql(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
}

TEST(PgSql, AConnectionStringQuotesEveryValue)
{
    PgConnectionOptions o;
    o.Host = QStringLiteral("db host");
    o.Port = 5433;
    o.Database = QStringLiteral("kyx");
    o.User = QStringLiteral("clerk");
    o.Password = QStringLiteral("a'b\\c host=evil");
    EXPECT_EQ(o.Conninfo(), QStringLiteral("host='db host' port=5433 dbname='kyx' user='clerk' "
                                           "password='a\\'b\\\\c host=evil' connect_timeout=10 keepalives=1 keepalives_idle=15 "
                                           "keepalives_interval=5 keepalives_count=3 tcp_user_timeout=30000 "
                                           "application_name='kyx'"));
    EXPECT_FALSE(o.Describe().contains(QStringLiteral("evil")));
}
