// The import dialog: items sorted by the clerk still delete and import their own buffer lines.
#include "framework/gui/XOQListView.h"
#include "integration/ImportFixture.h"
#include "integration/gui/udlgImport.h"

#include <QToolButton>

using namespace kyxtest;

namespace
{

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
    dialog.lvImport->sortItems(1, Qt::DescendingOrder); // DELTA, CHARLIE, BRAVO, ALPHA
    ASSERT_EQ(dialog.lvImport->topLevelItem(1)->text(1), QStringLiteral("CHARLIE, C"));

    dialog.lvImport->topLevelItem(1)->setSelected(true);
    dialog.btnDelete->click();
    EXPECT_EQ(itemNamed(dialog, QStringLiteral("CHARLIE, C")), nullptr);
    ASSERT_EQ(import->sDataBuffer.size(), 3);
    for (const TBufferLine& line : import->sDataBuffer)
        EXPECT_NE(line.Control, QStringLiteral("3"));

    dialog.lvImport->clearSelection();
    itemNamed(dialog, QStringLiteral("ALPHA"))->setSelected(true);
    dialog.btnImport->click();
    EXPECT_EQ(itemNamed(dialog, QStringLiteral("ALPHA"))->text(3), QStringLiteral("Successful"));
    EXPECT_EQ(itemNamed(dialog, QStringLiteral("BRAVO"))->text(3), QStringLiteral("Available"));
    EXPECT_EQ(column(QStringLiteral("1"), QStringLiteral("Own1LastName")), QStringLiteral("ALPHA"));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
