// The clerk's list of a busy dealership: three thousand deals, listed newest control number first. The clerk
// narrows the list to control numbers far down it with the search, walks those rows with the arrow and page keys,
// clears the search and pages down through the whole list from the top, then has the list show only the
// incomplete deals while standing on one far down (the list keeps that deal current) and walks from there; the
// list closed and opened again shows every deal once more.
// At every step the row the list stands on, the rows around it and the deal the list would open are the ones
// the stored order puts there: none skipped, none shown twice. Runs on either engine.
#include "JourneyDeal.h"

#include "platform/db/Transaction.h"
#include "screens/lists/uListGrid.h"

#include <QTableView>
#include <iostream>

namespace
{

using namespace journey;

constexpr int kDealsDealListWalk = 3000;

QString ControlOf(int i)
{
    return QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0'));
}

// Odd deals are incomplete, even ones are saved and waiting to be sent.
QString StatusOf(int i)
{
    return i % 2 == 1 ? QStringLiteral("I") : QStringLiteral("N");
}

// The deals written straight into the company's registration table, in one transaction, in no useful order.
void StoreDeals(const QString& databaseFile)
{
    kyx::db::Session session(QStringLiteral("journey-writer"));
    session.OpenDatabase(QStringLiteral("journey"), QFileInfo(databaseFile).absolutePath());
    kyx::db::Transaction work(session, QStringLiteral("journey deals"));
    for (int n = 0; n < kDealsDealListWalk; ++n) {
        const int i = 1 + (n * 7919) % kDealsDealListWalk; // every deal once, scattered
        session.ExecSQL(QStringLiteral("insert into Regt (Id, Control, TransactionStatus, VehColor, Own1Type, "
                                       "Own1FirstName, Own1LastName, VehVIN) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {i, ControlOf(i), StatusOf(i), QStringLiteral("TR2"), QStringLiteral("I"),
                         QStringLiteral("PAT"), QStringLiteral("OWNER%1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("1FTFW1E5%1").arg(i, 9, 10, QLatin1Char('0'))},
                        QStringLiteral("journey"));
    }
    work.Commit();
}

TListGrid* Grid()
{
    return Find<TListGrid>(QStringLiteral("gridPickList"));
}

int ControlColumn()
{
    const QAbstractItemModel* m = Grid()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String("Control No"))
            return c;
    return 0;
}

QString Shown(int row)
{
    return Grid()->model()->index(row, ControlColumn()).data().toString().trimmed();
}

// What the list stands on, as the clerk sees it and as an Open would take it.
struct Place {
    int row = -1;
    QString shown;   // the control number in the grid's current row
    QString current; // the control number of the list query's current record
};

Place Here()
{
    Place p;
    TListGrid* grid = Grid();
    p.row = grid->currentIndex().row();
    p.shown = p.row >= 0 ? Shown(p.row) : QString();
    if (kyx::db::Dataset* ds = grid->GridModel()->DataSet(); ds != nullptr && ds->Active())
        if (kyx::db::Field* f = ds->FindField(QStringLiteral("Control")))
            p.current = f->AsString().trimmed();
    return p;
}

// The list as the stored rows order it: control numbers of the deals that pass, highest first.
QStringList Expected(const std::function<bool(int)>& passes)
{
    QStringList controls;
    for (int i = kDealsDealListWalk; i >= 1; --i)
        if (passes(i))
            controls << ControlOf(i);
    return controls;
}

// One step of the walk: the key pressed on the grid, and where the list must then stand.
struct Step {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool(int before, int after)> moved; // the row it moved to, from the row it stood on
};

bool OneDown(int before, int after) { return after == before + 1; }
bool OneUp(int before, int after) { return after == before - 1; }
bool PageDown(int before, int after) { return after > before + 1; }
bool PageUp(int before, int after) { return after < before - 1 || (before <= 1 && after == 0); }
bool Top(int, int after) { return after == 0; }

// Presses each key on the grid; after each the list must stand on a row further as the key says, show there the
// deal the order puts there, have that deal current, and show the rows on either side in order.
void Walk(const QString& leg, const QStringList& expected, const QList<Step>& steps)
{
    TListGrid* grid = Grid();
    for (const Step& step : steps) {
        const int before = grid->currentIndex().row();
        Focus(grid);
        Key(grid, step.key, step.modifiers);
        WaitFor([&] { return step.moved(before, grid->currentIndex().row()); }, 5000);
        const Place p = Here();
        const std::string where = leg.toStdString() + ", " + step.what + " from row " + std::to_string(before);
        ASSERT_TRUE(step.moved(before, p.row)) << where << ": the list went to row " << p.row;
        ASSERT_LT(p.row, expected.size()) << where;
        EXPECT_EQ(p.shown, expected[p.row]) << where;
        EXPECT_EQ(p.current, expected[p.row]) << where << ": the deal an Open would take";
        const int last = std::min<int>(int(expected.size()), grid->model()->rowCount()) - 1;
        for (int r = std::max(0, p.row - 3); r <= std::min(last, p.row + 3); ++r)
            EXPECT_EQ(Shown(r), expected[r]) << where << ": row " << r;
    }
}

QRadioButton* StatusFilter(const QString& caption)
{
    if (auto* group = Find<QWidget>(QStringLiteral("grpFilter")))
        for (QRadioButton* b : group->findChildren<QRadioButton*>())
            if (Plain(b->text()) == caption)
                return b;
    return nullptr;
}

TEST(DealListWalk, ThousandsOfDealsWalkedAfterASearchAndALocateFarDown)
{
    Workstation ws;
    ws.Run([&](TfrmParent& main) {
        const QString regt = ws.DatabaseWith(QStringLiteral("Regt"));
        ASSERT_FALSE(regt.isEmpty()) << "the company has no registration table";
        // The list the log-on may have opened shows what was stored when it opened: the deals are stored
        // while no list is open (as by another workstation before this clerk opens the list).
        if (QPointer<QWidget> open = Find<QWidget>(QStringLiteral("frmRegtList"))) {
            open->findChild<QAction*>(QStringLiteral("MaintExit"))->trigger();
            WaitFor([&] { return open == nullptr || !open->isVisible(); }, 5000);
        }
        StoreDeals(regt);
        DealDesk desk(ws, main);
        ASSERT_NE(desk.OpenList(), nullptr) << "the registration list did not open";
        ASSERT_TRUE(WaitFor([] { return Grid() != nullptr && Grid()->model()->rowCount() > 0; }, 10000))
            << Rows(regt, QStringLiteral("SELECT COUNT(*) AS n FROM Regt")).value(0).value("n").toInt()
 << " deals stored";
        const QStringList all = Expected([](int) { return true; });
        EXPECT_EQ(Shown(0), all[0]) << "the highest control number heads the list";

        // Far down: the search narrows the list to control numbers 10000500 to 10000599.
        Search(QStringLiteral("Control"), QStringLiteral("100005"));
        const QStringList narrowed = Expected([](int i) { return i >= 500 && i <= 599; });
        ASSERT_TRUE(WaitFor([&] { return Grid()->model()->rowCount() > 0 && Shown(0) == narrowed[0]; }, 5000))
            << "the search shows " << Grid()->model()->rowCount() << " rows from " << Shown(0).toStdString();
        Grid()->setCurrentIndex(Grid()->model()->index(0, ControlColumn()));
        Walk(QStringLiteral("the search's rows"), narrowed,
             {{"Down", Qt::Key_Down, {}, OneDown},
              {"Down", Qt::Key_Down, {}, OneDown},
              {"Up", Qt::Key_Up, {}, OneUp},
              {"Page Down", Qt::Key_PageDown, {}, PageDown},
              {"Page Down", Qt::Key_PageDown, {}, PageDown},
              {"Page Down", Qt::Key_PageDown, {}, PageDown},
              {"Page Up", Qt::Key_PageUp, {}, PageUp},
              {"Down", Qt::Key_Down, {}, OneDown},
              {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, Top}});

        // The search cleared: the whole list from its top, paged through well past its first batches.
        Search(QStringLiteral("Control"), QString());
        ASSERT_TRUE(WaitFor([&] { return Grid()->model()->rowCount() > 0 && Shown(0) == all[0]; }, 5000))
            << "the cleared search shows " << Grid()->model()->rowCount() << " rows from " << Shown(0).toStdString();
        Grid()->setCurrentIndex(Grid()->model()->index(0, ControlColumn()));
        QList<Step> paging;
        for (int n = 0; n < 25; ++n)
            paging.append({"Page Down", Qt::Key_PageDown, {}, PageDown});
        paging.append({"Down", Qt::Key_Down, {}, OneDown});
        paging.append({"Up", Qt::Key_Up, {}, OneUp});
        paging.append({"Page Up", Qt::Key_PageUp, {}, PageUp});
        Walk(QStringLiteral("the whole list"), all, paging);

        // Standing on an incomplete deal far down, the clerk has the list show the incomplete deals only: the
        // list finds that deal again among them and stands on it.
        if (StatusOf(Here().current.toInt() - 10000000) != QLatin1String("I"))
            Walk(QStringLiteral("to an incomplete deal"), all, {{"Down", Qt::Key_Down, {}, OneDown}});
        const QString far = Here().current;
        ASSERT_FALSE(far.isEmpty());
        ASSERT_EQ(StatusOf(far.toInt() - 10000000), QStringLiteral("I")) << far.toStdString();
        QRadioButton* incomplete = StatusFilter(QStringLiteral("Incomplete"));
        ASSERT_NE(incomplete, nullptr);
        Click(incomplete);
        WaitFor([&] { return incomplete->isChecked() && Here().shown == far; }, 5000);
        const QStringList odd = Expected([](int i) { return StatusOf(i) == QLatin1String("I"); });
        const Place located = Here();
        std::cout << "Located " << far.toStdString() << " at row " << located.row << " of the incomplete deals" << std::endl;
        EXPECT_EQ(located.current, far) << "the list lost the deal it stood on";
        EXPECT_EQ(located.shown, far) << "the grid does not show the deal the list stands on";
        EXPECT_EQ(located.row, odd.indexOf(far));
        Walk(QStringLiteral("the incomplete deals"), odd,
             {{"Down", Qt::Key_Down, {}, OneDown},
              {"Page Down", Qt::Key_PageDown, {}, PageDown},
              {"Up", Qt::Key_Up, {}, OneUp},
              {"Page Up", Qt::Key_PageUp, {}, PageUp},
              {"Page Up", Qt::Key_PageUp, {}, PageUp},
              {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, Top},
              {"Down", Qt::Key_Down, {}, OneDown}});

        // The list closed and opened again shows every deal under "ALL", not the incomplete ones it showed last.
        QPointer<QWidget> list = Find<QWidget>(QStringLiteral("frmRegtList"));
        ASSERT_NE(list, nullptr);
        list->findChild<QAction*>(QStringLiteral("MaintExit"))->trigger();
        ASSERT_TRUE(WaitFor([&] { return list == nullptr || !list->isVisible(); }, 5000));
        ASSERT_NE(desk.OpenList(), nullptr);
        ASSERT_TRUE(WaitFor([] { return Grid() != nullptr && Grid()->model()->rowCount() > 0; }, 5000));
        ASSERT_NE(StatusFilter(QStringLiteral("ALL")), nullptr);
        EXPECT_TRUE(StatusFilter(QStringLiteral("ALL"))->isChecked());
        Grid()->setCurrentIndex(Grid()->model()->index(0, ControlColumn()));
        EXPECT_EQ(Shown(0), all[0]) << "the list opened again does not show every deal";
        Walk(QStringLiteral("the list opened again"), all,
             {{"Down", Qt::Key_Down, {}, OneDown}, {"Page Down", Qt::Key_PageDown, {}, PageDown}});
    });
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();
}

} // namespace
