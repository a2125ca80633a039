// The import dialog: items sorted by the clerk still delete and import their own buffer lines.
#include "framework/gui/XOQListView.h"
#include "integration/ImportFixture.h"
#include "integration/gui/udlgImport.h"

#include <QToolButton>

using namespace kyxtest;

namespace
{

// Puts a TdlgImport over a TImportSelection on the fixture's import object and checks the outcome
// in the list, in sDataBuffer and in the imported rows. Each test calls RefreshSettings, fills the
// buffer, builds the selection and then the dialog, selects rows and clicks a button. Boxes are
// answered from TDialogService, so an answer is queued before the click that raises its box. Rows
// are looked up by their name in column 1 once sorting or deleting may have moved them.
class DialogTest : public ImportTest
{
protected:
    QTreeWidgetItem* itemNamed(TdlgImport& dialog, const QString& name)
    {
        const auto found = dialog.lvImport->findItems(name, Qt::MatchExactly, 1);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(DialogTest, SortedListDeletesAndImportsThePickedDeals)
{
    import->RefreshSettings();
    import->sDataBuffer = MakeBufferLines({QStringLiteral("imp_Control=1,imp_Buyer1LastName=ALPHA,imp_VehVIN=V1"),
                                           QStringLiteral("imp_Control=2,imp_Buyer1LastName=BRAVO"),
                                           QStringLiteral("imp_Control=3,imp_Buyer1LastName=CHARLIE,"
                                                          "imp_Buyer1FirstName=C"),
                                           QStringLiteral("imp_Control=4,imp_Buyer1LastName=DELTA")});
    TImportSelection selection(*import, import->sDataBuffer);
    TdlgImport dialog(selection);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import Registration"));
    ASSERT_EQ(dialog.lvImport->topLevelItemCount(), 4);
    EXPECT_EQ(dialog.lvImport->topLevelItem(0)->text(2), QStringLiteral("V1"));
    EXPECT_EQ(dialog.lvImport->topLevelItem(0)->text(3), QStringLiteral("Available"));
    // Sorting moves the rows but not the buffer: CHARLIE is now row 1 in the list and still index
    // 2 in the buffer. A delete that used the row number would take index 1, which is BRAVO.
    dialog.lvImport->sortItems(1, Qt::DescendingOrder); // DELTA, CHARLIE, BRAVO, ALPHA
    ASSERT_EQ(dialog.lvImport->topLevelItem(1)->text(1), QStringLiteral("CHARLIE, C"));

    dialog.lvImport->topLevelItem(1)->setSelected(true);
    dialog.btnDelete->click();
    EXPECT_EQ(itemNamed(dialog, QStringLiteral("CHARLIE, C")), nullptr);
    ASSERT_EQ(import->sDataBuffer.size(), 3);
    // Three lines left would also be true if the wrong one had gone, so the controls are checked
    // too.
    for (const TBufferLine& line : import->sDataBuffer)
        EXPECT_NE(line.Control, QStringLiteral("3"));

    dialog.lvImport->clearSelection();
    itemNamed(dialog, QStringLiteral("ALPHA"))->setSelected(true);
    // ALPHA's VIN is kept as given, and the clerk is told.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("VIN \"V1\" has 2 characters, not 17"));
    dialog.btnImport->click();
    // Nothing pending means the VIN box came up and used the queued answer.
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(itemNamed(dialog, QStringLiteral("ALPHA"))->text(3), QStringLiteral("Successful"));
    EXPECT_EQ(itemNamed(dialog, QStringLiteral("BRAVO"))->text(3), QStringLiteral("Available"));
    EXPECT_EQ(column(QStringLiteral("1"), QStringLiteral("Own1LastName")), QStringLiteral("ALPHA"));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// After Import the dialog names, deal by deal, the values the import left out or kept although they look wrong;
// each deal's row carries the same lines.
TEST_F(DialogTest, ImportTellsPerDealWhatWasNotTaken)
{
    import->RefreshSettings();
    import->sDataBuffer = MakeBufferLines(
        {QStringLiteral("imp_Control=5,imp_Buyer1LastName=ECHO,imp_VehVIN=1HGCM82633A004352"),
         QStringLiteral("imp_Control=6,imp_Buyer1LastName=FOXTROT,imp_PurchaseDate=02/30/2026,imp_VehVIN=1HGCM82633AOO4352"),
         QStringLiteral("imp_Control=7,imp_Buyer1LastName=GOLF,imp_PurchasePrice=1.2.3")});
    TImportSelection selection(*import, import->sDataBuffer);
    TdlgImport dialog(selection);
    dialog.lvImport->selectAll();
    // One answer serves all three deals, because the dialog gathers its remarks into a single box.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Control 6 (FOXTROT)"));
    dialog.btnImport->click();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    ASSERT_EQ(TDialogService::Instance().Shown().size(), 1);
    const QString told = TDialogService::Instance().Shown().first().text;
    // 02/30/2026 has the right form but names no real day, so it is refused as a date.
    EXPECT_TRUE(told.contains(QLatin1String("Purchase Date \"02/30/2026\" is not a date MM/DD/YYYY; left empty.")))
        << told.toStdString();
    // The line break and three spaces tie the price remark to its own deal's heading.
    EXPECT_TRUE(told.contains(QLatin1String("Control 7 (GOLF):\n   Purchase Price \"1.2.3\"")));
    EXPECT_FALSE(told.contains(QLatin1String("ECHO")));
    // This VIN has the full 17 characters, so only the two letters O standing where ECHO's has
    // zeros give it away.
    EXPECT_TRUE(itemNamed(dialog, QStringLiteral("FOXTROT"))->toolTip(3).contains(QLatin1String("holds the letter O")));
    EXPECT_TRUE(itemNamed(dialog, QStringLiteral("ECHO"))->toolTip(3).isEmpty());
    // A refused value does not hold back its deal: all three are imported.
    EXPECT_EQ(rowCount(), 3);
}

} // namespace
