/*
 * Tests the layer that joins the validation engine to real Qt widgets: tab pages, newly made
 * windows and data grids. Each test installs a hook that is shared by the whole program, drives it
 * through a widget, and removes it or sets an empty one at the end. That last step matters, since
 * the hook could otherwise reach into later tests or hold an engine that is gone.
 */
#include "ControlsFixture.h"
#include "Lib/gui/CDVWidgetLayer.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "framework/gui/cKyxGrid.h"
#include "framework/gui/uCustomKyxForm.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ctltest;

TEST(CDVWidgetLayer, TabSheetsAreQTabWidgetPages)
{
    TCDVQtWidgetOps& ops = CDVInstallWidgetOps();
    QTabWidget tabs;
    auto* a = new QWidget;
    auto* b = new QWidget;
    // addTab makes the tab widget the parent of the page, so both pages are deleted with it.
    tabs.addTab(a, "Owner");
    tabs.addTab(b, "Vehicle");
    QLabel plain("text");
    EXPECT_TRUE(ops.IsTabSheet(b));
    EXPECT_FALSE(ops.IsTabSheet(&plain));
    // Any page can stand for its whole tab widget: asking a returns both pages in tab order.
    EXPECT_EQ(ops.Pages(a), (QList<QObject*>{a, b}));
    ops.SetActivePage(a, b);
    EXPECT_EQ(ops.ActivePage(a), b);
    ops.SetTabVisible(b, false);
    EXPECT_FALSE(ops.IsTabVisible(b));
    EXPECT_EQ(ops.Text(a), QStringLiteral("Owner"));
    ops.SetText(a, "Owners");
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("Owners"));
    ops.SetText(&plain, "other");
    EXPECT_EQ(plain.text(), QStringLiteral("other"));
    ops.SetImages({QIcon(), QIcon(QPixmap(8, 8))});
    ops.SetTabImage(a, 1);
    EXPECT_FALSE(tabs.tabIcon(0).isNull());
    // Only indexes 0 and 1 exist, so 7 clears the icon set just before.
    ops.SetTabImage(a, 7);
    EXPECT_TRUE(tabs.tabIcon(0).isNull());
    SetCDVWidgetOps(nullptr);
}

TEST(CDVWidgetLayer, WindowsAreCustomizedByTheSharedEngineWhenMade)
{
    Backend be;
    auto* phone = new QLabel("phone");
    be.Bind(nullptr, "[CUSTOMIZE frmCustom]\nactSetControl=lblPhone,Visible,FALSE\n[END]\n", QString());
    be.engine->SetTable(nullptr);
    be.engine->SetUIMode(true);
    // Must come before the form is made, because the customizing happens inside MakeKyxForm, after
    // the constructor has named the form and adopted the label.
    CDVInstallFormCustomizer(be.engine.get());
    struct Custom : TCustomKyxForm {
        explicit Custom(QLabel* label)
        {
            setObjectName("frmCustom");
            label->setParent(this);
            label->setObjectName("lblPhone");
        }
    };
    auto* form = MakeKyxForm<Custom>(phone);
    EXPECT_EQ(be.engine->RootContainer(), form);
    EXPECT_TRUE(phone->isHidden());
    delete form;
    // Removes the pointer to the engine before the backend that owns it goes out of scope.
    CDVInstallFormCustomizer(nullptr);
}

TEST(CDVWidgetLayer, ShiftClickResumesSuspendedEnginesOfTheGridsDataset)
{
    Backend be;
    QWidget root;
    be.Bind(&root, "[INIT]\nactRequire=OwnerName\n[END]\n");
    CDVInstallGridResumer();
    TKyxDBGrid grid;
    grid.SetDataSource(be.source.get());
    grid.resize(400, 200);
    ShowActive(grid);
    be.table->DisableControls();
    // The click must undo this suspension and run exactly one validation pass, which the counter
    // below records.
    be.engine->SetSuspended(true);
    int passes = 0;
    be.engine->OnAfterValidation = [&](TCDV*) { ++passes; };
    // Mouse events for cells go to the viewport, and visualRect gives its coordinates.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      grid.visualRect(grid.model()->index(1, 1)).center());
    EXPECT_FALSE(be.engine->Suspended());
    EXPECT_EQ(passes, 1);
    be.table->EnableControls();
    TKyxDBGrid::SetValidationResumer({});
}
