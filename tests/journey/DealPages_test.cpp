// The registration screen's tab bar and its pages agree whichever way the clerk clicks from tab to tab, also
// when the field left behind runs its rules while the pages turn: the page clicked is shown under its tab, and
// a key typed lands in the focused field of that page.
#include "JourneyDeal.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <iostream>

namespace
{

using namespace journey;

int TabOf(QTabWidget* pages, const QString& caption)
{
    for (int i = 0; i < pages->count(); ++i)
        if (Plain(pages->tabText(i)).trimmed() == caption)
            return i;
    return -1;
}

// What the clerk sees after a click: the tab the bar highlights, the page under it, the page holding the focus.
struct Seen {
    QString tab, page, focusPage;
};

Seen SeenOn(QTabWidget* pages)
{
    Seen s;
    s.tab = pages->widget(pages->tabBar()->currentIndex())->objectName();
    // The stack is what the clerk sees, whatever the bar says.
    if (auto* stack = pages->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        s.page = stack->currentWidget()->objectName();
    // The window's own focus: a box that has just closed may leave the window inactive until the next click.
    for (QWidget* w = pages->window()->focusWidget(); w != nullptr; w = w->parentWidget())
        if (pages->indexOf(w) >= 0)
            s.focusPage = w->objectName();
    return s;
}

TEST(DealPages, TheTabBarAndThePageAgree)
{
    Workstation ws;
    QStringList seen;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        // Typed in full, the deal leaves the focus in a field of its last page, Plate.
        DealDesk::TypeDeal(entry);
        ws.Modals().Expect({}, {}, Press(QStringLiteral("No")), -1);
        auto* pages = entry->findChild<QTabWidget*>(QStringLiteral("pgcRegiEnt"));
        ASSERT_NE(pages, nullptr);
        QTabBar* bar = pages->tabBar();
        for (const char* caption : {"Lien", "Vehicle", "Owner", "Plate", "Owner"}) {
            const int i = TabOf(pages, QLatin1String(caption));
            ASSERT_GE(i, 0) << caption;
            // The clerk's click makes the window the active one again after a box has closed.
            entry->window()->activateWindow();
            QApplication::setActiveWindow(entry->window());
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            const QString wanted = pages->widget(i)->objectName();
            // The rules of the field left behind may ask a question first, answered from the event loop.
            WaitForRest([&] {
                const Seen now = SeenOn(pages);
                return now.tab == wanted && now.page == wanted && now.focusPage == wanted;
            });
            const Seen s = SeenOn(pages);
            seen << QStringLiteral("%1: tab %2, page %3, focus on %4")
                        .arg(QLatin1String(caption), s.tab, s.page, s.focusPage);
            EXPECT_EQ(s.tab, wanted) << "the bar after a click on " << caption;
            EXPECT_EQ(s.page, wanted) << "the page after a click on " << caption;
            EXPECT_EQ(s.focusPage, wanted) << "the focus after a click on " << caption;
            // A key typed goes to the field that shows the focus.
            auto* field = qobject_cast<QLineEdit*>(pages->window()->focusWidget());
            if (field != nullptr && field->isVisible() && !field->isReadOnly()) {
                const QString before = field->text();
                QTest::keyClick(field, Qt::Key_End);
                QTest::keyClick(field, Qt::Key_9);
                EXPECT_NE(field->text(), before) << "the key did not reach " << field->objectName().toStdString();
                QTest::keyClick(field, Qt::Key_Backspace);
            }
        }
    });
    std::cout << "Seen:\n  " << seen.join(QStringLiteral("\n  ")).toStdString() << std::endl;
}

} // namespace
