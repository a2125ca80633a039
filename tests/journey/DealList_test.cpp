// The clerk's list of deals: two saved deals found by last name and by VIN, sorted by name, one reopened.
#include "JourneyDeal.h"

#include <QHeaderView>
#include <QTableView>
#include <iostream>

namespace
{

using namespace journey;

// Runs one journey through the real widgets: two deals are typed, saved and closed, then the list
// is opened, filtered, sorted and used to reopen the first deal. The list is read through
// GridDealList, which looks the grid up afresh on each call, and Column and Headers read the text
// from its model. Both deals must be saved before the list opens, because the checks count on two
// rows unfiltered and one row per search. The filter has to be cleared before the sort, which
// needs both rows to show an order.
const QList<Typed>& SecondDeal()
{
    // ABBOTT is saved second but sorts before CLERKSON, so sorting by name must reverse the order
    // of entry. This VIN does not contain 1HGCV, so the VIN search leaves this deal out.
    static const QList<Typed> deal = {
        {"Vehicle", "edtVehVIN", "2HGFC2F56KH500017", "VehVIN", "2HGFC2F56KH500017"},
        {"Owner", "edtOwner1FName", "ZOE", "Own1FirstName", "ZOE"},
        {"Owner", "cbOwner1LName", "ABBOTT", "Own1LastName", "ABBOTT"},
    };
    return deal;
}

QTableView* GridDealList()
{
    return Find<QTableView>(QStringLiteral("gridPickList"));
}

// The texts of one column of the list, top to bottom.
QStringList Column(const QString& title)
{
    QStringList texts;
    QTableView* grid = GridDealList();
    if (grid == nullptr)
        return texts;
    QAbstractItemModel* m = grid->model();
    // The title is matched without regard to case. An unknown title gives an empty list, as does a
    // missing grid, so callers check the size before indexing.
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal).toString().compare(title, Qt::CaseInsensitive) != 0)
            continue;
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->index(r, c).data().toString().trimmed();
    }
    return texts;
}

QStringList Headers()
{
    QStringList titles;
    // Titles come in model column order, so a position in this list also serves as the column
    // number for the model and the header.
    if (QTableView* grid = GridDealList())
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Saves the deal on the screen and closes the screen with its key.
void SaveAndClose(QWidget* entry, DealDesk& desk, const QString& control, const QString& lastName)
{
    // The condition looks up the row by control number and compares its last name with the one
    // typed.
    DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                      [&] { return desk.Row(control).value(QStringLiteral("Own1LastName")) == lastName; });
    // QPointer turns null if closing deletes the screen, so the waits below accept either a
    // deleted or a hidden screen without touching a dead pointer.
    QPointer<QWidget> screen = entry;
    Key(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : entry, Qt::Key_F4, Qt::ControlModifier);
    if (!WaitFor([&] { return screen == nullptr || !screen->isVisible(); }, 3000)) {
        ADD_FAILURE() << "Ctrl+F4 did not close the entry screen";
        // The failure is already recorded; closing by the action lets the rest of the journey go
        // on.
        if (auto* exit = entry->findChild<QAction*>(QStringLiteral("MaintExit")))
            exit->trigger();
        WaitFor([&] { return screen == nullptr || !screen->isVisible(); }, 3000);
    }
}

TEST(DealList, FindByLastNameAndVinSortByNameAndReopen)
{
    Workstation ws;
    ws.Run([&](TfrmParent& main) {
        KeepForFutureUse(ws.Modals());
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::TypeDeal(entry);
        SaveAndClose(entry, desk, QLatin1String(kControl), QStringLiteral("CLERKSON"));
        entry = desk.NewDeal(QStringLiteral("10000002"));
        ASSERT_NE(entry, nullptr);
        DealDesk::TypeDeal(entry, SecondDeal());
        SaveAndClose(entry, desk, QStringLiteral("10000002"), QStringLiteral("ABBOTT"));

        QWidget* list = desk.OpenList();
        ASSERT_NE(list, nullptr);
        // The grid may not exist yet, hence the null test first. Later steps use the grid without
        // that test and rely on this assertion.
        ASSERT_TRUE(WaitFor([] { return GridDealList() != nullptr && GridDealList()->model()->rowCount() == 2; }, 5000))
            << "the list shows both deals";
        std::cout << "Columns: " << Headers().join(QLatin1Char('|')).toStdString() << std::endl;

        const auto rowsShown = [] { return GridDealList()->model()->rowCount(); };
        Search(QStringLiteral("Name"), QStringLiteral("CLERKSON"));
        EXPECT_TRUE(WaitFor([&] { return rowsShown() == 1; }, 5000)) << "found by last name: " << rowsShown();
        Search(QStringLiteral("VIN"), QStringLiteral("1HGCV"));
        EXPECT_TRUE(WaitFor([&] { return rowsShown() == 1; }, 5000)) << "found by VIN: " << rowsShown();
        Type(Find<QLineEdit>(QStringLiteral("edtGenericFilterTerm")), QString(), false);
        ASSERT_TRUE(WaitFor([] { return GridDealList()->model()->rowCount() == 2; }, 3000));

        // A click on the name column's title sorts by last name, then first name.
        QHeaderView* header = GridDealList()->horizontalHeader();
        const int nameColumn = Headers().indexOf(QStringLiteral("Name"));
        ASSERT_GE(nameColumn, 0) << Headers().join(QLatin1Char('|')).toStdString();
        // The click lands in the middle of the title: a section starting at 120 and 80 wide is
        // clicked at x = 160.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(nameColumn) + header->sectionSize(nameColumn) / 2,
                                 header->height() / 2));
        // The result is not checked here; the names read next decide, and a failure prints them.
        WaitFor(
            [] {
                const QStringList sorted = Column(QStringLiteral("Name"));
                return sorted.size() == 2 && sorted[0].contains(QStringLiteral("ABBOTT")) &&
                       sorted[1].contains(QStringLiteral("CLERKSON"));
            },
            5000);
        const QStringList names = Column(QStringLiteral("Name"));
        ASSERT_EQ(names.size(), 2);
        // A wrong order does not end the journey, since the row to reopen is picked from these
        // names: with ABBOTT at 0, CLERKSON is row 1.
        EXPECT_TRUE(names[0].contains(QStringLiteral("ABBOTT")) && names[1].contains(QStringLiteral("CLERKSON")))
            << names.join(QLatin1Char('|')).toStdString();

        // The entry screen shows the reopened deal as it was saved.
        const int row = names[0].contains(QStringLiteral("CLERKSON")) ? 0 : 1;
        // Reopened with a double click on its row.
        const QRect cell = GridDealList()->visualRect(GridDealList()->model()->index(row, nameColumn));
        // visualRect gives viewport coordinates, so the clicks go to the viewport rather than the
        // table.
        QTest::mouseClick(GridDealList()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(GridDealList()->viewport(), Qt::LeftButton, {}, cell.center());
        QWidget* reopened = WaitFind(QStringLiteral("frmRegtEntry"), 10000);
        ASSERT_NE(reopened, nullptr) << "the deal did not reopen";
        auto* control = reopened->findChild<QLabel*>(QStringLiteral("dbtControl"));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->text().trimmed().toStdString(), kControl);
        DealDesk::Page(reopened, QStringLiteral("Owner"));
        auto* first = reopened->findChild<QLineEdit*>(QStringLiteral("edtOwner1FName"));
        ASSERT_NE(first, nullptr);
        // The second deal's owner is ZOE, so this name also tells the two deals apart.
        EXPECT_EQ(first->text().toStdString(), "JANE");
    });
    // A failed ASSERT above leaves only the lambda, so this check still runs.
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();
}

} // namespace
