#include "support/GuiTestSupport.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "support/TestSupport.h"
#include "support/SqliteTrace.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <sqlite3.h>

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

// A table longer than a batch of the grid: the rows are read as the view needs them.
class LongGridTest : public GridTest
{
protected:
    static constexpr int kRows = 300;
    void SetUp() override
    {
        GridTest::SetUp();
        AddPlates(41, kRows);
        table->Refresh(); // the count changed behind the grid: it reads its rows again
    }
    void AddPlates(int from, int to)
    {
        Transaction tx(session, "plates");
        for (int i = from; i <= to; ++i)
            session.ExecSQL("insert into Plates.db (Id, Plate, Fee) values (:a, :b, :c)",
                            {i, QStringLiteral("P%1").arg(i, 3, 10, QChar(u'0')), qint64(i)}, Session::dbData);
        tx.Commit();
    }
    TKyxDatasetModel* Model() const { return grid->DatasetModel(); }
    QString PlateAt(int row) const { return Model()->index(row, 1).data().toString(); }
};

TEST_F(LongGridTest, OpensWithTheFirstRowsAndReadsTheRestAsTheViewAsks)
{
    ASSERT_GT(Model()->rowCount(), 0);
    EXPECT_LT(Model()->rowCount(), kRows);
    EXPECT_EQ(PlateAt(0), QStringLiteral("P001"));
    EXPECT_EQ(table->RecNo(), 1); // reading left the cursor where it was
    grid->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(Model()->rowCount(), TKyxDatasetModel::kBatchRows); // the view asked for the next rows
    while (Model()->canFetchMore(QModelIndex()))
        Model()->fetchMore(QModelIndex());
    ASSERT_EQ(Model()->rowCount(), kRows);
    for (int row : {0, 63, 64, 150, kRows - 1})
        EXPECT_EQ(PlateAt(row), QStringLiteral("P%1").arg(row + 1, 3, 10, QChar(u'0'))) << row;
    EXPECT_EQ(table->RecNo(), 1);
}

TEST_F(LongGridTest, ACursorMovedPastTheRowsReadIsFollowed)
{
    struct Case {
        const char* name;
        std::function<void(Table&)> move;
        int row;
    };
    const Case cases[] = {
        {"last", [](Table& t) { t.Last(); }, kRows - 1},
        {"locate", [](Table& t) { ASSERT_TRUE(t.Locate(QStringLiteral("Plate"), QStringLiteral("P200"))); }, 199},
        {"record number", [](Table& t) { t.SetRecNo(120); }, 119},
    };
    for (const Case& c : cases) {
        table->First();
        c.move(*table);
        EXPECT_EQ(Model()->CurrentRow(), c.row) << c.name;
        EXPECT_EQ(grid->currentIndex().row(), c.row) << c.name;
        EXPECT_EQ(PlateAt(c.row), table->FieldByName("Plate")->AsString()) << c.name;
        const int passed = c.row / 2; // a row read on the way, shown only now
        EXPECT_EQ(PlateAt(passed), QStringLiteral("P%1").arg(passed + 1, 3, 10, QChar(u'0'))) << c.name;
    }
    grid->setCurrentIndex(Model()->index(kRows - 2, 1));
    EXPECT_EQ(table->FieldByName("Plate")->AsString(), QStringLiteral("P299"));
}

TEST_F(LongGridTest, DeletesFiltersAndRowsAddedElsewhereAreShown)
{
    table->Locate(QStringLiteral("Plate"), QStringLiteral("P002"));
    table->Delete();
    EXPECT_EQ(PlateAt(1), QStringLiteral("P003"));
    EXPECT_EQ(Model()->CurrentRow(), 1);

    table->OnFilterRecord = [](Dataset& d, bool& accept) { accept = d.FieldByName("Id")->AsInteger() % 100 == 0; };
    table->SetFiltered(true);
    ASSERT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(PlateAt(2), QStringLiteral("P300"));
    table->SetFiltered(false);
    EXPECT_EQ(PlateAt(0), QStringLiteral("P001"));

    session.ExecSQL("delete from Plates.db where Id = 1", {}, Session::dbData);
    table->Refresh();
    EXPECT_EQ(PlateAt(0), QStringLiteral("P003"));
}

TEST_F(LongGridTest, AHeldModelReadsOnceAndLetsGoOfAClosedDatasetsFields)
{
    QSignalSpy resets(Model(), &QAbstractItemModel::modelReset);
    {
        const TKyxDatasetModel::Hold hold(*Model());
        table->OnFilterRecord = [](Dataset& d, bool& accept) { accept = d.FieldByName("Id")->AsInteger() > 250; };
        table->SetFiltered(true);
        table->Refresh();
        Model()->Reload();
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(PlateAt(0), QStringLiteral("P001")); // still the rows as they were
        table->Close();
        EXPECT_EQ(Model()->columnCount(), 0); // the closed table's fields are no longer shown
        table->Open();
        table->Last();
    }
    EXPECT_EQ(resets.count(), 2); // the close, then the one reading
    EXPECT_EQ(PlateAt(0), QStringLiteral("P251"));
    EXPECT_EQ(Model()->CurrentRow(), 49);
    EXPECT_EQ(grid->currentIndex().row(), 49);
}

// A list sorted by a text column, its names tied and in both cases, with the cursor sent far past the rows read (as
// a clerk's sort returns to the row he was on): the rows the grid passes on the way are the list's rows in its
// order, each once, and the cursor stays on its record.
class SortedGridTest : public GridTest
{
protected:
    static constexpr int kRows = 2000;
    void SetUp() override
    {
        GridTest::SetUp();
        Transaction tx(session, "plates");
        for (int i = 41; i <= kRows; ++i) {
            const QString plate =
                (i % 3 == 0 ? QStringLiteral("p") : QStringLiteral("P")) + QString::number((i * 7) % 300);
            session.ExecSQL("insert into Plates.db (Id, Plate, Fee) values (:a, :b, :c)", {i, plate, qint64(i)},
                            Session::dbData);
        }
        tx.Commit();
    }
    TKyxDatasetModel* Model() const { return grid->DatasetModel(); }
    // The Ids as one plain read of the order gives them, the even ones only when filtered.
    std::vector<int> PlainOrder(bool descending, bool evenOnly)
    {
        const QString direction = descending ? QStringLiteral(" desc") : QString();
        Query plain(&session, Session::dbData,
                    QStringLiteral("select Id from Plates.db order by Plate collate nocase%1, Plate%1, rowid")
                        .arg(direction));
        plain.Open();
        std::vector<int> ids;
        for (; !plain.Eof(); plain.Next()) {
            const int id = plain.FieldByName("Id")->AsInteger();
            if (!evenOnly || id % 2 == 0)
                ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(SortedGridTest, RowsPassedOnTheWayToAFarCursorAreTheListsRowsInOrder)
{
    struct Case {
        const char* name;
        bool descending;
        bool evenOnly; // a filter of this program
    };
    for (const Case& c : {Case{"ascending", false, false}, Case{"descending", true, false},
                          Case{"filtered", false, true}}) {
        Query query(&session, Session::dbData, "select * from Plates.db");
        query.SetOrderBy("Plate", c.descending, {"Plate COLLATE NOCASE", "Plate"});
        if (c.evenOnly) {
            query.OnFilterRecord = [](Dataset& d, bool& accept) { accept = d.FieldByName("Id")->AsInteger() % 2 == 0; };
            query.SetFiltered(true);
        }
        query.Open();
        DataSource listSource(&query);
        grid->SetDataSource(&listSource);
        const std::vector<int> expected = PlainOrder(c.descending, c.evenOnly);
        const int far = int(expected.size()) * 3 / 4;
        ASSERT_TRUE(query.Locate("Id", expected[std::size_t(far)])) << c.name;
        EXPECT_EQ(Model()->CurrentRow(), far) << c.name;
        EXPECT_EQ(grid->currentIndex().row(), far) << c.name;
        EXPECT_EQ(query.FieldByName("Id")->AsInteger(), expected[std::size_t(far)]) << c.name;
        while (Model()->canFetchMore(QModelIndex()))
            Model()->fetchMore(QModelIndex());
        ASSERT_EQ(Model()->rowCount(), int(expected.size())) << c.name;
        for (int row = 0; row < Model()->rowCount(); ++row)
            ASSERT_EQ(Model()->index(row, 0).data().toInt(), expected[std::size_t(row)]) << c.name << " row " << row;
        EXPECT_EQ(Model()->CurrentRow(), far) << c.name;
        grid->SetDataSource(nullptr);
    }
}

// A sort that sends the cursor far past the rows read (the clerk's row kept): the grid reads the rows it shows and
// their places, not every row before the cursor; a row far up the list, shown or clicked later, is still the
// list's row of that place.
TEST_F(SortedGridTest, AFarCursorHasTheGridReadOnlyTheRowsItShows)
{
    KYX_SQLITE_ONLY("the rows read are counted with the embedded engine's own trace");
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        Query query(&session, Session::dbData, "select * from Plates.db");
        query.SetOrderBy("Plate", descending, {"Plate COLLATE NOCASE", "Plate"});
        query.Open();
        DataSource listSource(&query);
        grid->SetDataSource(&listSource);
        const std::vector<int> expected = PlainOrder(descending, false);
        const int far = int(expected.size()) * 3 / 4;
        int rowsGiven = 0;
        {
            RowsGiven rows(session);
            ASSERT_TRUE(query.Locate("Id", expected[std::size_t(far)]));
            QApplication::processEvents();
            for (int row = far - 30; row <= far; ++row)
                ASSERT_EQ(Model()->index(row, 0).data().toInt(), expected[std::size_t(row)]) << row;
            rowsGiven = rows.Count();
        }
        // the rows shown, a page of the rows after them and a batch of places: fewer than the rows before it
        EXPECT_LT(rowsGiven, far);
        EXPECT_EQ(Model()->CurrentRow(), far);
        if (Model()->rowCount() <= far + 30)
            Model()->fetchMore(QModelIndex()); // the rows after it, as the view asks for them when shown
        for (int row = far + 1; row <= far + 30; ++row)
            ASSERT_EQ(Model()->index(row, 0).data().toInt(), expected[std::size_t(row)]) << row;
        for (const int row : {far / 3, 70, far - 200}) {
            EXPECT_EQ(Model()->index(row, 0).data().toInt(), expected[std::size_t(row)]) << row;
            Model()->MoveTo(row);
            EXPECT_EQ(query.FieldByName("Id")->AsInteger(), expected[std::size_t(row)]) << row;
            EXPECT_EQ(Model()->CurrentRow(), row);
        }
        grid->SetDataSource(nullptr);
    }
}

// Scrolling up from a far cursor into the rows the grid only counted, after rows changed elsewhere meanwhile: the
// rows just before the cursor are the ones before it in the list as it stands now, the cursor keeps its record,
// and every row shown anywhere is a row of the list in its order, each once (a row that left the list leaves at
// most a blank behind).
TEST_F(SortedGridTest, ScrollingUpFromAFarCursorShowsTheListsRowsAsTheyStand)
{
    struct Case {
        const char* name;
        QString change; // run after the cursor is placed, before the rows above it are shown
    };
    const Case cases[] = {
        {"unchanged", {}},
        {"a row above deleted elsewhere", QStringLiteral("delete from Plates.db where Id = %1")},
        {"a row above renamed to the top elsewhere", QStringLiteral("update Plates.db set Plate = 'A' where Id = %1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Query query(&session, Session::dbData, "select * from Plates.db");
        query.SetOrderBy("Plate", false, {"Plate COLLATE NOCASE", "Plate"});
        query.Open();
        DataSource listSource(&query);
        grid->SetDataSource(&listSource);
        const std::vector<int> before = PlainOrder(false, false);
        const int far = int(before.size()) * 3 / 4;
        const int id = before[std::size_t(far)];
        ASSERT_TRUE(query.Locate("Id", id));
        ASSERT_EQ(Model()->CurrentRow(), far);
        if (!c.change.isEmpty())
            session.ExecSQL(c.change.arg(before[std::size_t(far / 2)]), {}, Session::dbData);
        std::vector<int> now = PlainOrder(false, false);
        if (c.change.startsWith(QLatin1String("update"))) // a changed row keeps its place until the list is read again
            now = before;
        const auto at = std::size_t(std::find(now.begin(), now.end(), id) - now.begin());
        for (int back = 1; back <= 40; ++back)
            ASSERT_EQ(Model()->index(far - back, 0).data().toInt(), now[at - std::size_t(back)]) << back;
        std::vector<std::size_t> places;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            const QString shown = Model()->index(row, 0).data().toString();
            if (shown.isEmpty())
                continue;
            const auto place = std::find(now.begin(), now.end(), shown.toInt());
            ASSERT_NE(place, now.end()) << row;
            places.push_back(std::size_t(place - now.begin()));
        }
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
        EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());
        EXPECT_GE(places.size() + 1, std::size_t(far + 1)); // at most one blank
        EXPECT_EQ(Model()->CurrentRow(), far);
        EXPECT_EQ(query.FieldByName("Id")->AsInteger(), id);
        grid->SetDataSource(nullptr);
    }
}
