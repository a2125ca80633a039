// The clerk's Options: changes cancelled leave the workstation INI as it was; changes saved are stored under
// their keys; a daily-processing time the pass would not keep is refused with a message.
#include "JourneyDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace
{

using namespace journey;

QByteArray Ini(Workstation& ws)
{
    QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}

QAction* OptionsAction(TfrmParent& main)
{
    return main.findChild<QAction*>(QStringLiteral("actOptions"));
}

TEST(Options, ChangedAndCancelledThenChangedAndSaved)
{
    Workstation ws;
    QByteArray before, afterCancel, afterSave;
    const int code = ws.Run([&](TfrmParent& main) {
        before = Ini(ws);
        // First visit: the clerk changes things and cancels.
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [](QWidget* w) {
            Shot(w, QStringLiteral("options-1-general"));
            Click(w->findChild<QCheckBox*>(QStringLiteral("chkHoverHelp")));
            Choose(w->findChild<QComboBox*>(QStringLiteral("BackupCombo")), QStringLiteral("120"));
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
            for (const char* page : {"tsPrinter", "tsForms", "tsStation"}) {
                tabs->setCurrentWidget(w->findChild<QWidget*>(QLatin1String(page)));
                QTest::qWait(50);
                Shot(w, QStringLiteral("options-2-%1").arg(QLatin1String(page)));
            }
            Click(w->findChild<QPushButton*>(QStringLiteral("btnCancel")));
        });
        OptionsAction(main)->trigger();
        QTest::qWait(100);
        afterCancel = Ini(ws);
        // Second visit: a late time is refused, then a good one is saved with the other changes.
        ws.Modals().Expect({}, QStringLiteral("daily processing starts between"), Press(QStringLiteral("OK")));
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [](QWidget* w) {
            Type(w->findChild<QLineEdit*>(QStringLiteral("DPTBox")), QStringLiteral("1100PM"));
            Type(w->findChild<QLineEdit*>(QStringLiteral("DPTBox")), QStringLiteral("0245AM"));
            Choose(w->findChild<QComboBox*>(QStringLiteral("CompletedCombo")), QStringLiteral("60"));
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
            tabs->setCurrentWidget(w->findChild<QWidget*>(QStringLiteral("tsForms")));
            Click(w->findChild<QCheckBox*>(QStringLiteral("cbxPrintPullTicket")));
            Shot(w, QStringLiteral("options-3-changed"));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        OptionsAction(main)->trigger();
        QTest::qWait(100);
        afterSave = Ini(ws);
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_EQ(afterCancel, before);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("daily processing starts between")), 1);
    EXPECT_TRUE(afterSave.contains("RegPurgeDays=60")) << afterSave.toStdString();
    EXPECT_TRUE(afterSave.contains("ReportPrinterPrintPullTicket=0")) << afterSave.toStdString();
    EXPECT_TRUE(afterSave.contains("02:45:0")) << afterSave.toStdString();
    EXPECT_FALSE(afterSave.contains("HoverHelp=")) << "an unchanged box saved only when changed";
    EXPECT_FALSE(afterSave.contains("StationType=6"));
}

// "Test Printer" on the Printer page: the settings are saved, one certificate comes out of the certificate
// printer, and the registrations hold no "TEST" deal, neither during nor after the print.
TEST(Options, TestPrinterPrintsFromTheTestRowOnly)
{
    Workstation ws;
    QStringList printsBefore;
    QString regtDuringPrint;
    const int code = ws.Run([&](TfrmParent& main) {
        printsBefore = ws.Prints();
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [&](QWidget* w) {
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
            tabs->setCurrentWidget(w->findChild<QWidget*>(QStringLiteral("tsPrinter")));
            QTest::qWait(50);
            Shot(w, QStringLiteral("options-4-test-printer"));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnTest")));
            const QString regt = ws.DatabaseWith(QStringLiteral("Regt"));
            regtDuringPrint = Rows(regt, QStringLiteral("SELECT count(*) AS n FROM Regt WHERE Control = 'TEST'"))
                                  .value(0).value(QStringLiteral("n")).toString();
            Click(w->findChild<QPushButton*>(QStringLiteral("btnCancel")));
        });
        OptionsAction(main)->trigger();
        QTest::qWait(100);
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_EQ(regtDuringPrint, QStringLiteral("0"));
    const QStringList prints = ws.Prints();
    ASSERT_EQ(prints.size(), printsBefore.size() + 1) << "printer commands run:\n" << ws.PrinterCalls().toStdString();
    const QString test = ws.DatabaseWith(QStringLiteral("RegtTest"));
    ASSERT_FALSE(test.isEmpty()) << "the company has its test table";
    EXPECT_EQ(Rows(test, QStringLiteral("SELECT count(*) AS n FROM RegtTest")).value(0).value(QStringLiteral("n")).toInt(), 0);
}

} // namespace
