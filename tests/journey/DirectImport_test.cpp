// Deals by their numbers from the dealer service (simulated by hostsim): the clerk types three deal numbers, one
// of which the service does not know, two deals arrive in the list, and the entry screen opens with both. Lists
// with a character a number cannot hold are refused first, each refusal naming the line and the character. The
// Options show a company's stored dealer-system ids on their Direct Import page, and Save keeps them.
#include "JourneyDeal.h"
#include "platform/ini/IniFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <iostream>

namespace
{

using namespace journey;

// The workstation's settings as the test gives them, before the program first starts.
bool WriteSettings(Workstation& ws, const QByteArray& ini)
{
    QDir().mkpath(ws.DataRoot());
    QFile file(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
    return file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size();
}

TEST(DirectImport, TwoDealsArriveTheUnknownOneIsNamed)
{
    Workstation ws;
    ASSERT_TRUE(WriteSettings(
        ws, "[APPLICATION]\r\nDUQImportType=D\r\n[DEMO01]\r\nDUQIMPDMS=SIM\r\nEnterpriseID=ENT1\r\nStoreID=ST1\r\n"
            "DirImpDefaultImportBy=DN\r\n"));
    QString label, firstError, blankError;
    QStringList opened;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("frmDUQDirectImport"), {}, [&](QWidget* w) {
            label = w->findChild<QLabel*>(QStringLiteral("lblDealNum"))->text();
            auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("memStockNum"));
            auto* error = w->findChild<QLabel*>(QStringLiteral("lblErrInfo"));
            Focus(memo);
            QTest::keyClicks(memo, QStringLiteral("12-34"));
            Click(w->findChild<QWidget*>(QStringLiteral("btnImport")));
            firstError = error->isVisible() ? error->text() : QString();
            // Numbers typed with a blank after the comma, as a list is often written.
            memo->clear();
            QTest::keyClicks(memo, QStringLiteral("STK100, L200"));
            Click(w->findChild<QWidget*>(QStringLiteral("btnImport")));
            blankError = error->isVisible() ? error->text() : QString();
            memo->clear();
            QTest::keyClicks(memo, QStringLiteral("D100"));
            QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, QStringLiteral("L200,X300"));
            Click(w->findChild<QWidget*>(QStringLiteral("btnImport")));
        });
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* list = desk.OpenList();
        ASSERT_NE(list, nullptr);
        auto* import = list->findChild<QAction*>(QStringLiteral("actImport"));
        ASSERT_NE(import, nullptr);
        import->trigger();
        WaitFor([&] { return !desk.Row(QStringLiteral("L200")).isEmpty(); }, 15000);
        QWidget* entry = WaitFind(QStringLiteral("frmRegtEntry"), 10000);
        ASSERT_NE(entry, nullptr) << "the deals brought in open in the entry screen";
        WaitForRest();
        // The entry screen's list of open deals stands in the main window's navigation panel.
        auto* controls = main.findChild<QListWidget*>(QStringLiteral("clbControls"));
        ASSERT_NE(controls, nullptr);
        for (int i = 0; i < controls->count(); ++i)
            opened << controls->item(i)->text();
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_EQ(label.toStdString(), "Deal Number(s) separated by comma or  New line");
    // A refused list names the line and the character the clerk has to take out.
    EXPECT_TRUE(firstError.startsWith(QStringLiteral("Stock/Deal Number(s) entered not valid. Line 1 holds \"-\"")))
        << firstError.toStdString();
    EXPECT_TRUE(blankError.startsWith(QStringLiteral("Stock/Deal Number(s) entered not valid. Line 1 holds a blank")))
        << blankError.toStdString();
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("Deal X300: DEAL NOT FOUND (SIMULATED)")), 1);
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("2 deals imported successfully")), 1);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("D100"), QStringLiteral("L200")}));
    const QString db = ws.DatabaseWith(QStringLiteral("Regt"));
    const auto row = [&](const char* control) {
        const auto rows = Rows(db, QStringLiteral("SELECT * FROM Regt WHERE Control = ?"), {QLatin1String(control)});
        return rows.isEmpty() ? QVariantMap{} : rows.first();
    };
    const QVariantMap retail = row("D100"), lease = row("L200");
    ASSERT_FALSE(retail.isEmpty());
    ASSERT_FALSE(lease.isEmpty());
    EXPECT_EQ(retail.value(QStringLiteral("Own1LastName")).toString().toStdString(), "BUYER");
    EXPECT_EQ(retail.value(QStringLiteral("Own2LastName")).toString().toStdString(), "COBUYER");
    EXPECT_EQ(Normal(retail.value(QStringLiteral("TradeAmount")), Stored::Money).toStdString(), "1750.35");
    EXPECT_EQ(lease.value(QStringLiteral("LeaseName")).toString().toStdString(), "SIM LEASING TRUST");
    EXPECT_EQ(lease.value(QStringLiteral("OwnNames")).toString().toStdString(), "1");
    EXPECT_EQ(lease.value(QStringLiteral("LeaseNames")).toString().toStdString(), "2");
    EXPECT_TRUE(row("X300").isEmpty());
}

// A company whose dealer-system ids are stored in the workstation INI: Options shows them on its Direct Import
// page, and Save keeps them without the clerk typing them again.
TEST(DirectImport, TheOptionsShowTheStoredIdsAndSaveThem)
{
    Workstation ws;
    ASSERT_TRUE(
        WriteSettings(ws, "[APPLICATION]\r\nDUQImportType=D\r\n[DEMO01]\r\nDUQIMPDMS=SIM\r\nEnterpriseID=DEMOENT\r\n"
                          "StoreID=DEMOSTORE\r\n"));
    QString page, dms, enterprise, store;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, QStringLiteral("Direct Import Configuration is Saved!"), Press(QStringLiteral("OK")));
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [&](QWidget* w) {
            auto* import = w->findChild<QTabWidget*>(QStringLiteral("pcImport"));
            ASSERT_NE(import, nullptr);
            page = import->currentWidget()->objectName();
            dms = w->findChild<QComboBox*>(QStringLiteral("cbDMS"))->currentText();
            enterprise = w->findChild<QLineEdit*>(QStringLiteral("edEntpriseID"))->text();
            store = w->findChild<QLineEdit*>(QStringLiteral("edStoreID"))->text();
            Click(w->findChild<QPushButton*>(QStringLiteral("btnAddDUQConfgData")));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        WaitForRest();
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_EQ(page.toStdString(), "tsDirectImport");
    EXPECT_EQ(dms.toStdString(), "SAMPLE ONLY - SIMULATED DEALER SYSTEM (HOSTSIM)");
    EXPECT_EQ(enterprise.toStdString(), "DEMOENT");
    EXPECT_EQ(store.toStdString(), "DEMOSTORE");
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("Please Enter all the configuaration data")), 0);
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("Direct Import Configuration is Saved!")), 1);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    // The ids stand in the DMS id INI, where the page reads them next time.
    const kyx::IniFile ids(ws.DataRoot() + QStringLiteral("/XOCONFIGDUQ.INI"));
    EXPECT_EQ(ids.readString(u"DEMO01SIM", u"Ent").toStdString(), "DEMOENT");
    EXPECT_EQ(ids.readString(u"DEMO01SIM", u"Store").toStdString(), "DEMOSTORE");
}

} // namespace
