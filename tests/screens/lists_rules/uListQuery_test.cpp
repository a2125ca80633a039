/*
 * Checks the text side of a list's query without opening a database. TListQuery keeps a requested
 * sort column, and SortField matches it against the result's field names before it may be used.
 * The other tests cover swapping table names inside a statement and choosing between the main and
 * the alternative text.
 */
#include "screens/lists/rules/uListQuery.h"

#include <gtest/gtest.h>

namespace
{
// Plays the part of the result's columns, the only names a sort may resolve to.
const QStringList kFields{QStringLiteral("Control"), QStringLiteral("Own1LastName"), QStringLiteral("Plate")};
}

TEST(ListQuery, ClickingTheSameTitleTogglesTheDirection)
{
    TListQuery query;
    query.SetMainQueryText(QStringLiteral("select * from regt.db"));
    // Three clicks on one title: ascending, descending, ascending again.
    for (const bool descending : {false, true, false}) {
        query.SortOn(QStringLiteral("Plate"));
        EXPECT_EQ(query.SortField(kFields), QStringLiteral("Plate"));
        EXPECT_EQ(query.Descending(), descending);
    }
    query.SortOn(QStringLiteral("control")); // the result's own spelling reaches the query
    EXPECT_EQ(query.SortField(kFields), QStringLiteral("Control"));
    // Plate was left ascending, so a mere toggle would give descending here; a new column starts
    // ascending.
    EXPECT_FALSE(query.Descending());
    query.SortOn(QString());
    // An empty name changes nothing, and SortColumn still has the spelling that was clicked while
    // SortField gave the result's.
    EXPECT_EQ(query.SortColumn(), QStringLiteral("control"));
}

TEST(ListQuery, ASortColumnThatIsNotAResultColumnNeverReachesTheStatement)
{
    // The whole text has to equal a field name, so "Plate desc" and the quoted form fail although
    // Plate is a column.
    for (const char* sort : {"Plate; drop table Regt", "Plate desc", "\"Plate\"", "Password", "N/A"}) {
        TListQuery query;
        query.SetMainQueryText(QStringLiteral("select * from regt.db"));
        query.SetSort(QString::fromLatin1(sort), false);
        EXPECT_TRUE(query.SortField(kFields).isEmpty()) << sort;
        EXPECT_TRUE(query.SortColumn().isEmpty()) << sort;
    }
}

TEST(ListQuery, ViewSwitchReplacesWholeTableNamesOnly)
{
    // Matching ignores case and replaces each occurrence, as REGT.DB in the subquery shows. A
    // statement already switched comes back unchanged, so repeating a switch does no harm.
    const struct {
        const char* sql;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"select * from regt.db R where R.Control in (select Control from REGT.DB)", "regt.db", "regtpg.db",
         "select * from regtpg.db R where R.Control in (select Control from regtpg.db)"},
        {"select * from regtpg.db", "regtpg.db", "regt.db", "select * from regt.db"},
        {"select * from regtpg.db", "regt.db", "regtpg.db", "select * from regtpg.db"},
        {"select * from inquiry.db", "inquiry.db", "inquiryArch.db", "select * from inquiryArch.db"},
        {"select * from inquiryArch.db", "inquiry.db", "inquiryArch.db", "select * from inquiryArch.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TListQuery::ReplaceTableName(QString::fromLatin1(c.sql), QString::fromLatin1(c.from),
                                               QString::fromLatin1(c.to)),
                  QString::fromLatin1(c.expected))
            << c.sql;
}

TEST(ListQuery, TheAlternativeTextNeedsAMainText)
{
    TListQuery query;
    query.SetAltQueryText(QStringLiteral("alt"));
    // The alternative is held back while the main text is empty, but not lost: it is returned once
    // the main text is set.
    EXPECT_EQ(query.ActiveQueryText(true), QString());
    query.SetMainQueryText(QStringLiteral("main"));
    EXPECT_EQ(query.ActiveQueryText(true), QStringLiteral("alt"));
    EXPECT_EQ(query.ActiveQueryText(false), QStringLiteral("main"));
}
