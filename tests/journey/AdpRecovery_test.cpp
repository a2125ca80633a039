// Deals fetched from the dealer's ADP web suite: the clerk turns the web-suite import on in Options and fills in
// its page (host address, time-out, a group), imports from the registration list, types two deal numbers into
// "ADP Recover Deal Records" and sends them; one is found and lands scrambled in the import folder, the other is
// reported as not found. The web suite is hostsim's simulated peer, a process of its own.
#include "JourneyDeal.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "integration/AWSDocuments.h"
#include "integration/udmdAWS.h"
#include "platform/db/Session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

namespace
{
using namespace journey;

// Types a deal number into the grid's current cell as the clerk does: F2, the keys, Enter.
void TypeDeal(QTableWidget* grid, const QString& text)
{
    Focus(grid);
    Key(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text);
    Key(editor, Qt::Key_Return);
}
} // namespace

TEST(AdpRecovery, TheClerkRecoversDealsIntoTheImportFolder)
{
    Workstation ws;
    kyxtest::ScratchDir peerDir;
    kyxtest::HostSimProcess suite({QStringLiteral("--aws-port-file"), peerDir.file(QStringLiteral("aws.port")),
                                   QStringLiteral("--aws-log"), peerDir.file(QStringLiteral("aws.log"))});
    const int port = kyxtest::HostSimProcess::waitForPortFile(peerDir.file(QStringLiteral("aws.port"))).toInt();
    const QString folder = ws.Scratch(QStringLiteral("dms"));
    QDir().mkpath(folder);
    {
        QDir().mkpath(ws.DataRoot());
        QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[APPLICATION]\r\nImportExtension=ADP\r\nImportDir=" + folder.toLocal8Bit() + "/\r\n");
    }
    QStringList typed, statuses;
    bool pageShown = false;
    ws.Run([&](TfrmParent& main) {
        // The port is the vendor's and the clerk cannot type it (it stays behind asterisks); the simulated suite
        // listens where the operating system put it, so the test stores that port before the clerk starts.
        TdmdAWS::Environment env;
        env.Session = main.KyxCore().Application()->DatabaseSession();
        env.Database = kyx::db::Session::dbCompany;
        const QList<TDataModule*> modules = TDataModule::All();
        const auto dictionary = std::find_if(modules.begin(), modules.end(), [](TDataModule* m) {
            return m->Name() == QLatin1String("dmDataDictionary");
        });
        ASSERT_NE(dictionary, modules.end());
        env.Encryptor = dynamic_cast<TdmDataDictionary&>(**dictionary).cebDMD;
        env.DefaultServerName = QStringLiteral("SIMSERVER");
        TdmdAWS data(env);
        TAWSSettingsRow row = data.Settings();
        row.PortNumber = QString::number(port);
        data.SaveSettings(row);
        ASSERT_FALSE(data.GetEnabled());

        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [&](QWidget* w) {
            Click(w->findChild<QCheckBox*>(QStringLiteral("chkADPWebSuite")));
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
            QWidget* page = w->findChild<QWidget*>(QStringLiteral("tsAWS"));
            pageShown = page != nullptr && tabs->currentWidget() == page;
            ASSERT_NE(page, nullptr);
            QTest::qWait(50);
            Type(page->findChild<QLineEdit*>(QStringLiteral("dbedHostDmsIpAddress")), QStringLiteral("127.0.0.1"));
            Type(page->findChild<QLineEdit*>(QStringLiteral("dbedTimeOut")), QStringLiteral("5"));
            Click(page->findChild<QPushButton*>(QStringLiteral("AddBtn")));
            TypeDeal(page->findChild<QTableWidget*>(QStringLiteral("AdpGroupsDisplayGrid")), QStringLiteral("SALES"));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        QTest::qWait(100);

        ws.Modals().Expect(QStringLiteral("dlgAWSRecover"), {}, [&](QWidget* w) {
            auto* grid = w->findChild<QTableWidget*>(QStringLiteral("AdpGetDealGrid"));
            ASSERT_NE(grid, nullptr);
            Click(w->findChild<QWidget*>(QStringLiteral("NewBtn")));
            TypeDeal(grid, QStringLiteral("1001"));
            Click(w->findChild<QWidget*>(QStringLiteral("NewBtn")));
            TypeDeal(grid, QStringLiteral("ab/7"));
            for (int r = 0; r < grid->rowCount(); ++r)
                typed << grid->item(r, 0)->text();
            Click(w->findChild<QWidget*>(QStringLiteral("SendBtn")));
            WaitFor([grid] { return grid->item(grid->rowCount() - 1, 1)->text() != QLatin1String("Unsent"); }, 20000);
            for (int r = 0; r < grid->rowCount(); ++r)
                statuses << grid->item(r, 1)->text();
            Click(w->findChild<QWidget*>(QStringLiteral("ExitBtn")));
        });
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* list = desk.OpenList();
        ASSERT_NE(list, nullptr);
        auto* import = list->findChild<QAction*>(QStringLiteral("actImport"));
        ASSERT_NE(import, nullptr);
        QToolButton* button = nullptr;
        for (QToolButton* b : list->findChildren<QToolButton*>())
            if (b->defaultAction() == import && b->isVisible())
                button = b;
        if (button != nullptr)
            Click(button);
        else
            import->trigger();
        WaitFor([&] { return !statuses.isEmpty(); }, 30000);
        QTest::qWait(300);
    });
    EXPECT_TRUE(pageShown) << "checking the web-suite import shows its page";
    EXPECT_EQ(typed, (QStringList{QStringLiteral("1001"), QStringLiteral("AB7")}));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Registration deal successfully recovered"),
                                     QStringLiteral("Registration deal was not found in any ADP group")}));
    QFile file(folder + QStringLiteral("/1001.adp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString line = QString::fromLatin1(ScrambleAdp(file.readAll(), *AdpKeyFromSetting(DefaultAdpKeySetting())));
    EXPECT_TRUE(line.startsWith(QStringLiteral("\"1001\",\"1HGCM82633A004352\",\"2024\",\"HONDA\""))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("\"I\",\"SMITH JR\",\"JOHN\",\"A\",\"100 MARKET ST\""))) << line.toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/AB7.adp")));
    const QString log = QString::fromUtf8(peerDir.read(QStringLiteral("aws.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("GetSet VehicleSales SALES WITH ID = \"1001\" ||1"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("GetSet VehicleSales SALES WITH ID = \"AB7\" ||1")));
    // The work list is the window's only: emptied when it closed.
    const QString db = ws.DatabaseWith(QStringLiteral("AdpGetDeal"));
    ASSERT_FALSE(db.isEmpty());
    EXPECT_TRUE(Rows(db, QStringLiteral("SELECT * FROM AdpGetDeal"), {}).isEmpty());
}
