// The clerk's company maintenance: opened from the menu, a second company added with the keys and stored with
// its defaults and fees (its ZIP code filling city and state), found by the search, the active company refused
// for deletion even among other rows, and the new company deleted after two questions that name it.
#include "JourneyDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

namespace
{

using namespace journey;

QList<QVariantMap> Companies(Workstation& ws)
{
    return Rows(ws.DatabaseWith(QStringLiteral("Company")), QStringLiteral("SELECT * FROM Company ORDER BY Id"));
}

// Selects the grid rows (and makes the first of them current) as a clerk's Ctrl+clicks do.
void SelectRows(QTableView* grid, const QList<int>& rows)
{
    grid->clearSelection();
    for (int row : rows) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, row == rows.first() ? Qt::NoModifier : Qt::ControlModifier,
                          cell.center());
    }
    QApplication::processEvents();
}

TEST(Maintenance, ACompanyAddedFoundAndDeletedWhileTheActiveOneIsKept)
{
    Workstation ws;
    QList<QVariantMap> before, added, kept, deleted;
    int searchRows = -1;
    QStringList cityList;
    const int code = ws.Run([&](TfrmParent& main) {
        before = Companies(ws);
        QWidget* form = OpenFromMenu(main, QStringLiteral("Companies"), QStringLiteral("frmCompanyMaintenance"));
        ASSERT_NE(form, nullptr) << "the company screen did not open";
        auto* grid = form->findChild<QTableView*>(QStringLiteral("gridPickList"));
        Shot(form, QStringLiteral("maint-1-company-list"), true);

        Focus(grid);
        Key(grid, Qt::Key_N, Qt::ControlModifier);
        const auto edit = [&](const char* name) { return form->findChild<QLineEdit*>(QLatin1String(name)); };
        Type(edit("edtName"), QStringLiteral("second street auto"));
        Type(edit("edtXOQCode"), QStringLiteral("77001"));
        Type(edit("edtAddress1"), QStringLiteral("12 main st"));
        // The ZIP code fills the city list, the city and the state.
        Type(edit("edtZip"), QStringLiteral("17101"));
        if (auto* city = form->findChild<QComboBox*>(QStringLiteral("cbxCity")))
            for (int i = 0; i < city->count(); ++i)
                cityList << city->itemText(i);
        Type(edit("edtPhone"), QStringLiteral("7175550100"));
        Type(edit("cedtPlate"), QStringLiteral("12.50"));
        Type(edit("cedtNotary"), QStringLiteral("5"));
        Shot(form, QStringLiteral("maint-2-company-new"), true);
        Key(edit("edtName"), Qt::Key_S, Qt::ControlModifier);
        WaitFor([&] { return Companies(ws).size() == before.size() + 1; }, 5000);
        added = Companies(ws);

        // The navigation panel with the search box is lent to the main window while the screen is active.
        auto* search = main.findChild<QLineEdit*>(QStringLiteral("edtGenericFilterTerm"));
        Click(search);
        QTest::keyClicks(search, QStringLiteral("sec"));
        QApplication::processEvents();
        searchRows = grid->model()->rowCount();
        Shot(form, QStringLiteral("maint-3-company-search"), true);
        Type(search, QString(), false);

        // The active company among the selected rows: nothing is deleted.
        ws.Modals().Expect({}, QStringLiteral("Cannot currently delete the active company."), Press(QStringLiteral("OK")));
        SelectRows(grid, {1, 0});
        Focus(grid);
        Key(grid, Qt::Key_D, Qt::ControlModifier);
        WaitForRest([&] { return ws.Modals().CountShown(QStringLiteral("Cannot currently delete the active company.")) > 0; });
        kept = Companies(ws);

        ws.Modals().Expect({}, QStringLiteral("Delete Company?"), Press(QStringLiteral("Yes")));
        ws.Modals().Expect({}, QStringLiteral("SECOND STREET AUTO"), Press(QStringLiteral("Yes")));
        SelectRows(grid, {1});
        Focus(grid);
        Key(grid, Qt::Key_D, Qt::ControlModifier);
        WaitFor([&] { return Companies(ws).size() == before.size(); }, 5000);
        deleted = Companies(ws);
        Key(grid, Qt::Key_F4, Qt::ControlModifier);
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    ASSERT_EQ(before.size(), 1) << ws.DatabaseWith(QStringLiteral("Company")).toStdString();
    ASSERT_EQ(added.size(), 2);
    const QVariantMap& row = added[1];
    EXPECT_EQ(row.value("Id").toInt(), before[0].value("Id").toInt() + 1);
    EXPECT_EQ(row.value("Name1").toString(), QStringLiteral("SECOND STREET AUTO"));
    EXPECT_EQ(row.value("XOQCode").toString(), QStringLiteral("77001"));
    EXPECT_EQ(row.value("Address1").toString(), QStringLiteral("12 MAIN ST"));
    EXPECT_EQ(cityList, QStringList({"HARRISBURG"}));
    EXPECT_EQ(row.value("ZIP").toString(), QStringLiteral("17101"));
    EXPECT_EQ(row.value("City").toString(), QStringLiteral("HARRISBURG"));
    EXPECT_EQ(row.value("State").toString(), QStringLiteral("PA"));
    EXPECT_EQ(row.value("MaxPrice").toString(), QStringLiteral("9999900")); // 99,999.00 in cents
    EXPECT_EQ(row.value("County").toString(), QStringLiteral("1250"));     // the plate fee in cents
    EXPECT_EQ(row.value("CompL1").toString(), QStringLiteral("500"));      // the notary fee
    EXPECT_EQ(searchRows, 1);
    EXPECT_EQ(kept.size(), 2) << "a delete with the active company selected removed rows";
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("Cannot currently delete the active company.")), 1);
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].value("Id"), before[0].value("Id"));
}

} // namespace
