// The clerk keeps the name lists: an owner added from the menu with the keys and marked a favourite, a
// lienholder added (private), an insurance company added, each window closed with Ctrl+F4; the insurers' list
// ordered by a click on its Name title.
#include "JourneyDriver.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace
{

using namespace journey;

// Reads the table afresh on each call, so a wait can call it again and again until a save shows
// up. The rows come ordered by Id, which makes the first one the lowest Id. The name goes into the
// statement as text between double quotes, so pass only a plain table name.
QList<QVariantMap> Table(Workstation& ws, const QString& table)
{
    return Rows(ws.DatabaseWith(table), QStringLiteral("SELECT * FROM \"%1\" ORDER BY Id").arg(table));
}

// Searches the form's children at every depth by object name, and gives null when no line edit has
// exactly that name.
QLineEdit* Edit(QWidget* form, const char* name)
{
    return form->findChild<QLineEdit*>(QString::fromLatin1(name));
}

TEST(NameMaintenance, OwnerLienholderAndInsurerAddedFromTheMenu)
{
    Workstation ws;
    // Filled inside the run and checked after it. A failed ASSERT in there leaves only the lambda,
    // so the checks below still run, and a list that was never filled fails its size check.
    QList<QVariantMap> owners, favourites, liens, insurers;
    QStringList sortedNames;
    QString currentName;
    const int code = ws.Run([&](TfrmParent& main) {
        QWidget* form = OpenFromMenu(main, QStringLiteral("Owners"), QStringLiteral("frmOwnerMaintenance"));
        ASSERT_NE(form, nullptr) << "owner maintenance did not open";
        Shot(form, QStringLiteral("names-1-owners"), true);
        Focus(form);
        Key(form, Qt::Key_N, Qt::ControlModifier);
        // Typed in lower case but expected in capitals: "doe" must be stored as DOE in Name, and
        // "jane" as JANE in Owner2Name.
        Type(Edit(form, "edtLastName"), QStringLiteral("doe"));
        Type(Edit(form, "edtFName"), QStringLiteral("jane"));
        Type(Edit(form, "edtResAddress1"), QStringLiteral("12 main st"));
        Type(Edit(form, "edtLicense"), QStringLiteral("12345678"));
        Shot(form, QStringLiteral("names-2-new-owner"), true);
        Key(Edit(form, "edtLicense"), Qt::Key_S, Qt::ControlModifier);
        // The wait's result is not looked at: if no row comes within 5 seconds, the copy taken
        // next is empty and the size check fails.
        WaitFor([&] { return !Table(ws, QStringLiteral("Owner")).isEmpty(); }, 5000);
        owners = Table(ws, QStringLiteral("Owner"));
        // Add to the favourites, as the Favorites button's "Add" does, for the saved (selected) row.
        form->findChild<QAction*>(QStringLiteral("actAddFavorites"))->trigger();
        // With no row, value(0) gives an empty map rather than reading past the end, so the
        // condition is just false and the wait goes on.
        WaitFor([&] { return Table(ws, QStringLiteral("Owner")).value(0).value("Favorite").toString() == "Y"; }, 5000);
        // A second copy, so the checks can tell that marking the favourite changed the one row and
        // added no other.
        favourites = Table(ws, QStringLiteral("Owner"));
        Shot(form, QStringLiteral("names-3-owner-favourite"), true);
        Key(form, Qt::Key_F4, Qt::ControlModifier);

        form = OpenFromMenu(main, QStringLiteral("Lienholders"), QStringLiteral("frmLienMaintenance"));
        ASSERT_NE(form, nullptr) << "lien maintenance did not open";
        Focus(form);
        Key(form, Qt::Key_N, Qt::ControlModifier);
        Type(Edit(form, "edtLienCode"), QStringLiteral("pnc1"));
        Type(Edit(form, "edtName"), QStringLiteral("pnc bank"));
        Type(Edit(form, "edtAddr1"), QStringLiteral("1 bank plaza"));
        Key(Edit(form, "edtAddr1"), Qt::Key_S, Qt::ControlModifier);
        // Picks the row by its code in capitals, though "pnc1" was typed, so other lienholders in
        // the table do not disturb the count of one.
        const auto pnc = [&] {
            return Rows(ws.DatabaseWith(QStringLiteral("Lien")), QStringLiteral("SELECT * FROM Lien WHERE LienCode = 'PNC1'"));
        };
        WaitFor([&] { return !pnc().isEmpty(); }, 5000);
        liens = pnc();
        Shot(form, QStringLiteral("names-4-lienholders"), true);
        Key(form, Qt::Key_F4, Qt::ControlModifier);

        form = OpenFromMenu(main, QStringLiteral("Insurance Companies"), QStringLiteral("frmInsuranceMaintenance"));
        ASSERT_NE(form, nullptr) << "insurance maintenance did not open";
        Focus(form);
        Key(form, Qt::Key_N, Qt::ControlModifier);
        Type(Edit(form, "edtCode"), QStringLiteral("prog"));
        Type(Edit(form, "edtName"), QStringLiteral("progressive"));
        Key(Edit(form, "edtName"), Qt::Key_S, Qt::ControlModifier);
        const auto prog = [&] {
            return Rows(ws.DatabaseWith(QStringLiteral("InsCo")), QStringLiteral("SELECT * FROM InsCo WHERE Code = 'PROG'"));
        };
        WaitFor([&] { return !prog().isEmpty(); }, 5000);
        insurers = prog();
        // A click on the Name title orders the list by name and keeps the saved company current.
        auto* grid = form->findChild<QTableView*>(QStringLiteral("gridPickList"));
        ASSERT_NE(grid, nullptr);
        // Stays -1 when no title reads "Name", which the check after the loop catches before the
        // column is used.
        int nameColumn = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Name"))
                nameColumn = c;
        }
        ASSERT_GE(nameColumn, 0) << "no Name title";
        // Emits the header's own signal, so no mouse position is needed; the events are then
        // processed before the rows are read.
        grid->horizontalHeader()->sectionClicked(nameColumn);
        QCoreApplication::processEvents();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            sortedNames << grid->model()->index(r, nameColumn).data().toString();
        // With no current row the index is invalid and the text empty, so the comparison with
        // PROGRESSIVE fails.
        currentName = grid->model()->index(grid->currentIndex().row(), nameColumn).data().toString();
        Shot(form, QStringLiteral("names-5-insurers"), true);
        Key(form, Qt::Key_F4, Qt::ControlModifier);
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    // Must stop the test here if it fails, since the lines below index the first row.
    ASSERT_EQ(owners.size(), 1);
    EXPECT_EQ(owners[0].value("Name").toString(), QStringLiteral("DOE"));
    EXPECT_EQ(owners[0].value("Owner2Name").toString(), QStringLiteral("JANE"));
    EXPECT_EQ(owners[0].value("ResAddress1").toString(), QStringLiteral("12 MAIN ST"));
    EXPECT_EQ(owners[0].value("License").toString(), QStringLiteral("12345678")); // kept as typed, in clear
    EXPECT_EQ(owners[0].value("Migration").toString(), QStringLiteral("Y"));
    EXPECT_GE(owners[0].value("Id").toInt(), 1);
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites[0].value("Favorite").toString(), QStringLiteral("Y"));
    ASSERT_EQ(liens.size(), 1);
    EXPECT_EQ(liens[0].value("LienCode").toString(), QStringLiteral("PNC1"));
    EXPECT_EQ(liens[0].value("Name").toString(), QStringLiteral("PNC BANK"));
    // No step above sets this; a lienholder added this way must get it by itself.
    EXPECT_EQ(liens[0].value("Private").toInt(), 1);
    EXPECT_EQ(liens[0].value("Migration").toString(), QStringLiteral("Y"));
    ASSERT_EQ(insurers.size(), 1);
    EXPECT_EQ(insurers[0].value("Code").toString(), QStringLiteral("PROG"));
    EXPECT_EQ(insurers[0].value("Name").toString(), QStringLiteral("PROGRESSIVE"));
    // A single row is in order however the click worked, so the comparison needs at least two.
    ASSERT_GT(sortedNames.size(), 1) << "the list holds only the new company";
    // The expected order is a sorted copy of what the grid showed. Case is ignored and the sort is
    // stable, so "Acme" and "ACME" may stand either way round without failing.
    QStringList byName = sortedNames;
    std::stable_sort(byName.begin(), byName.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(sortedNames, byName);
    EXPECT_EQ(currentName, QStringLiteral("PROGRESSIVE"));
}

} // namespace
