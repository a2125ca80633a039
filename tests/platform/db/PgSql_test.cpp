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
        {"select 'it''s ?1' from t where a = ?12", "select 'it''s ?1' from t where a = $12"},
        // A comparison that holds for two nulls, and the case-insensitive order, in the server's words.
        {R"(UPDATE t SET "A" = ?1 WHERE rowid = ?3 AND "A" IS ?2 AND "B" is not ?4)",
         R"(UPDATE t SET "a" = $1 WHERE rowid = $3 AND "a" IS NOT DISTINCT FROM $2 AND "b" IS DISTINCT FROM $4)"},
        {R"(SELECT 1 FROM t WHERE "A" IS NULL AND 'x IS ?' = "B" ORDER BY "A" collate NoCase, "B" COLLATE "C")",
         R"(SELECT 1 FROM t WHERE "a" IS NULL AND 'x IS ?' = "b" ORDER BY "a" COLLATE public.kyx_nocase, "b" COLLATE "c")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerSql(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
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
                                           "password='a\\'b\\\\c host=evil' connect_timeout=10 application_name='kyx'"));
    EXPECT_FALSE(o.Describe().contains(QStringLiteral("evil")));
}
