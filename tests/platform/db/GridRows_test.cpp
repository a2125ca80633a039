// The rows a grid holds: the rows before a far record are a number until they are placed, walking back from the
// first placed row after them, and no row number moves as they are.
#include "platform/db/GridRows.h"

#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using kyx::db::Bookmark;
using kyx::db::GridRows;

namespace
{

struct Row {
    Bookmark mark;
    bool read = false;
};

std::vector<Row> Rows(qint64 first, qint64 count)
{
    std::vector<Row> rows;
    for (qint64 id = first; id < first + count; ++id)
        rows.push_back(Row{Bookmark{id}});
    return rows;
}

// What each row holds: its mark's id, -1 for a blank, -2 while not placed.
std::vector<qint64> Shown(const GridRows<Row>& rows)
{
    std::vector<qint64> ids;
    for (int r = 0; r < rows.Size(); ++r)
        ids.push_back(rows.Placed(r) ? rows.At(r).mark.id : -2);
    return ids;
}

} // namespace

TEST(GridRowsTest, AFarRecordHoldsTheRowsBeforeItAsANumber)
{
    GridRows<Row> rows;
    rows.Append(Rows(0, 2));
    rows.Append(Rows(100, 1), 1000000); // the current record a million rows down
    EXPECT_EQ(rows.Size(), 1000003);
    EXPECT_TRUE(rows.Placed(1));
    EXPECT_FALSE(rows.Placed(2));
    EXPECT_FALSE(rows.Placed(1000001));
    EXPECT_EQ(rows.At(1000002).mark.id, 100);
    const auto span = rows.UnplacedAround(500000);
    EXPECT_EQ(span.first, 2);
    EXPECT_EQ(span.after, 1000002);
    rows.Append(Rows(101, 2)); // read on after the current record
    EXPECT_EQ(rows.Size(), 1000005);
    EXPECT_EQ(rows.Last().mark.id, 102);
    int index = -1;
    EXPECT_EQ(rows.RunOf(1000003, index).size(), 3U);
    EXPECT_EQ(index, 1);
}

TEST(GridRowsTest, RowsArePlacedFromTheEndOfTheirRunAndNoRowNumberMoves)
{
    struct Case {
        const char* name;
        int unplaced;
        std::vector<qint64> nearestFirst; // -1: a blank
        std::vector<qint64> shown;
    };
    const Case cases[] = {
        {"a part", 3, {52, 51}, {1, -2, 51, 52, 53}},
        {"the whole run", 2, {52, 51}, {1, 51, 52, 53}},
        {"more than the run", 1, {52, 51}, {1, 52, 53}},
        {"blanks past the walk", 3, {52, -1, -1}, {1, -1, -1, 52, 53}},
    };
    for (const Case& c : cases) {
        GridRows<Row> rows;
        rows.Append(Rows(1, 1));
        rows.Append(Rows(53, 1), c.unplaced);
        std::vector<Row> placed;
        for (qint64 id : c.nearestFirst)
            placed.push_back(Row{Bookmark{id}, id < 0});
        rows.PlaceBefore(1 + c.unplaced, placed);
        EXPECT_EQ(Shown(rows), c.shown) << c.name;
        EXPECT_EQ(rows.At(rows.Size() - 1).mark.id, 53) << c.name;
    }
}

TEST(GridRowsTest, ASecondFarRecordStartsARunOfItsOwn)
{
    GridRows<Row> rows;
    rows.Append(Rows(1, 1));
    rows.Append(Rows(10, 1), 2);
    rows.Append(Rows(20, 1), 3);
    EXPECT_EQ(Shown(rows), (std::vector<qint64>{1, -2, -2, 10, -2, -2, -2, 20}));
    const auto span = rows.UnplacedAround(5);
    EXPECT_EQ(span.first, 4);
    EXPECT_EQ(span.after, 7);
    rows.PlaceBefore(7, Rows(19, 1));
    rows.PlaceBefore(3, {Row{Bookmark{9}}});
    EXPECT_EQ(Shown(rows), (std::vector<qint64>{1, -2, 9, 10, -2, -2, 19, 20}));
    rows.Clear();
    EXPECT_TRUE(rows.Empty());
}
