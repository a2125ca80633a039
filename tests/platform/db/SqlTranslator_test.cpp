/*
 * Checks how SQL written with Paradox-style table names becomes SQL for the embedded engine, and
 * the helpers that parse table names and quote text. A made-up context answers which schema a
 * macro, a folder or a bare table name belongs to, so no database is opened. The translator asks
 * it for each table it meets, rewrites the name, numbers the parameters and returns their names in
 * that order. Names it cannot place, and quotes left open, end in an exception.
 */
#include "platform/db/DbError.h"
#include "platform/db/SqlTranslator.h"

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

SqlContext Context()
{
    SqlContext c;
    c.SchemaForMacro = [](const QString& macro) {
        return macro == QLatin1String("TBLS")   ? QStringLiteral("tbls")
               : macro == QLatin1String("DATA") ? QStringLiteral("main")
                                                : QStringLiteral("company");
    };
    // Only this one folder counts as open. The empty answer for any other makes the translator
    // throw MissingTableError.
    c.SchemaForFolder = [](const QString& folder) {
        return folder == QLatin1String("C:\\Data\\Company 2") ? QStringLiteral("folder2") : QString();
    };
    // Tables known to live in the company folder, compared in lower case. Others get no schema, so
    // Inquiry.DB becomes plain "Inquiry".
    c.QualifierFor = [](const QString& table) {
        const QString t = table.toLower();
        return (t == QLatin1String("regt") || t == QLatin1String("regtpg") || t == QLatin1String("defaults"))
                   ? QStringLiteral("company")
                   : QString();
    };
    return c;
}

struct CaseSqlTranslator {
    const char* sql;
    const char* expected;
    const char* params; // names joined by ","
};

// A parameter name used twice shares one number whatever its case: ":id or :ID" gives ?1 both
// times and is listed once, as first spelled. Each plain ? takes a number of its own and an empty
// name, so two of them are written "," here.
const CaseSqlTranslator kCases[] = {
    {R"(select * from "Regt.db")", R"(select * from "company"."Regt")", ""},
    {"select * from Inquiry.DB", R"(select * from "Inquiry")", ""},
    {R"(select * from ":COMPANY:regt.db")", R"(select * from "company"."regt")", ""},
    {"select * from :tbls:lookup.db where x = 1", R"(select * from "tbls"."lookup" where x = 1)", ""},
    {"select * from :DATA:Company.DB", R"(select * from "main"."Company")", ""},
    {"select *  from Regt where Control = :Control union select *  from RegtPg where Control = :Control",
     R"(select *  from "company"."Regt" where Control = ?1 union select *  from "company"."RegtPg" where Control = ?1)",
     "Control"},
    {"select max(id) from owner.db", R"(select max(id) from "owner")", ""},
    {R"(update Defaults set "DMVDate" = :"DMVDate" where Id = :OLD_Id)",
     R"(update "company"."Defaults" set "DMVDate" = ?1 where Id = ?2)", "DMVDate,OLD_Id"},
    {"select 'Regt.db :Name ' from x", "select 'Regt.db :Name ' from x", ""},
    {"select a.Name from Regt a, Company c where a.x = c.y",
     R"(select a.Name from "company"."Regt" a, Company c where a.x = c.y)", ""},
    {R"(select * from "C:\Data\Company 2\Regt.db")", R"(select * from "folder2"."Regt")", ""},
    {"select 1 -- from Regt :x\n", "select 1 -- from Regt :x\n", ""},
    {"insert into Regt (Id, Name) values (:Id, :Name)", R"(insert into "company"."Regt" (Id, Name) values (?1, ?2))",
     "Id,Name"},
    {"select * from company.Regt", "select * from company.Regt", ""},
    {"select * from Regt where Name = 'O''Brien :x'", R"(select * from "company"."Regt" where Name = 'O''Brien :x')",
     ""},
    {"select * from (select * from Regt) r, Defaults d",
     R"(select * from (select * from "company"."Regt") r, "company"."Defaults" d)", ""},
    {"select * from x where a = :id or b = :ID", "select * from x where a = ?1 or b = ?1", "id"},
    {"select * from x where a = ? and b = ?", "select * from x where a = ?1 and b = ?2", ","},
    {"select * from Regt left join Defaults on 1 = 1",
     R"(select * from "company"."Regt" left join "company"."Defaults" on 1 = 1)", ""},
    {"SELECT DefaultName, ID FROM DEFAULTS Order BY DefaultName",
     R"(SELECT DefaultName, ID FROM "company"."DEFAULTS" Order BY DefaultName)", ""},
    {"select Regt.db from t", R"(select "Regt" from t)", ""},
    {"select 1.5e3, x1 from t", "select 1.5e3, x1 from t", ""},
};

TEST(SqlTranslator, RewritesTheSystemsSqlForSqlite)
{
    for (const CaseSqlTranslator& c : kCases) {
        const TranslatedSql t = TranslateSql(QString::fromUtf8(c.sql), Context());
        EXPECT_EQ(t.Sql, QString::fromUtf8(c.expected)) << c.sql;
        const QString params = QString::fromUtf8(c.params);
        // Splitting an empty string gives a list with one empty entry, so "no parameters" has to
        // be turned into an empty list separately.
        EXPECT_EQ(t.ParamNames, params.isEmpty() ? QStringList() : params.split(QLatin1Char(','))) << c.sql;
    }
}

TEST(SqlTranslator, RefusesUnknownMacrosUnterminatedQuotesAndUnopenedFolders)
{
    // The context would answer company for BASE too, so this refusal comes from the translator's
    // own knowledge of the macros.
    EXPECT_THROW(TranslateSql(QStringLiteral("select * from :BASE:x.db"), Context()), DbError);
    EXPECT_THROW(TranslateSql(QStringLiteral("select 'abc from x"), Context()), DbError);
    EXPECT_THROW(TranslateSql(QStringLiteral("select * from \"/elsewhere/x.db\""), Context()), MissingTableError);
    SqlContext noCompany = Context();
    // Here the macro is a known one but its database is not open, which counts as a missing table.
    noCompany.SchemaForMacro = [](const QString&) { return QString(); };
    EXPECT_THROW(TranslateSql(QStringLiteral("select * from :COMPANY:regt.db"), noCompany), MissingTableError);
}

TEST(SqlTranslator, ParsesParadoxTableNames)
{
    // Macros come back in upper case, and one .db ending is dropped in either case. The colon of a
    // drive letter does not start a macro, so C:\XOQ\TBLS is a folder.
    struct {
        const char* text;
        const char* macro;
        const char* folder;
        const char* name;
    } const cases[] = {
        {":COMPANY:Regt.db", "COMPANY", "", "Regt"},
        {"\"Inquiry.DB\"", "", "", "Inquiry"},
        {":data:Company.DB", "DATA", "", "Company"},
        {"/data/Company 1/regt.db", "", "/data/Company 1", "regt"},
        {"C:\\XOQ\\TBLS\\ddFields.DB", "", "C:\\XOQ\\TBLS", "ddFields"},
        {"Regt", "", "", "Regt"},
        {"[Lookup.db]", "", "", "Lookup"},
    };
    for (const auto& c : cases) {
        const TableName t = ParseTableName(QString::fromUtf8(c.text));
        EXPECT_EQ(t.Macro, QString::fromUtf8(c.macro)) << c.text;
        EXPECT_EQ(t.Folder, QString::fromUtf8(c.folder)) << c.text;
        EXPECT_EQ(t.Name, QString::fromUtf8(c.name)) << c.text;
    }
}

TEST(SqlTranslator, QuotesIdentifiersAndLiterals)
{
    EXPECT_EQ(QuoteIdent(QStringLiteral("Field Idea")), QStringLiteral("\"Field Idea\""));
    EXPECT_EQ(QuoteIdent(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // The text begins with a quote, which is doubled after the opening one; hence three in a row,
    // and the rest stays inside the literal.
    EXPECT_EQ(QuoteLiteral(QStringLiteral("'; DROP TABLE x; --")), QStringLiteral("'''; DROP TABLE x; --'"));
}

} // namespace
