// First start of a fresh workstation: the clerk logs on and opens every menu item and navigation button once;
// without --demo the welcome wizard sets up the first company before the log-on.
#include "JourneyDriver.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>

namespace
{

using namespace journey;

// Opens one item the clerk can click and tidies up after it: the boxes it showed are answered with Esc
// (noted), the screens it opened are closed. The texts shown, or "(no box)".
QString OpenOnceFirstStart(TfrmParent& main, ModalAnswerer& modals, const std::function<void()>& open)
{
    modals.ClearShown();
    QElapsedTimer clock;
    clock.start();
    open();
    WaitForRest();
    const qint64 took = clock.elapsed();
    EXPECT_LT(took, 15000) << "an item took " << took << " ms";
    RestThenQuiet(100);
    QStringList shown = modals.Shown();
    main.MdiArea()->closeAllSubWindows();
    WaitFor([&] { return main.MdiArea()->subWindowList().isEmpty(); }, 5000);
    return shown.isEmpty() ? QStringLiteral("(no box)") : shown.join(QStringLiteral(" | "));
}

TEST(FirstStart, EveryMenuItemAndNavigationButtonOpensOnceWithoutCrashOrHang)
{
    Workstation ws;
    QStringList notBuilt, report;
    const int code = ws.Run([&](TfrmParent& main) {
        // Whatever an item opens modally is closed again: the journey only looks.
        ws.Modals().Expect({}, {}, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, -1);
        EXPECT_TRUE(main.isVisible());
        EXPECT_FALSE(main.StatusPanel(2).isEmpty()) << "the status bar names the clerk";

        QList<QPair<QString, QPointer<QAction>>> items;
        for (QAction* top : main.menuBar()->actions())
            if (top->menu() != nullptr && Plain(top->text()) != QLatin1String("Window"))
                CollectActions(top->menu(), Plain(top->text()), items);
        for (const auto& [name, action] : items) {
            if (LeftAlone(action->text()) || !action->isEnabled())
                continue;
            QPointer<QAction> a = action;
            const QString shown = OpenOnceFirstStart(main, ws.Modals(), [a] {
                if (a)
                    a->trigger();
            });
            report << name + QStringLiteral(": ") + shown;
            if (shown.contains(QStringLiteral("is not there yet")))
                notBuilt << name;
            ASSERT_TRUE(main.isVisible()) << "the main window went after " << name.toStdString();
        }
        QList<QPair<QString, QPointer<QToolButton>>> buttons;
        for (int page = 0; page < main.NavPane()->count(); ++page)
            for (QToolButton* button : main.NavPane()->widget(page)->findChildren<QToolButton*>(
                     QRegularExpression(QStringLiteral("^Menu_"))))
                buttons.append({Plain(main.NavPane()->itemText(page)) + QStringLiteral(" > ") + Plain(button->text()),
                                button});
        EXPECT_FALSE(buttons.isEmpty()) << "the navigation pane holds buttons";
        for (const auto& [caption, button] : buttons) {
            if (button == nullptr)
                continue;
            // The clerk opens the button's page first.
            ShowNavPageOf(main, button);
            if (!button->isVisible() || !button->isEnabled() || LeftAlone(button->text()))
                continue;
            const QString name = QStringLiteral("Navigation > ") + caption;
            QPointer<QToolButton> b = button;
            const QString shown = OpenOnceFirstStart(main, ws.Modals(), [b] {
                if (b)
                    Click(b);
            });
            report << name + QStringLiteral(": ") + shown;
            if (shown.contains(QStringLiteral("is not there yet")))
                notBuilt << name;
            ASSERT_TRUE(main.isVisible()) << "the main window went after " << name.toStdString();
        }
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    // The clerk's user ID is filled in: the keys typed go to the password.
    EXPECT_EQ(ws.LogOnFocus().toStdString(), "edtPassword");
    // A screen that is not built yet says so in one plain sentence that names it.
    for (const QString& line : report) {
        // Never the failed start of an outside program of another system.
        EXPECT_FALSE(line.contains(QStringLiteral("Unable to start"))) << line.toStdString();
        if (line.contains(QStringLiteral("not there yet"))) {
            EXPECT_EQ(line.count(QStringLiteral("not there yet")), 1) << line.toStdString();
        }
    }
    std::cout << "Items opened:\n  " << report.join(QStringLiteral("\n  ")).toStdString() << "\nNot built yet:\n  "
              << notBuilt.join(QStringLiteral("\n  ")).toStdString() << std::endl;
}

} // namespace

namespace
{

using namespace journey;

// A picture of the window for the reviewer, when the run names a folder for them (KYX_JOURNEY_SHOTS).
// A fresh workstation without --demo: the welcome wizard collects the first company and the options, the
// clerk logs on with it against the simulated host.
TEST(FirstStart, TheWelcomeSetsUpTheFirstCompanyAndTheClerkLogsOn)
{
    Workstation ws;
    QStringList steps;
    const int code = ws.RunFirstStart(
        [&](QWidget* w) {
            auto* next = w->findChild<QPushButton*>(QStringLiteral("btnNext"));
            auto* back = w->findChild<QPushButton*>(QStringLiteral("btnBack"));
            Shot(w, QStringLiteral("wizard-1-welcome"));
            EXPECT_FALSE(back->isEnabled());
            Click(next);
            EXPECT_FALSE(next->isEnabled()) << "no company yet";
            // The company page opens on the name: the clerk types it with the keys alone, its blank as well, and
            // Enter moves on to the XOQ number.
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "edtName1");
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ACME MOTORS"));
            ASSERT_TRUE(w->isVisible()) << "the welcome closed while the company name was typed";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "edtXOQCode");
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtDMVCode")), QStringLiteral("12345678"));
            // Company Maintenance's rules: a company without its XOQ number is refused.
            EXPECT_FALSE(next->isEnabled()) << "a company without its XOQ number";
            Click(next);
            EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("shtCompany"))->isVisible());
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtXOQCode")), QStringLiteral("DEMO01"));
            Shot(w, QStringLiteral("wizard-2-company"));
            EXPECT_TRUE(next->isEnabled());
            Click(next);
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
            EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("grbAcctInterface"))->isVisible());
            Type(w->findChild<QLineEdit*>(QStringLiteral("DPTBox")), QStringLiteral("0230AM"));
            Choose(w->findChild<QComboBox*>(QStringLiteral("CompletedCombo")), QStringLiteral("90"));
            auto* importType = w->findChild<QComboBox*>(QStringLiteral("cbDefaultTranstype"));
            EXPECT_GT(importType->count(), 1) << "the import types are listed before the first log-on";
            Choose(importType, QStringLiteral("PLATE TRANSFER"));
            for (int page = 0; page < 4; ++page) {
                steps << tabs->currentWidget()->objectName();
                Shot(w, QStringLiteral("wizard-3-options-%1").arg(tabs->currentWidget()->objectName()));
                Click(next);
            }
            EXPECT_EQ(Plain(next->text()), QStringLiteral("Finish"));
            Shot(w, QStringLiteral("wizard-4-finish"));
            Click(next);
        },
        [&](TfrmParent& main) {
            EXPECT_TRUE(main.isVisible());
            EXPECT_FALSE(main.StatusPanel(2).isEmpty()) << "the status bar names the clerk";
            Shot(&main, QStringLiteral("wizard-5-logged-on"));
        });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_EQ(steps, QStringList({"tsGeneral", "tsPrinter", "tsForms", "tsStation"}));
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    const QString db = ws.DatabaseWith(QStringLiteral("Company"));
    const QList<QVariantMap> rows =
        Rows(db, QStringLiteral("SELECT Id, Name1, XOQCode, DMVCode, CompType, MaxPrice FROM Company"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("Id").toInt(), 1);
    EXPECT_EQ(rows[0].value("Name1").toString(), QStringLiteral("ACME MOTORS"));
    EXPECT_EQ(rows[0].value("XOQCode").toString(), QStringLiteral("DEMO01"));
    EXPECT_EQ(rows[0].value("DMVCode").toString(), QStringLiteral("12345678"));
    EXPECT_EQ(rows[0].value("CompType").toString(), QStringLiteral("D"));
    // Stored as Company Maintenance stores a new company: with a new company's price limit.
    EXPECT_EQ(rows[0].value("MaxPrice").toString(), QStringLiteral("9999900"));
    QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("RegPurgeDays=90")) << text.toStdString();
    EXPECT_TRUE(text.contains("DefaultImportedTransactionType=T\r")) << text.toStdString();
    EXPECT_TRUE(text.contains("NextDailyProcessingTime=")) << text.toStdString();
    EXPECT_TRUE(text.contains("02:30:0")) << text.toStdString();
}

} // namespace
