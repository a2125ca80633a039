// The list grid through the mouse and keyboard: Ctrl-clicked rows are remembered in the order picked (and
// forgotten when clicked again), a title click asks for a sort by that column's field, Delete is handed on.
#include "screens/lists/uListGrid.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// Sends synthetic clicks and keys to a shown TListGrid and checks its selection list and signals.
// Records flow from the query through source to the grid's model, so SetUp fills the table before
// opening the query and attaches the data source after that. TearDown detaches the model while
// source and query still exist.
class ListGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbCompany, scratch.path());
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"),
                    {{QStringLiteral("Control"), ftString, 10, false}, {QStringLiteral("VehMake"), ftString, 10, false}}, {});
        for (int i = 1; i <= 5; ++i)
            session.ExecSQL(QStringLiteral("insert into Regt values (?1, 'M')"), {QStringLiteral("C%1").arg(i)},
                            Session::dbCompany);
        query.SetSQL(QStringLiteral("select * from regt.db"));
        query.Open();
        source.SetDataSet(&query);
        grid.GridModel()->SetColumns({TListColumn{QStringLiteral("Control"), 60, QStringLiteral("Control"), true},
                                      TListColumn{QStringLiteral("VehMake"), 60, QStringLiteral("Make"), true}});
        grid.GridModel()->SetDataSource(&source);
        grid.resize(400, 300);
        guitest::ShowActive(grid);
    }
    void TearDown() override { grid.GridModel()->SetDataSource(nullptr); }
    void CtrlClick(int row)
    {
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the grid itself.
        const QRect cell = grid.visualRect(grid.GridModel()->index(row, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }

    kyxtest::ScratchDir scratch;
    Session session{QStringLiteral("list-grid-test")};
    Query query{&session, Session::dbCompany};
    DataSource source;
    TListGrid grid;
};

} // namespace

TEST_F(ListGridTest, RowsAreRememberedInTheOrderPicked)
{
    // The picks are out of row order on purpose: a list sorted by row would give 0, 2, 3 and fail.
    for (int row : {3, 0, 2})
        CtrlClick(row);
    EXPECT_EQ(grid.SelectedRowsInOrder(), (QList<int>{3, 0, 2}));
    // This click takes row 0 out of the selection yet still makes it the current row, as checked
    // below.
    CtrlClick(0); // picked again: no longer selected
    EXPECT_EQ(grid.SelectedRowsInOrder(), (QList<int>{3, 2}));
    // The current row is the query's current record.
    EXPECT_EQ(grid.GridModel()->CurrentRow(), 0);
    grid.GridModel()->Reload();
    EXPECT_TRUE(grid.SelectedRowsInOrder().isEmpty()); // read again: nothing stays selected
}

TEST_F(ListGridTest, TitleClicksAndTheDeleteKeyAreHandedOn)
{
    QSignalSpy sort(&grid, &TListGrid::sortRequested);
    QSignalSpy del(&grid, &TListGrid::deletePressed);
    const QHeaderView* header = grid.horizontalHeader();
    // The header takes clicks in its own viewport; the point lies five pixels into the second
    // section, halfway down.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    // Stops here unless one signal came, since the next line reads its argument.
    ASSERT_EQ(sort.count(), 1);
    // The signal carries the field name VehMake, not the shown title Make.
    EXPECT_EQ(sort.at(0).at(0).toString(), QStringLiteral("VehMake"));
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(del.count(), 1);
}
