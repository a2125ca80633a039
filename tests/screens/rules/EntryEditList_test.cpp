// The edit list: which control numbers are checked, which item is chosen after a removal, and what a
// transmission leaves in the list.
#include "screens/rules/EntryEditList.h"

#include <gtest/gtest.h>

namespace
{
// Gives the control numbers in list order without their check marks, so that a test can compare
// what is left in one step.
QStringList Controls(const TEditList& list)
{
    QStringList c;
    for (const TEditListItem& i : list.Items())
        c << i.Control;
    return c;
}
} // namespace

TEST(EntryEditList, OnlyTheExactValueTrueChecksAnItem)
{
    // The comparison is exact: "true" in small letters and "TRUE " with a blank leave the item
    // unchecked. "A4" has no "=" and still becomes an item, unchecked.
    const auto items = TEditList::Parse({"A1=TRUE", "A2=FALSE", "A3=true", "A4", "A5=TRUE "});
    const QList<TEditListItem> expected{{"A1", true}, {"A2", false}, {"A3", false}, {"A4", false}, {"A5", false}};
    EXPECT_EQ(items, expected);
}

TEST(EntryEditList, AddingSelectsTheFirstItem)
{
    TEditList list;
    list.AddControls({"A1=TRUE", "A2=FALSE"});
    EXPECT_EQ(list.Current(), "A1");
    EXPECT_EQ(list.Checked(), QStringList{"A1"});
    // Unlike the group added above, which opens its first item, a single added control becomes the
    // current one although "A1" stands before it.
    list.AddControl("B1");
    EXPECT_EQ(list.Current(), "B1") << "a single control added is the one opened";
}

TEST(EntryEditList, RemovalChoosesTheItemBeforeOrClosesTheScreen)
{
    struct Case {
        const char* name;
        QStringList items;
        int selected;
        TEditList::Next next;
        QString current;
    } cases[] = {
        {"middle", {"A=FALSE", "B=FALSE", "C=FALSE"}, 1, TEditList::Next::OpenSelected, "A"},
        {"last", {"A=FALSE", "B=FALSE", "C=FALSE"}, 2, TEditList::Next::OpenSelected, "B"},
        {"first", {"A=FALSE", "B=FALSE", "C=FALSE"}, 0, TEditList::Next::OpenSelected, "B"},
        {"only one", {"A=FALSE"}, 0, TEditList::Next::CloseScreen, ""},
    };
    for (const Case& c : cases) {
        TEditList list;
        list.AddControls(c.items);
        list.Select(c.selected);
        // CanRemove asks for at least two items, but RemoveSelected itself still works on a single
        // one and answers CloseScreen.
        EXPECT_EQ(list.CanRemove(), c.items.size() >= 2) << c.name;
        EXPECT_EQ(list.RemoveSelected(), c.next) << c.name;
        EXPECT_EQ(list.Current(), c.current) << c.name;
    }
}

// The run hands back the controls that leave the list (the completed ones); the others stay for another try.
TEST(EntryEditList, TransmissionRemovesExactlyTheReturnedControls)
{
    struct Case {
        const char* name;
        QStringList returned;
        QStringList left;
        // The answer follows from the returned list and from what is left, not from whether an
        // item was removed: an empty list shows the messages, while the unknown "Z" removes
        // nothing and still opens the selected item.
        TEditList::Next next;
    } cases[] = {
        {"nothing returned shows the messages", {}, {"A", "B", "C"}, TEditList::Next::ShowCurrentMessages},
        {"one completed", {"B"}, {"A", "C"}, TEditList::Next::OpenSelected},
        {"all completed", {"A", "B", "C"}, {}, TEditList::Next::CloseScreen},
        {"unknown control ignored", {"Z"}, {"A", "B", "C"}, TEditList::Next::OpenSelected},
    };
    for (const Case& c : cases) {
        TEditList list;
        list.AddControls({"A=TRUE", "B=TRUE", "C=FALSE"});
        // The selection starts on the third item, so the check for index 0 below shows that it was
        // really moved to the front.
        list.Select(2);
        EXPECT_EQ(list.RemoveReturned(c.returned), c.next) << c.name;
        EXPECT_EQ(Controls(list), c.left) << c.name;
        if (c.next == TEditList::Next::OpenSelected) {
            EXPECT_EQ(list.Selected(), 0) << c.name;
        }
    }
}
