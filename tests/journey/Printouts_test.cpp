// The clerk's printouts from the registration list: a saved deal selected, the full printout, the pull ticket
// and the registration list previewed and printed from the preview, each printed page read back.
#include "JourneyDeal.h"

#include <QPointer>
#include <QTableView>
#include <QToolButton>

namespace
{

using namespace journey;

// Looked up afresh at each call, so a caller never keeps a pointer to a grid that has since gone;
// null while no such grid is found.
QTableView* GridPrintouts()
{
    return Find<QTableView>(QStringLiteral("gridPickList"));
}

// Runs a print-menu item of the list, then prints from the preview it opens and closes the preview.
void PrintFromList(QWidget* list, const char* item, int printsBefore, Workstation& ws)
{
    // The fatal checks here leave only this helper: after a failed item the caller's loop still
    // goes on to the next one.
    auto* action = list->findChild<QAction*>(QLatin1String(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
    QWidget* preview = WaitFind(QStringLiteral("frmPreview"), 10000);
    ASSERT_NE(preview, nullptr) << item << ": no preview";
    EXPECT_TRUE(preview->isWindow()) << item << ": the preview docked inside the list instead of a window of its own";
    EXPECT_FALSE(list->isAncestorOf(preview)) << item;
    // The button is known by its tool tip alone; with several matches the last one found is
    // clicked.
    QToolButton* print = nullptr;
    for (QToolButton* b : preview->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String("Print"))
            print = b;
    ASSERT_NE(print, nullptr) << item;
    Click(print);
    // Waits for the count to pass printsBefore: for the second item, with 1 print made before, it
    // must reach 2.
    EXPECT_TRUE(WaitFor([&] { return ws.Prints().size() > printsBefore; }, 10000)) << item << ": nothing printed";
    // Closing may delete the preview or only hide it. The guarded pointer turns null on deletion,
    // so the wait below covers both without touching a dead widget.
    const QPointer<QWidget> shown = preview;
    preview->close();
    WaitForRest([&] { return shown == nullptr || !shown->isVisible(); });
}

TEST(Printouts, FullReportPullTicketAndListPrintFromTheList)
{
    Workstation ws;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::TypeDeal(entry);
        // The save counts as done once the deal's row holds the typed last name, not when the key
        // has been sent.
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, [&] {
            return desk.Row(QLatin1String(kControl)).value(QStringLiteral("Own1LastName")) == QLatin1String("CLERKSON");
        });
        // The entry screen is closed with its key before the list is used.
        QPointer<QWidget> screen = entry;
        // The key goes to the widget that has the focus, or to the entry screen itself when none
        // has.
        Key(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : entry, Qt::Key_F4,
            Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return screen == nullptr || !screen->isVisible(); }, 3000));
        QWidget* list = desk.OpenList();
        ASSERT_NE(list, nullptr);
        // The list may still be filling, so the grid is waited for until it holds exactly one row;
        // the clicks below rely on row 0 being this deal.
        ASSERT_TRUE(
            WaitFor([] { return GridPrintouts() != nullptr && GridPrintouts()->model()->rowCount() == 1; }, 5000));
        const char* items[] = {"rptFullReport", "rptPullTicket", "rptListReport"};
        // The order matters: i is also the number of prints already made, and the texts are read
        // back below by the same positions.
        for (int i = 0; i < 3; ++i) {
            // visualRect answers in the viewport's coordinates, hence the click on the viewport
            // and not on the grid.
            const QRect cell = GridPrintouts()->visualRect(GridPrintouts()->model()->index(0, 0));
            QTest::mouseClick(GridPrintouts()->viewport(), Qt::LeftButton, {}, cell.center());
            PrintFromList(list, items[i], i, ws);
        }
    });
    const QStringList prints = ws.Prints();
    // A fatal check inside the lambda ends only the lambda, so this one must stop the test before
    // prints[0] to prints[2] are indexed.
    ASSERT_EQ(prints.size(), 3) << ws.PrinterCalls().toStdString();
    const QString full = PdfText(prints[0]), ticket = PdfText(prints[1]), listed = PdfText(prints[2]);
    EXPECT_TRUE(full.contains(QStringLiteral("REGISTRATION INFORMATION"))) << full.toStdString();
    EXPECT_TRUE(full.contains(QLatin1String(kControl)) && full.contains(QStringLiteral("CLERKSON")))
        << full.toStdString();
    EXPECT_TRUE(ticket.contains(QStringLiteral("Plate Pull/Transfer Request for"))) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains(QLatin1String(kControl)) && ticket.contains(QStringLiteral("CLERKSON")))
        << ticket.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("REGISTRATION LIST"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QLatin1String(kControl))) << listed.toStdString();
}

} // namespace
