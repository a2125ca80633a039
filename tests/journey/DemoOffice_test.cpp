// The demo as a new user starts it: the demo office set up by the demo's own script functions (the installation
// in a demo folder, the simulated host with its agreement service, the ADP peer and the web suite), then every
// menu item, every navigation button and every entry of the Reports window opened once. Each opens a window or
// does its work, and no box blames a missing setting, the internet, or the version; Live Chat's address, with no
// browser to show it, wraps in its box. Then a deal is recovered from the demo's web suite and imported, as the
// README tells the clerk.
#include "JourneyDeal.h"
#include "JourneySetUp.h"
#include "support/LabelFit.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolBox>
#include <QToolButton>
#include <csignal>
#include <iostream>

namespace
{

using namespace journey;

// The demo office of one run: what the demo's script set up and hands the program, and the simulated host's
// processes it started, stopped when the office goes.
class DemoOffice
{
public:
    explicit DemoOffice(const QString& folder) : m_folder(folder)
    {
        QProcess up;
        up.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        up.start(QStringLiteral("bash"), {QStringLiteral(KYX_SOURCE_DIR "/tests/journey/demo-office-up.sh"),
                                          QStringLiteral(KYX_BUILD_DIR), folder});
        // The installation copies the whole program; the shell ends once the peers listen.
        if (!up.waitForFinished(120000) || up.exitCode() != 0)
            ADD_FAILURE() << "the demo office was not set up";
        for (const QByteArray& line : up.readAllStandardOutput().split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0)
                m_values.insert(QString::fromLocal8Bit(line.left(eq)), QString::fromLocal8Bit(line.mid(eq + 1)));
    }
    ~DemoOffice()
    {
        QFile pids(m_folder + QStringLiteral("/hostsim.pids"));
        if (pids.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : pids.readAll().split('\n'))
                if (pid.trimmed().toInt() > 0)
                    ::kill(pid.trimmed().toInt(), SIGTERM);
    }
    DemoOffice(const DemoOffice&) = delete;
    DemoOffice& operator=(const DemoOffice&) = delete;

    QString Value(const QString& name) const { return m_values.value(name); }

    // The program sees what the demo's script exports.
    void HandToProgram() const
    {
        for (const QString& name : {QStringLiteral("KYX_HOST_PORT"), QStringLiteral("KYX_WEBSVC_URL"),
                                    QStringLiteral("KYX_DEMO_DEALER_PEERS"), QStringLiteral("KYX_DEMO_ADP_PORT"),
                                    QStringLiteral("KYX_DEMO_WEB_SUITE_PORT")})
            qputenv(name.toLatin1().constData(), Value(name).toLocal8Bit());
        // The command is a link to the program in its own folder, which the running program knows itself by.
        SetProgramFilePath(QFileInfo(Value(QStringLiteral("PROGRAM"))).canonicalFilePath());
    }

private:
    QString m_folder;
    QHash<QString, QString> m_values;
};

QSet<QWidget*> VisibleWindows()
{
    QSet<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->inherits("QMenu"))
            windows.insert(w);
    return windows;
}

// What opening one item showed: the windows it opened in the main window or on their own, and the boxes
// (answered with Esc by the journey), or "(nothing)". The windows it opened are closed again.
QString OpenOnce(TfrmParent& main, ModalAnswerer& modals, const std::function<void()>& open, int settleMs = 300)
{
    // What showing the button's page opened (the page's own window) is no window of the button's. The closed
    // windows go before the clerk's next click, as the event loop deletes them between two clicks.
    main.MdiArea()->closeAllSubWindows();
    WaitForRest([&] { return main.MdiArea()->subWindowList().isEmpty(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modals.ClearShown();
    const QSet<QWidget*> before = VisibleWindows();
    QStringList opened;
    open();
    // Under load a screen may take a while to show: the walk waits for it as the clerk would.
    WaitFor(
        [&] {
            return !main.MdiArea()->subWindowList().isEmpty() || !modals.Shown().isEmpty() ||
                   !(VisibleWindows() - before).isEmpty();
        },
        10000);
    RestThenQuiet(settleMs);
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
        if (sub->widget() != nullptr)
            opened << sub->widget()->objectName();
    for (QWidget* w : VisibleWindows() - before)
        opened << w->objectName();
    opened += modals.Shown();
    main.MdiArea()->closeAllSubWindows();
    for (QWidget* w : VisibleWindows() - before)
        if (w != &main && QApplication::activeModalWidget() != w)
            w->close();
    WaitFor([&] { return main.MdiArea()->subWindowList().isEmpty(); }, 5000);
    return opened.isEmpty() ? QStringLiteral("(nothing)") : opened.join(QStringLiteral(" | "));
}

QList<QPair<QString, QPointer<QToolButton>>> NavigationButtons(TfrmParent& main)
{
    QList<QPair<QString, QPointer<QToolButton>>> buttons;
    for (int page = 0; page < main.NavPane()->count(); ++page)
        for (QToolButton* button :
             main.NavPane()->widget(page)->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^Menu_"))))
            buttons.append(
                {Plain(main.NavPane()->itemText(page)) + QStringLiteral(" > ") + Plain(button->text()), button});
    return buttons;
}

// Every entry of the Reports window's lists, chosen and run once: "list > entry: what it showed".
QStringList RunEveryReport(TfrmParent& main, ModalAnswerer& modals)
{
    QStringList report;
    QWidget* reports = OpenFromMenu(main, QStringLiteral("Reports"), QStringLiteral("frmReports"));
    EXPECT_NE(reports, nullptr) << "the Reports window did not open";
    if (reports == nullptr)
        return report;
    QList<QListWidget*> lists;
    for (QListWidget* list : main.NavPane()->findChildren<QListWidget*>(QRegularExpression(QStringLiteral("^lvw"))))
        lists << list;
    EXPECT_FALSE(lists.isEmpty()) << "the Reports window lists its reports in the navigation pane";
    auto* run = reports->findChild<QWidget*>(QStringLiteral("btnRunReport"));
    EXPECT_NE(run, nullptr);
    for (QListWidget* list : lists) {
        ShowNavPageOf(main, list);
        for (int row = 0; row < list->count() && run != nullptr; ++row) {
            QListWidgetItem* item = list->item(row);
            if (item->isHidden())
                continue;
            modals.ClearShown();
            const QSet<QWidget*> before = VisibleWindows();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            WaitForRest([&] { return list->currentItem() == item; });
            if (run->isVisible() && run->isEnabled())
                Click(run);
            // A report asks the host or the agreement service first: it shows what it found when they answered.
            const auto docked = [reports] {
                for (QWidget* w : reports->findChildren<QWidget*>(QStringLiteral("frmPreview")))
                    if (w->isVisible())
                        return true;
                return false;
            };
            WaitFor([&] { return docked() || !modals.Shown().isEmpty() || !(VisibleWindows() - before).isEmpty(); },
                    15000);
            RestThenQuiet(200);
            QStringList shown = modals.Shown();
            if (docked())
                shown << QStringLiteral("preview");
            for (QWidget* w : VisibleWindows() - before) {
                shown << w->objectName();
                w->close();
            }
            report << list->objectName() + QStringLiteral(" > ") + item->text() + QStringLiteral(": ") +
                          (shown.isEmpty() ? QStringLiteral("(nothing)") : shown.join(QStringLiteral(" | ")));
        }
    }
    main.MdiArea()->closeAllSubWindows();
    return report;
}

// The clerk chooses the file import in Options, then Get Deals on the registration list opens the web suite's
// deal recovery: one deal number typed and sent. The statuses the window showed.
QStringList RecoverADeal(TfrmParent& main, ModalAnswerer& modals)
{
    modals.Expect(QStringLiteral("frmOptions"), {}, [](QWidget* w) {
        Click(w->findChild<QRadioButton*>(QStringLiteral("chkFileImport")));
        Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
    });
    main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
    WaitForRest();
    QStringList statuses;
    modals.Expect(QStringLiteral("dlgAWSRecover"), {}, [&statuses](QWidget* w) {
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("AdpGetDealGrid"));
        ASSERT_NE(grid, nullptr);
        Click(w->findChild<QWidget*>(QStringLiteral("NewBtn")));
        Focus(grid);
        Key(grid, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1001"));
        Key(QApplication::focusWidget(), Qt::Key_Return);
        Click(w->findChild<QWidget*>(QStringLiteral("SendBtn")));
        WaitFor([grid] { return grid->item(0, 1) != nullptr && grid->item(0, 1)->text() != QLatin1String("Unsent"); },
                20000);
        for (int r = 0; r < grid->rowCount(); ++r)
            statuses << grid->item(r, 1)->text();
        Click(w->findChild<QWidget*>(QStringLiteral("ExitBtn")));
    });
    OpenFromNavigation(main, QStringLiteral("Registration List"));
    QWidget* list = WaitFind(QStringLiteral("frmRegtList"));
    EXPECT_NE(list, nullptr) << "the registration list did not open";
    if (auto* import = list != nullptr ? list->findChild<QAction*>(QStringLiteral("actImport")) : nullptr)
        import->trigger();
    WaitForRest([&] { return !statuses.isEmpty(); }, 30000);
    main.MdiArea()->closeAllSubWindows();
    return statuses;
}

// What no box of the demo may say: the demo office has every setting and peer a clerk's screen needs.
const QStringList kBlames = {QStringLiteral("internet"),          QStringLiteral("not available in this version"),
                             QStringLiteral("No address is set"), QStringLiteral("No web address is set"),
                             QStringLiteral("not configured"),    QStringLiteral("Invalid password")};

TEST(DemoOffice, EveryMenuItemButtonAndReportOfTheDemoOpens)
{
    // Another program holds the port every ADP row names (another demo on the machine): the demo's ADP peer
    // listens on a port of its own, and the demo company's accounting row names it.
    const TakenPort taken(kAdpRowPort);
    ASSERT_TRUE(taken.Taken()) << "the ADP rows' port is free";
    Workstation ws;
    DemoOffice office(ws.Scratch(QStringLiteral("demo")));
    ASSERT_EQ(office.Value(QStringLiteral("KYX_DEMO_DEALER_PEERS")), QStringLiteral("1"))
        << "the demo's ADP peer did not listen";
    const QString adpPort = office.Value(QStringLiteral("KYX_DEMO_ADP_PORT"));
    ASSERT_FALSE(adpPort.isEmpty());
    EXPECT_NE(adpPort, QString::number(kAdpRowPort));
    ASSERT_FALSE(office.Value(QStringLiteral("KYX_DEMO_WEB_SUITE_PORT")).isEmpty());
    // The demo's state host keeps its state in the demo folder, where the next start of the demo finds it.
    EXPECT_TRUE(QFileInfo::exists(ws.Scratch(QStringLiteral("demo/hostsim.db"))));
    office.HandToProgram();
    // The demo's host keeps the machine's day; the program's clock stands at this moment, so that the daily pass
    // that comes due while the program sits idle never starts in the middle of the walk.
    const kyxtest::FixedClock clock(QDateTime::currentDateTime());
    QStringList report, recovered;
    ws.Modals().Expect(QStringLiteral("frmUserConfidentialAgreement"), {}, [](QWidget* w) {
        Type(w->findChild<QLineEdit*>(QStringLiteral("edtUserName")), QStringLiteral("demo clerk"), false);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("lblViewUA")));
        WaitFor([w] { return w->findChild<QWidget*>(QStringLiteral("pnlTerms"))->isVisible(); }, 5000);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnAccept")));
    });
    ws.Modals().Expect({}, QStringLiteral("Is that Correct?"), Press(QStringLiteral("Yes")));
    // No browser starts here: Live Chat shows its address in a box, wrapped at the box's edge, not cut there.
    bool chatShown = false;
    QStringList chatCut;
    ws.Modals().Expect({}, QStringLiteral("to show the XOQ live chat; its address is"), [&](QWidget* w) {
        chatShown = true;
        chatCut = kyxtest::FitOfLabels(w).cut;
        Shot(w, QStringLiteral("demo-live-chat-address"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The NMVTIS agreement is accepted where the navigation offers the inquiry, so that its report has a row.
    ws.Modals().Expect(QStringLiteral("frmNMVTISAgreement"), {}, [](QWidget* w) {
        Type(w->findChild<QLineEdit*>(QStringLiteral("edtUserName")), QStringLiteral("demo clerk"), false);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnAccept")));
    });
    const int code = ws.Run([&](TfrmParent& main) {
        // Whatever an item opens modally is closed again: the journey only looks.
        ws.Modals().Expect(
            {}, {}, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, -1);
        QList<QPair<QString, QPointer<QAction>>> items;
        for (QAction* top : main.menuBar()->actions())
            if (top->menu() != nullptr && Plain(top->text()) != QLatin1String("Window"))
                CollectActions(top->menu(), Plain(top->text()), items);
        for (QAction* top : main.menuBar()->actions())
            if (top->menu() == nullptr && top->isVisible())
                items.append({Plain(top->text()).trimmed(), top});
        EXPECT_GT(items.size(), 20) << "the menus hold the program's items";
        for (const auto& [name, action] : items) {
            if (action == nullptr || LeftAlone(action->text()) || !action->isEnabled())
                continue;
            report << name + QStringLiteral(": ") + OpenOnce(main, ws.Modals(), [a = action] {
                          if (a)
                              a->trigger();
                      });
            ASSERT_TRUE(main.isVisible()) << "the main window went after " << name.toStdString();
        }
        const auto buttons = NavigationButtons(main);
        EXPECT_FALSE(buttons.isEmpty()) << "the navigation pane holds buttons";
        for (const auto& [caption, button] : buttons) {
            if (button == nullptr)
                continue;
            ShowNavPageOf(main, button);
            if (!button->isVisible() || !button->isEnabled() || LeftAlone(button->text()))
                continue;
            report << QStringLiteral("Navigation > ") + caption + QStringLiteral(": ") +
                          OpenOnce(main, ws.Modals(), [b = button] {
                              if (b)
                                  Click(b);
                          });
            ASSERT_TRUE(main.isVisible()) << "the main window went after " << caption.toStdString();
        }
        report += RunEveryReport(main, ws.Modals());
        recovered = RecoverADeal(main, ws.Modals());
    });
    SetProgramFilePath(QString());
    for (const char* name : {"KYX_DEMO_DEALER_PEERS", "KYX_DEMO_ADP_PORT", "KYX_DEMO_WEB_SUITE_PORT"})
        qunsetenv(name);
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_EQ(
        Rows(ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc")), QStringLiteral("SELECT PortNumber FROM AdpAcctgIntrfc"))
            .value(0)
            .value(QStringLiteral("PortNumber"))
            .toString(),
        adpPort)
        << "the demo company's accounting row names another port than its peer's";
    std::cout << "Opened:\n  " << report.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(chatShown) << "Live Chat showed no address";
    EXPECT_TRUE(chatCut.isEmpty()) << "cut at the box's edge: " << chatCut.join(QStringLiteral(" | ")).toStdString();
    // The demo's web suite found the deal, and the import read it from the workstation's import folder onto the
    // registration list.
    EXPECT_EQ(recovered, QStringList{QStringLiteral("Registration deal successfully recovered")});
    const auto deal = Rows(ws.DatabaseWith(QStringLiteral("Regt")),
                           QStringLiteral("SELECT Own1LastName FROM Regt WHERE Control = ?"), {QStringLiteral("1001")});
    ASSERT_EQ(deal.size(), 1) << "the recovered deal is not on the registration list";
    EXPECT_EQ(deal.first().value(QStringLiteral("Own1LastName")).toString().toStdString(), "SMITH JR");
    for (const QString& line : report) {
        EXPECT_FALSE(line.endsWith(QStringLiteral("(nothing)"))) << line.toStdString();
        for (const QString& blame : kBlames)
            EXPECT_FALSE(line.contains(blame, Qt::CaseInsensitive)) << line.toStdString();
    }
}

} // namespace
