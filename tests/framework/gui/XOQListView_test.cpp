/*
 * Exercises the list view's type-to-search in two layers: the XOQListSearch functions on plain
 * values, then a shown TXOQListView driven by key presses and direct calls. The fixture gives each
 * test a fresh 60-row list, so a sorted column or selection never carries over. A letter key opens
 * the search box over the searched column, Return selects the match and Escape leaves the
 * selection alone. The last test covers stepping between items by direction and state.
 */
#include "support/GuiTestSupport.h"
#include "framework/gui/XOQListView.h"
#include "framework/gui/XOQListViewSearch.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

TEST(XOQListSearch, SortedColumnFallsBackToTheLastImageThenTheFirst)
{
    EXPECT_EQ(XOQListSearch::ColumnSorted(2, {false, false, false}), 2);
    // Columns 1 and 2 both have an image; the later one, 2, wins.
    EXPECT_EQ(XOQListSearch::ColumnSorted(-1, {false, true, true, false}), 2);
    EXPECT_EQ(XOQListSearch::ColumnSorted(-1, {false, false}), 0);
    EXPECT_EQ(XOQListSearch::ColumnSorted(5, {false, true}), 1); // a column that is gone
    EXPECT_EQ(XOQListSearch::ColumnSorted(-1, {}), -1);
}

TEST(XOQListSearch, FindsTheFirstTextContainingTheSearchInAnyCase)
{
    const QStringList texts{"Ann Jones", "BOB SMITH", "Cy Smithers"};
    // Both "BOB SMITH" and "Cy Smithers" contain "sm", so the lower index is returned.
    EXPECT_EQ(XOQListSearch::FindFirstContaining(texts, "sm"), 1);
    EXPECT_EQ(XOQListSearch::FindFirstContaining(texts, "THERS"), 2);
    EXPECT_EQ(XOQListSearch::FindFirstContaining(texts, "zz"), -1);
    EXPECT_EQ(XOQListSearch::FindFirstContaining(texts, ""), -1);
    // Only the widths before column 2 count: 50 + 70 = 120.
    EXPECT_EQ(XOQListSearch::ColumnLeft({50, 70, 90}, 2), 120);
}

class ListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        // The window owns the list as its child, so the fixture never deletes it.
        list = new TXOQListView(&window);
        list->setHeaderLabels({"Id", "Name"});
        list->setSortingEnabled(false); // keep the order the test adds
        // Row number, id text and topLevelItem index agree; the one "Smith" sits at row 45, well
        // below what a 200-pixel-high window shows.
        for (int i = 0; i < 60; ++i)
            new QTreeWidgetItem(list, {QString::number(i), i == 45 ? "Jo Smith" : QStringLiteral("Name %1").arg(i)});
        layout->addWidget(list);
        window.resize(300, 200);
        guitest::ShowActive(window);
        guitest::Focus(list);
    }
    QWidget window;
    TXOQListView* list = nullptr;
};

TEST_F(ListViewTest, LettersOpenASearchOverTheSortedColumnAndEnterSelectsAndScrolls)
{
    // Emits the header's signal directly, so no mouse position is needed.
    list->header()->sectionClicked(1); // the clerk sorted by the name column
    EXPECT_EQ(list->ColumnSorted(), 1);
    QTest::keyClick(list, Qt::Key_S);
    ASSERT_TRUE(list->IsSearching());
    EXPECT_EQ(list->SearchBox()->x(), list->viewport()->x() + list->columnWidth(0));
    QTest::keyClick(list->SearchBox(), Qt::Key_M);
    // The S that opened the box is kept as its first character, and typed letters appear in
    // capitals.
    EXPECT_EQ(list->SearchBox()->text(), QStringLiteral("SM"));
    QTest::keyClick(list->SearchBox(), Qt::Key_Return);
    EXPECT_FALSE(list->IsSearching());
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(1), QStringLiteral("Jo Smith"));
    // An item scrolled out of view has a rectangle outside the viewport, so this proves the list
    // scrolled.
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->selectedItems().first())));
    EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(ListViewTest, DigitsDoNotSearchAndEscapeKeepsTheSelection)
{
    QTest::keyClick(list, Qt::Key_5);
    EXPECT_FALSE(list->IsSearching());
    list->clearSelection();
    list->topLevelItem(3)->setSelected(true);
    QTest::keyClick(list, Qt::Key_X);
    ASSERT_TRUE(list->IsSearching());
    QTest::keyClick(list->SearchBox(), Qt::Key_Escape);
    EXPECT_FALSE(list->IsSearching());
    EXPECT_TRUE(list->topLevelItem(3)->isSelected());
}

TEST_F(ListViewTest, WithoutClicksOrImagesTheFirstColumnIsSearched)
{
    list->SearchGrid("Smith");
    EXPECT_TRUE(list->selectedItems().isEmpty()); // the id column holds no names
    // Only row 59 has an id containing "59".
    list->SearchGrid("59");
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(0), QStringLiteral("59"));
}

TEST_F(ListViewTest, NextItemByDirectionAndState)
{
    list->UnselectAll();
    list->topLevelItem(10)->setSelected(true);
    list->topLevelItem(20)->setSelected(true);
    EXPECT_EQ(list->GetNextItem(nullptr, sdAll, isSelected), list->topLevelItem(10));
    EXPECT_EQ(list->GetNextItem(list->topLevelItem(10), sdBelow, isSelected), list->topLevelItem(20));
    EXPECT_EQ(list->GetNextItem(list->topLevelItem(20), sdAbove, isSelected), list->topLevelItem(10));
    EXPECT_EQ(list->GetNextItem(list->topLevelItem(10), sdLeft, isNone), nullptr);
    list->SelectAll();
    EXPECT_EQ(list->selectedItems().size(), 60);

    TXOQListView one;
    new QTreeWidgetItem(&one, {"only"});
    // With no starting item, sdBelow finds nothing even though the list has one, unlike sdAll
    // above.
    EXPECT_EQ(one.GetNextItem(nullptr, sdBelow, isNone), nullptr);
}
