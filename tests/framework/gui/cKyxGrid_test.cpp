#include "support/GuiTestSupport.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace kyx::db;

class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbData, dir.path());
        CreateTable(session, Session::dbData, "Plates.db",
                    {{"Id", ftInteger, 0, true}, {"Plate", ftString, 10, false}, {"Fee", ftCurrency, 0, false}},
                    {{QString(), "Id", ixPrimary | ixUnique}});
        for (int i = 1; i <= 40; ++i)
            session.ExecSQL("insert into Plates.db (Id, Plate, Fee) values (:a, :b, :c)",
                            {i, QStringLiteral("P%1").arg(i, 3, 10, QChar(u'0')), qint64(i) * 12500});
        table = std::make_unique<Table>(&session, Session::dbData, "Plates");
        table->Open();
        source = std::make_unique<DataSource>(table.get());
        auto* layout = new QVBoxLayout(&window);
        grid = new TKyxDBGrid(&window);
        layout->addWidget(grid);
        grid->SetDataSource(source.get());
        window.resize(400, 300);
        guitest::ShowActive(window);
    }
    void TearDown() override { TKyxDBGrid::SetValidationResumer({}); }

    kyxtest::ScratchDir dir;
    Session session;
    std::unique_ptr<Table> table;
    std::unique_ptr<DataSource> source;
    QWidget window;
    TKyxDBGrid* grid = nullptr;
};

TEST_F(GridTest, ShowsTheRowsAndFollowsTheCursor)
{
    TKyxDatasetModel* model = grid->DatasetModel();
    ASSERT_EQ(model->rowCount(), 40);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Plate"));
    EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("P003"));
    EXPECT_EQ(table->RecNo(), 1); // reading the rows left the cursor where it was
    table->MoveBy(4);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    grid->setCurrentIndex(model->index(9, 1));
    EXPECT_EQ(table->FieldByName("Plate")->AsString(), QStringLiteral("P010"));
}

TEST_F(GridTest, PostedChangesAndNewRowsShow)
{
    table->Edit();
    table->FieldByName("Plate")->SetAsString("NEW1");
    table->Post();
    EXPECT_EQ(grid->DatasetModel()->index(0, 1).data().toString(), QStringLiteral("NEW1"));
    table->Append();
    table->FieldByName("Id")->SetAsInteger(41);
    table->Post();
    EXPECT_EQ(grid->DatasetModel()->rowCount(), 41);
}

TEST_F(GridTest, ScrollingAMultiSelectionClearsItFirst)
{
    grid->SetMultiSelect(true);
    grid->clearSelection();
    grid->selectionModel()->select(grid->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(grid->SelectedRows(), (QList<int>{1, 2, 3}));
    QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_TRUE(grid->SelectedRows().isEmpty());

    grid->selectionModel()->select(grid->model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(grid->SelectedRows().isEmpty());
}

TEST_F(GridTest, ShiftClickOnADatasetWithDisabledControlsResumesValidation)
{
    QList<Dataset*> resumed;
    TKyxDBGrid::SetValidationResumer([&](Dataset& d) { resumed << &d; });
    const QPoint cell = grid->visualRect(grid->model()->index(2, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell);
    EXPECT_TRUE(resumed.isEmpty()); // controls enabled: nothing to resume
    table->DisableControls();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, cell);
    EXPECT_TRUE(resumed.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell);
    EXPECT_EQ(resumed, (QList<Dataset*>{table.get()}));
    table->EnableControls();
}
