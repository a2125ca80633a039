// The first branch of a compound select, which the server engine describes to type the statement's columns.
#include "platform/db/pg/PgCompound.h"

#include <gtest/gtest.h>

using kyx::db::pg::FirstBranch;

TEST(PgCompound, TheFirstBranchIsTheTextBeforeTheFirstSetOperatorOfTheStatementItself)
{
    struct Case {
        const char* sql;
        const char* first; // empty: not a compound select
    };
    const Case cases[] = {
        {"select a, b from t\nunion all select c, d from u order by 1", "select a, b from t"},
        {"SELECT a FROM t INTERSECT SELECT a FROM u", "SELECT a FROM t"},
        {"select a from t except select a from u union select 1", "select a from t"},
        // set operators inside parentheses, quotes and comments belong to something else
        {"select a from t where a in (select b from u union select c from v)", ""},
        {"select 'x union y', \"union\" from t -- union\n/* union */", ""},
        {"select a from t where b = 'it''s' /* ( */ union select 1", "select a from t where b = 'it''s' /* ( */"},
        {"with c as (select a from t union select a from u) select a from c", ""},
        {"with c as (select a from t) select a from c union all select 2", "with c as (select a from t) select a from c"},
        // parentheses around the first branch go, and a compound first branch gives its own first branch
        {"(select a from t order by a limit 1) union (select b from u)", "select a from t order by a limit 1"},
        {"((select a from t union select b from u)) except select 3", "select a from t"},
        // words that only hold a set operator's name, and statements that are not selects
        {"select unions, except_date from t", ""},
        {"insert into t select a from u union select b from v", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstBranch(QByteArray(c.sql)).toStdString(), c.first) << c.sql;
}
