// Deals fetched from the dealer's ADP web suite: the clerk turns the web-suite import on in Options, fills in its
// page (host address, time-out, a group) and names the map file and style sheet that ship for the recovered deals,
// imports from the registration list, types two deal numbers into "ADP Recover Deal Records" and sends them; one
// is found and lands scrambled in the import folder, the other is reported as not found. Closing the window, the
// import reads the recovered deal and offers it; the clerk imports it and it is on the registration list with its
// values. The web suite is hostsim's simulated peer, a process of its own.
#include "JourneyDeal.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "integration/AWSDocuments.h"
#include "integration/udmdAWS.h"
#include "platform/db/Session.h"
#include "platform/text/Clock.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <iostream>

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
    QStringList typed, statuses, offered;
    QString line;
    QDate recoveredOn;
    bool adp7 = false;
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
        const QString shipped = main.KyxCore().Application()->ImportPath();

        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [&](QWidget* w) {
            Click(w->findChild<QCheckBox*>(QStringLiteral("chkADPWebSuite")));
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
            QWidget* page = w->findChild<QWidget*>(QStringLiteral("tsAWS"));
            pageShown = page != nullptr && tabs->currentWidget() == page;
            ASSERT_NE(page, nullptr);
            WaitFor([page] { return page->isVisible(); }, 5000);
            Type(page->findChild<QLineEdit*>(QStringLiteral("dbedHostDmsIpAddress")), QStringLiteral("127.0.0.1"));
            Type(page->findChild<QLineEdit*>(QStringLiteral("dbedTimeOut")), QStringLiteral("5"));
            Click(page->findChild<QPushButton*>(QStringLiteral("AddBtn")));
            TypeDeal(page->findChild<QTableWidget*>(QStringLiteral("AdpGroupsDisplayGrid")), QStringLiteral("SALES"));
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtImportXMLFile")), shipped + QStringLiteral("PA_ADP.ltm"));
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtImportXSLTFile")), shipped + QStringLiteral("PA_ADP.xslt"));
            auto* showList = w->findChild<QCheckBox*>(QStringLiteral("chkShowImportReg"));
            ASSERT_NE(showList, nullptr);
            ASSERT_TRUE(showList->isEnabled()) << "a style sheet offers the pick list";
            if (!showList->isChecked())
                Click(showList);
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        WaitForRest();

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
            QFile file(folder + QStringLiteral("/1001.adp"));
            if (file.open(QIODevice::ReadOnly))
                line = QString::fromLatin1(ScrambleAdp(file.readAll(), *AdpKeyFromSetting(DefaultAdpKeySetting())));
            recoveredOn = kyx::Today();
            adp7 = QFile::exists(folder + QStringLiteral("/AB7.adp"));
            Click(w->findChild<QWidget*>(QStringLiteral("ExitBtn")));
        });
        ws.Modals().Expect(QStringLiteral("dlgImportXML"), {}, [&offered](QWidget* w) {
            auto* deals = w->findChild<QTreeWidget*>(QStringLiteral("lvImport"));
            ASSERT_NE(deals, nullptr);
            for (int i = 0; i < deals->topLevelItemCount(); ++i)
                offered << deals->topLevelItem(i)->text(0);
            Focus(deals);
            for (int i = 0; i < deals->topLevelItemCount(); ++i)
                deals->topLevelItem(i)->setSelected(deals->topLevelItem(i)->text(0) == QLatin1String("1001"));
            Click(w->findChild<QWidget*>(QStringLiteral("btnImport")));
            Click(w->findChild<QWidget*>(QStringLiteral("btnExit")));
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
        WaitForRest([&] { return !desk.Row(QStringLiteral("1001")).isEmpty(); }, 30000);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(pageShown) << "checking the web-suite import shows its page";
    EXPECT_EQ(typed, (QStringList{QStringLiteral("1001"), QStringLiteral("AB7")}));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Registration deal successfully recovered"),
                                     QStringLiteral("Registration deal was not found in any ADP group")}));
    EXPECT_TRUE(line.startsWith(QStringLiteral("\"1001\",\"1HGCM82633A004352\",\"2024\",\"HONDA\""))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("\"I\",\"SMITH JR\",\"JOHN\",\"A\",\"100 MARKET ST\""))) << line.toStdString();
    // The deal's date (three days old in the simulated suite), column 21 of the shipped template, in the product
    // INI's short date format.
    const QStringList fields = line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
    ASSERT_GE(fields.size(), 21) << line.toStdString();
    const QString dealDate = recoveredOn.addDays(-3).toString(QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(fields.at(20).toStdString(), dealDate.toStdString());
    EXPECT_FALSE(adp7);
    // The import offered the recovered deal, and the clerk's pick is on the registration list with its values.
    EXPECT_EQ(offered, QStringList{QStringLiteral("1001")});
    const QString regt = ws.DatabaseWith(QStringLiteral("Regt"));
    const auto rows = Rows(regt, QStringLiteral("SELECT * FROM Regt WHERE Control = ?"), {QStringLiteral("1001")});
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& deal = rows.first();
    const std::pair<const char*, const char*> stored[] = {
        {"VehVIN", "1HGCM82633A004352"}, {"Own1Type", "I"},
        {"Own1LastName", "SMITH JR"},    {"Own1FirstName", "JOHN"}, {"OwnA1MiddleName", "A"},
        {"OwnAddress1", "100 MARKET ST"}, {"OwnCity", "HARRISBURG"}, {"OwnState", "PA"},
        {"OwnZIP", "17101"},             {"Own2LastName", "SMITH"}, {"Own2FirstName", "MARY"},
        {"Lien1LastName", "KEYSTONE AUTO FINANCE F77"},             {"MsgInd", "ADPX"}};
    for (const auto& [column, value] : stored)
        EXPECT_EQ(deal.value(QLatin1String(column)).toString().toStdString(), value) << column;
    // Make and year are the VIN's, as decoded when the deal was stored (the deal file's own are staged).
    EXPECT_FALSE(deal.value(QStringLiteral("VehMake")).toString().isEmpty());
    EXPECT_EQ(Normal(deal.value(QStringLiteral("NotaryDate")), Stored::Date).toStdString(), "2026-03-05");
    EXPECT_EQ(Normal(deal.value(QStringLiteral("Warranty")), Stored::Money).toStdString(), "28450.00");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/1001.adp"))) << "the import consumed the recovered file";
    const QString log = QString::fromUtf8(peerDir.read(QStringLiteral("aws.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("GetSet VehicleSales SALES WITH ID = \"1001\" ||1"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("GetSet VehicleSales SALES WITH ID = \"AB7\" ||1")));
    // The work list is the window's only: emptied when it closed.
    const QString db = ws.DatabaseWith(QStringLiteral("AdpGetDeal"));
    ASSERT_FALSE(db.isEmpty());
    EXPECT_TRUE(Rows(db, QStringLiteral("SELECT * FROM AdpGetDeal"), {}).isEmpty());
}
