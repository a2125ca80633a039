// The audit of a table against its dictionary rows.
#include "Lib/dictionary/DDAudit.h"

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// Each row belongs to Regt and has one name for both the idea and the database field. The type is
// stored as text, so type 3 becomes "3".
TDDFieldRow Row(const char* name, int type, int len, int order)
{
    TDDFieldRow r;
    r.TableName = QStringLiteral("Regt");
    r.FieldIdea = QString::fromLatin1(name);
    r.DbFieldName = QString::fromLatin1(name);
    r.DbFieldType = QString::number(type);
    r.DbFieldLen = len;
    r.DbOrder = order;
    return r;
}

TDDTableLayout Layout(std::vector<TDDFieldRow> rows)
{
    TDDTableLayout layout;
    layout.Rows = std::move(rows);
    return layout;
}

// The report's first line repeats this text as it stands, with its forward slashes and backslash
// mixed, so the expected reports spell it the same way.
const QString kWhere = QStringLiteral("/data/Company 1\\Regt");

} // namespace

TEST(DDAudit, ATableInLineHasNoDifference)
{
    QStringList report;
    const FieldDefList cols{{"Id", ftInteger, 0, false}, {"Control", ftString, 8, false}};
    EXPECT_EQ(AuditDifferences(cols, Layout({Row("Id", 3, 0, 0), Row("Control", 1, 8, 10)}), true, kWhere, &report), 0);
    EXPECT_EQ(report, (QStringList{"Audit of /data/Company 1\\Regt", "End of compare"}));
}

TEST(DDAudit, DifferencesAreCountedAsTheDictionaryEditorShowsThem)
{
    struct Case {
        const char* what;
        FieldDefList columns;
        std::vector<TDDFieldRow> rows;
        int count;
        QStringList report;
    };
    // Count and report are checked apart, because a difference can be counted without a line of
    // its own. Columns Id and Y against rows Id and X give a count of 1, not 2, and the report
    // stays empty, without even its heading. A memo of 100 against a row's 240 gives a count of 1
    // and a length line as well.
    const Case cases[] = {
        {"one field more", {{"Id", ftInteger, 0, false}, {"X", ftString, 2, false}}, {Row("Id", 3, 0, 0)}, 1, {}},
        {"a field of another name",
         {{"Id", ftInteger, 0, false}, {"Y", ftString, 2, false}},
         {Row("Id", 3, 0, 0), Row("X", 1, 2, 10)},
         1,
         {}},
        {"a string of another width: counted, no length line",
         {{"Name", ftString, 30, false}},
         {Row("Name", 1, 40, 0)},
         1,
         {"Audit of /data/Company 1\\Regt", "End of compare"}},
        {"another type",
         {{"Fee", ftInteger, 0, false}},
         {Row("Fee", 7, 0, 0)},
         1,
         {"Audit of /data/Company 1\\Regt", "End of compare"}},
        {"a memo of another size: the length line",
         {{"Own1ID", ftMemo, 100, false}},
         {Row("Own1ID", 16, 240, 0)},
         1,
         {"Audit of /data/Company 1\\Regt", " Own1ID length should be 240 but is 100", "End of compare"}},
        {"a date whose row gives a size",
         {{"DMVDate", ftDate, 0, false}},
         {Row("DMVDate", 9, 8, 0)},
         0,
         {"Audit of /data/Company 1\\Regt", "End of compare"}},
    };
    for (const Case& c : cases) {
        // A new list for each case keeps one case's lines out of the next comparison.
        QStringList report;
        EXPECT_EQ(AuditDifferences(c.columns, Layout(c.rows), true, kWhere, &report), c.count) << c.what;
        EXPECT_EQ(report, c.report) << c.what;
    }
}

TEST(DDAudit, IndexesMatchByFieldsAndOptions)
{
    const IndexDefList wanted{{{}, "Id", ixPrimary}, {"ixControl", "Control", {}}};
    // Letter case makes no difference in index names or field names, and a primary index that also
    // carries ixUnique still matches.
    EXPECT_TRUE(IndexesMatch({{{}, "id", IndexOptions(ixPrimary | ixUnique)}, {"IXCONTROL", "Control", {}}}, wanted));
    EXPECT_FALSE(IndexesMatch({{{}, "Id", ixPrimary}}, wanted));
    // On an index that is not primary, an extra ixUnique is a difference.
    EXPECT_FALSE(IndexesMatch({{{}, "Id", ixPrimary}, {"ixControl", "Control", ixUnique}}, wanted));
}
