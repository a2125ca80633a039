// The clerk's Options: changes cancelled leave the workstation INI as it was; changes saved are stored under
// their keys; a daily-processing time the pass would not keep is refused with a message. The posting-template
// editors they open leave no blank row behind, also when the system shuts down under them.
#include "JourneyDriver.h"
#include "admin/session/AccessCode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <csignal>
#include <iostream>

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
                ShowTab(tabs, w->findChild<QWidget*>(QLatin1String(page)));
                Shot(w, QStringLiteral("options-2-%1").arg(QLatin1String(page)));
            }
            Click(w->findChild<QPushButton*>(QStringLiteral("btnCancel")));
        });
        OptionsAction(main)->trigger();
        WaitForRest();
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
        WaitForRest();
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
// printer, and the registrations hold no "TEST" deal, neither during nor after the print. The page shows the
// certificate printer's tray from the printer INI of the data root, and the certificate prints from that tray.
TEST(Options, TestPrinterPrintsFromTheTestRowOnly)
{
    Workstation ws;
    {
        QDir().mkpath(ws.DataRoot());
        QFile ini(ws.DataRoot() + QStringLiteral("/XOPrinter.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PrinterSetting2]\r\nPrinterName=Journey\r\nPaperIndex=1\r\nPaperBinName=Auto\r\n");
    }
    QStringList printsBefore;
    QString regtDuringPrint, trayShown;
    const int code = ws.Run([&](TfrmParent& main) {
        printsBefore = ws.Prints();
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [&](QWidget* w) {
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
            ShowTab(tabs, w->findChild<QWidget*>(QStringLiteral("tsPrinter")));
            Shot(w, QStringLiteral("options-4-test-printer"));
            trayShown = w->findChild<QComboBox*>(QStringLiteral("cbCertificatePrinterPaper"))->currentText();
            Click(w->findChild<QPushButton*>(QStringLiteral("btnTest")));
            const QString regt = ws.DatabaseWith(QStringLiteral("Regt"));
            regtDuringPrint = Rows(regt, QStringLiteral("SELECT count(*) AS n FROM Regt WHERE Control = 'TEST'"))
                                  .value(0).value(QStringLiteral("n")).toString();
            Click(w->findChild<QPushButton*>(QStringLiteral("btnCancel")));
        });
        OptionsAction(main)->trigger();
        WaitForRest();
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_EQ(regtDuringPrint, QStringLiteral("0"));
    const QStringList prints = ws.Prints();
    ASSERT_EQ(prints.size(), printsBefore.size() + 1) << "printer commands run:\n" << ws.PrinterCalls().toStdString();
    EXPECT_EQ(trayShown, QStringLiteral("Auto"));
    EXPECT_TRUE(ws.PrinterCalls().contains(QStringLiteral("InputSlot=Auto"))) << ws.PrinterCalls().toStdString();
    const QString test = ws.DatabaseWith(QStringLiteral("RegtTest"));
    ASSERT_FALSE(test.isEmpty()) << "the company has its test table";
    EXPECT_EQ(Rows(test, QStringLiteral("SELECT count(*) AS n FROM RegtTest")).value(0).value(QStringLiteral("n")).toInt(), 0);
}

// The Station page after the day's access code: the clerk makes this a central title clerk station, adds a
// station in the grid typing in lower case, and saves; the station is stored in capitals beside THIS STATION
// (the first station of an empty table, which keeps that name whatever is typed).
// A station left without a terminal id is refused with the reason and the dialog stays until it is given.
TEST(Options, TheStationGridTakesANewStationInCapitals)
{
    Workstation ws;
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    {
        QDir().mkpath(ws.DataRoot());
        QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[APPLICATION]\r\nSupportKey=" + key.toHex() + "\r\n");
    }
    const QString code =
        QStringLiteral("%1").arg(*AccessCodeOfDay(key, QDate(2026, 12, 14), TAccessVariant::Standard), 8, 10, QLatin1Char('0'));
    const auto typeCell = [](QTableView* grid, int row, int column, const QString& text) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        QApplication::processEvents();
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor != nullptr && editor->isVisible())
            << "the cell did not open: rows " << grid->model()->rowCount() << ", current "
            << grid->currentIndex().row() << "/" << grid->currentIndex().column() << ", flags "
            << int(grid->model()->flags(grid->currentIndex())) << ", focus "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    QString shownName;
    const int result = ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("TPasswordDialogForm"), {}, [code](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("Password")), code, false);
            // Enter in the code sends it at once.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        ws.Modals().Expect({}, QStringLiteral("A terminal ID is required for the purchase order system."),
                           Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, QStringLiteral("This station name must be THIS STATION"), Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [&](QWidget* w) {
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
            ShowTab(tabs, w->findChild<QWidget*>(QStringLiteral("tsStation")));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnPassword")));
            WaitFor([&] { return w->findChild<QWidget*>(QStringLiteral("rgStationType"))->isEnabled(); }, 5000);
            for (QRadioButton* type : w->findChildren<QRadioButton*>())
                if (type->text() == QLatin1String("Central Title Clerk Wireless Station"))
                    Click(type);
            auto* grid = w->findChild<QTableView*>(QStringLiteral("dbgStations"));
            ASSERT_NE(grid, nullptr);
            ASSERT_TRUE(grid->isEnabled()) << "the station grid is open after the code";
            auto* add = w->findChild<QPushButton*>(QStringLiteral("btnAddStation"));
            ASSERT_TRUE(add->isEnabled()) << "a central title clerk station adds stations";
            // A new company's table is empty: its first station is this one, whatever is typed.
            if (grid->model()->rowCount() == 0) {
                Click(add);
                typeCell(grid, 0, 1, QStringLiteral("main office"));
                typeCell(grid, 0, 2, QStringLiteral("mo000001"));
                Click(w->findChild<QPushButton*>(QStringLiteral("btnAddStation")));
            } else {
                Click(add);
            }
            const int row = grid->model()->rowCount() - 1;
            typeCell(grid, row, 1, QStringLiteral("front desk"));
            shownName = grid->model()->index(row, 1).data().toString();
            Shot(w, QStringLiteral("options-5-station-grid"));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
            WaitForRestIn(w, [&] { return ws.Modals().CountShown(QStringLiteral("A terminal ID is required")) > 0; });
            typeCell(grid, row, 2, QStringLiteral("fd000002"));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        OptionsAction(main)->trigger();
        WaitForRest();
    });
    EXPECT_EQ(result, TProgramBlock::kExitOk);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_EQ(shownName, QStringLiteral("FRONT DESK"));
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("A terminal ID is required")), 1);
    const QString company = ws.DatabaseWith(QStringLiteral("STATIONS"));
    ASSERT_FALSE(company.isEmpty()) << "the company has its station table";
    const auto rows = Rows(company, QStringLiteral("SELECT Name, IvTerminalId FROM STATIONS ORDER BY IvStationIdCode"));
    QStringList stored;
    for (const QVariantMap& r : rows)
        stored << r.value(QStringLiteral("Name")).toString() + u'/' + r.value(QStringLiteral("IvTerminalId")).toString();
    ASSERT_GE(stored.size(), 2) << stored.join(u' ').toStdString();
    EXPECT_TRUE(stored.first().startsWith(QStringLiteral("THIS STATION/"))) << stored.join(u' ').toStdString();
    EXPECT_EQ(stored.last(), QStringLiteral("FRONT DESK/FD000002"));
}

// Walks a window with Enter alone from the control named `from`, until a button has the focus (or the focus comes
// back to a control it stopped on): the controls the focus stops on, in order.
QStringList EnterWalk(QWidget* w, const QString& from)
{
    Focus(w->findChild<QWidget*>(from));
    QStringList stops;
    for (int guard = 0; guard < 60; ++guard) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != w || qobject_cast<QPushButton*>(focus))
            break;
        Key(focus, Qt::Key_Return);
        const QString stop =
            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
        const bool again = stops.contains(stop) || stop == from; // the focus stood still or went round
        stops << stop;
        if (again)
            break;
    }
    return stops;
}

// Esc on the control that has the focus, else on the window.
void Escape(QWidget* w)
{
    Key(QApplication::focusWidget() && QApplication::focusWidget()->window() == w ? QApplication::focusWidget() : w,
        Qt::Key_Escape);
}

// The Options as the clerk opens the posting-template editors from the ADP page: the definitions so many times,
// then the template; then Cancel.
std::function<void(QWidget*)> OpenPostingEditors(int definitions)
{
    return [definitions](QWidget* w) {
        Click(w->findChild<QRadioButton*>(QStringLiteral("rbAcctInterface1")));
        WaitFind<QRadioButton>(QStringLiteral("rbDefinitions"));
        for (int i = 0; i < definitions; ++i) {
            Click(Find<QRadioButton>(QStringLiteral("rbDefinitions")));
            Click(Find<QPushButton>(QStringLiteral("btnUpdate")));
            WaitForRestIn(w);
        }
        Click(Find<QRadioButton>(QStringLiteral("rbTemplate")));
        Click(Find<QPushButton>(QStringLiteral("btnUpdate")));
        WaitForRestIn(w);
        Click(w->findChild<QPushButton*>(QStringLiteral("btnCancel")));
    };
}

// A fresh company's posting-template definitions, reached from the ADP page of the Options: the editor opens over
// the shipped definitions and closes with OK; the clerk then walks a definition with Enter alone, every open field
// in turn up to "&Add", and Esc closes the editor, without asking for anything and without a new definition. With
// the day's access code the ADP template opens, Enter walks its header and line the same way, and Esc asks only
// about the required choices left.
TEST(Options, TheShippedPostingDefinitionsWalkWithEnterAndCloseWithOkAndWithEsc)
{
    Workstation ws;
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    {
        QDir().mkpath(ws.DataRoot());
        QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[APPLICATION]\r\nSupportKey=" + key.toHex() + "\r\n");
    }
    const QString code = QStringLiteral("%1").arg(*AccessCodeOfDay(key, QDate(2026, 12, 14), TAccessVariant::Standard),
                                                  8, 10, QLatin1Char('0'));
    QStringList closed, definitionStops, templateStops;
    int definitionsListed = -1, linesListed = -1;
    const auto note = [&closed](QWidget* w, const QString& how) {
        closed << how + (w->isVisible() ? QStringLiteral(" (still open)") : QString());
    };
    const int exitCode = ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("frmAIPostTmpltDef"), {}, [&](QWidget* w) {
            auto* grid = w->findChild<QTableWidget*>(QStringLiteral("dbgPostTmpltDefLines"));
            EXPECT_TRUE(grid != nullptr && grid->rowCount() > 10) << "the shipped definitions are listed";
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
            note(w, QStringLiteral("OK"));
        });
        ws.Modals().Expect(QStringLiteral("frmAIPostTmpltDef"), {}, [&](QWidget* w) {
            auto* grid = w->findChild<QTableWidget*>(QStringLiteral("dbgPostTmpltDefLines"));
            definitionsListed = grid->rowCount();
            const QList<QTableWidgetItem*> found = grid->findItems(QStringLiteral("Fees Account"), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << "the shipped account definition is listed";
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(found.first()).center());
            definitionStops = EnterWalk(w, QStringLiteral("cbDefTmpltUse"));
            Shot(w, QStringLiteral("options-6-definition-walked"));
            Escape(w);
            note(w, QStringLiteral("Esc"));
        });
        ws.Modals().Expect(QStringLiteral("TPasswordDialogForm"), {}, [code](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("Password")), code, false);
            // Enter in the code sends it at once.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        ws.Modals().Expect(QStringLiteral("frmAdpAIPostTmplt"), {}, [&](QWidget* w) {
            linesListed = w->findChild<QTableWidget*>(QStringLiteral("dbgDetailLines"))->rowCount();
            templateStops = EnterWalk(w, QStringLiteral("dbcSourceCo"));
            Shot(w, QStringLiteral("options-7-adp-template-walked"));
            Escape(w);
            note(w, QStringLiteral("Esc"));
        });
        ws.Modals().Expect({}, QStringLiteral("Required fields have not been entered, continue entering?"),
                           Press(QStringLiteral("No")));
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, OpenPostingEditors(2));
        OptionsAction(main)->trigger();
        WaitForRest();
    });
    EXPECT_EQ(exitCode, TProgramBlock::kExitOk);
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_EQ(closed, (QStringList{QStringLiteral("OK"), QStringLiteral("Esc"), QStringLiteral("Esc")}));
    EXPECT_EQ(definitionStops.join(u' ').toStdString(),
              "dbeDefDisplayDesc dbcDefRecSrc dbeDefOutputValue dbeDefCharacteristics btnAdd");
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("All required fields must be entered.")), 0);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    const QString company = ws.DatabaseWith(QStringLiteral("AIPostTmpltDef"));
    ASSERT_FALSE(company.isEmpty()) << "the company has its definitions";
    EXPECT_EQ(Rows(company, QStringLiteral("SELECT SeqNo FROM AIPostTmpltDef")).size(), definitionsListed)
        << "the walk added no definition";
    // The template's header first, then its line, the amounts list among them, and "&Add" last.
    EXPECT_EQ(templateStops.join(u' ').toStdString(),
              "dbcJournalNo dbcAcctgDate dbcDocType dbcReferNoPrefix dbcReferNo dbcReferNoSuffix dbcJrnlDescPrefix "
              "dbcJrnlDesc dbcJrnlDescSuffix dbcM13Flag dbcTargetCo dbcAccountNo dbcAccrual dbcSign1 dbcControlNo "
              "dbcControlNo2 dbcProductivity dbcStatCount dbcPostDescPrefix dbcPostDesc dbcPostDescSuffix "
              "dbcQualifierField1 ckbAmount1 dbcSign2 dbcSign3 dbcSign4 dbcSign5 btnAdd");
    // The new company's template had one line, which nobody chose anything for: Esc takes it away.
    EXPECT_EQ(linesListed, 1);
    EXPECT_EQ(Rows(company, QStringLiteral("SELECT rowid FROM AIPostTmpltDtl")).size(), 0)
        << "the walk added no line, and the blank one is not kept";
}

// Writes the support key the day's access code is made from, before the program starts; the code of the journeys'
// day.
QString WriteSupportKey(Workstation& ws)
{
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QDir().mkpath(ws.DataRoot());
    QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
    if (!ini.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write the workstation INI";
    ini.write("[APPLICATION]\r\nSupportKey=" + key.toHex() + "\r\n");
    return QStringLiteral("%1").arg(*AccessCodeOfDay(key, QDate(2026, 12, 14), TAccessVariant::Standard), 8, 10,
                                    QLatin1Char('0'));
}

// Enter from the control that has the focus until a button has it, after the keys a control is given first (a
// choice made with Down); the controls the focus stopped on.
QStringList EnterWithKeys(QWidget* w, const QHash<QString, QString>& typed, const QHash<QString, int>& keys)
{
    QStringList stops;
    for (int guard = 0; guard < 60; ++guard) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != w || qobject_cast<QPushButton*>(focus))
            break;
        if (typed.contains(focus->objectName()))
            QTest::keyClicks(focus, typed.value(focus->objectName()));
        if (keys.contains(focus->objectName()))
            Key(focus, keys.value(focus->objectName()));
        Key(focus, Qt::Key_Return);
        stops << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)"));
    }
    return stops;
}

// A fresh company's clerk adds a posting-template definition and the ADP template's header and line by keys alone:
// Enter on "&Add", a value typed or chosen in each field Enter stops on, Enter on to the next field the value
// opens, and Enter on "&Add" once more at the end; Esc then closes each editor without a word and without the new
// row nobody typed in.
TEST(Options, APostingDefinitionAndTemplateLineAddedByKeysLeaveNothingBlank)
{
    Workstation ws;
    const QString code = WriteSupportKey(ws);
    QStringList definitionStops, templateStops, closed;
    int definitionsListed = -1;
    const int exitCode = ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("frmAIPostTmpltDef"), {}, [&](QWidget* w) {
            definitionsListed = w->findChild<QTableWidget*>(QStringLiteral("dbgPostTmpltDefLines"))->rowCount();
            // From the list, Enter over the current definition to "&Add", and Enter on it.
            Focus(w->findChild<QWidget*>(QStringLiteral("dbgPostTmpltDefLines")));
            EnterWithKeys(w, {}, {});
            Key(QApplication::focusWidget(), Qt::Key_Return);
            definitionStops = EnterWithKeys(w,
                                            {{QStringLiteral("cbDefTmpltUse"), QStringLiteral("Mi")},
                                             {QStringLiteral("dbeDefDisplayDesc"), QStringLiteral("Journey Note")}},
                                            {});
            Key(QApplication::focusWidget(), Qt::Key_Return); // "&Add" once more: a row nobody types in
            Shot(w, QStringLiteral("options-8-definition-added-by-keys"));
            Escape(w);
            closed << (w->isVisible() ? QStringLiteral("definitions still open") : QStringLiteral("definitions"));
        });
        ws.Modals().Expect(QStringLiteral("TPasswordDialogForm"), {}, [code](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("Password")), code, false);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        ws.Modals().Expect(QStringLiteral("frmAdpAIPostTmplt"), {}, [&](QWidget* w) {
            Focus(w->findChild<QWidget*>(QStringLiteral("dbcSourceCo")));
            QHash<QString, int> down;
            for (const char* choice : {"dbcSourceCo", "dbcJournalNo", "dbcAcctgDate", "dbcDocType", "dbcReferNo",
                                       "dbcTargetCo", "dbcAccountNo"})
                down.insert(QLatin1String(choice), Qt::Key_Down);
            templateStops = EnterWithKeys(w, {}, down);
            Key(QApplication::focusWidget(), Qt::Key_Return); // "&Add": a line nobody chooses anything for
            Shot(w, QStringLiteral("options-9-adp-template-line-added-by-keys"));
            Escape(w);
            closed << (w->isVisible() ? QStringLiteral("template still open") : QStringLiteral("template"));
        });
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, OpenPostingEditors(1));
        OptionsAction(main)->trigger();
        WaitForRest();
    });
    EXPECT_EQ(exitCode, TProgramBlock::kExitOk);
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_EQ(closed, (QStringList{QStringLiteral("definitions"), QStringLiteral("template")}));
    EXPECT_EQ(definitionStops.join(u' ').toStdString(),
              "dbeDefDisplayDesc dbcDefRecSrc dbeDefOutputValue dbeDefCharacteristics btnAdd");
    EXPECT_EQ(templateStops.isEmpty() ? std::string() : templateStops.last().toStdString(), "btnAdd");
    const QString company = ws.DatabaseWith(QStringLiteral("AIPostTmpltDef"));
    ASSERT_FALSE(company.isEmpty()) << "the company has its definitions";
    const auto definitions =
        Rows(company, QStringLiteral("SELECT ElementType, DisplayDescription, ConstantText FROM AIPostTmpltDef"));
    EXPECT_EQ(definitions.size(), definitionsListed + 1) << "the typed definition and no other";
    QStringList typed;
    for (const QVariantMap& d : definitions) {
        EXPECT_FALSE(d.value(QStringLiteral("ElementType")).toString().isEmpty() &&
                     d.value(QStringLiteral("DisplayDescription")).toString().isEmpty())
            << "a blank definition is stored";
        if (d.value(QStringLiteral("DisplayDescription")).toString() == QLatin1String("Journey Note"))
            typed << d.value(QStringLiteral("ElementType")).toString() + u'/' +
                         d.value(QStringLiteral("ConstantText")).toString();
    }
    EXPECT_EQ(typed, QStringList{QStringLiteral("Misc/Journey Note")});
    const auto header = Rows(company, QStringLiteral("SELECT SourceCo, JournalNo, AcctgDate, DocType, ReferNo "
                                                     "FROM AIPostTmpltHdr"));
    ASSERT_EQ(header.size(), 1);
    for (const QString& column : header.first().keys())
        EXPECT_FALSE(header.first().value(column).toString().isEmpty()) << column.toStdString();
    const auto lines = Rows(company, QStringLiteral("SELECT TargetCo, AccountNo FROM AIPostTmpltDtl"));
    ASSERT_EQ(lines.size(), 1) << "the typed line and no blank one";
    EXPECT_FALSE(lines.first().value(QStringLiteral("TargetCo")).toString().isEmpty());
    EXPECT_FALSE(lines.first().value(QStringLiteral("AccountNo")).toString().isEmpty());
}

// How many rows of the company's table the query counts (as "n").
int Count(Workstation& ws, const QString& table, const QString& query)
{
    const auto rows = Rows(ws.DatabaseWith(table), query);
    return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("n")).toInt();
}

// The system shuts down (SIGTERM) while a posting-template editor holds a row the clerk began and left without its
// required fields: the question the editor's close asks is closed as its Esc closes it (No), the row is put back as
// the editor found it, and the program ends within seconds instead of waiting for a person.
TEST(Options, ASystemShutdownPutsBackAHalfTypedPostingTemplateRowAndEnds)
{
    struct Road {
        const char* editor;
        std::function<void(QWidget*)> options; // how the editor is reached
        std::function<void(QWidget*)> begin;
        const char* table;
        const char* begun; // counts the rows the beginning makes or changes
    };
    const Road roads[] = {
        {"frmAIPostTmpltDef",
         [](QWidget* w) {
             Click(w->findChild<QRadioButton*>(QStringLiteral("rbAcctInterface1")));
             Click(WaitFind<QRadioButton>(QStringLiteral("rbDefinitions")));
             Click(Find<QPushButton>(QStringLiteral("btnUpdate")));
         },
         [](QWidget* w) {
             Click(w->findChild<QPushButton*>(QStringLiteral("btnAdd")));
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Mi"));
             Key(QApplication::focusWidget(), Qt::Key_Return);
         },
         "AIPostTmpltDef", "SELECT COUNT(*) AS n FROM AIPostTmpltDef WHERE ElementType = 'Misc'"},
        // The definitions first, closed with OK, as a fresh company's clerk finds the template's choices.
        {"frmAdpAIPostTmplt", OpenPostingEditors(1),
         [](QWidget* w) {
             auto* date = w->findChild<QComboBox*>(QStringLiteral("dbcAcctgDate"));
             ASSERT_TRUE(WaitFor([date] { return date->count() > 1; })) << "the choices were not filled";
             Focus(date);
             Key(date, Qt::Key_Down);
             Key(QApplication::focusWidget(), Qt::Key_Return);
         },
         // The date's choice is a number column on the server, where '' is no number.
         "AIPostTmpltHdr",
         "SELECT COUNT(*) AS n FROM AIPostTmpltHdr WHERE COALESCE(CAST(AcctgDate AS VARCHAR(20)), '') <> ''"},
    };
    for (const Road& road : roads) {
        Workstation ws;
        const QString code = WriteSupportKey(ws);
        const QString table = QLatin1String(road.table), begun = QLatin1String(road.begun);
        int found = -1, begunCount = -1;
        bool raised = false;
        QElapsedTimer sinceSignal;
        const int exitCode = ws.Run([&](TfrmParent& main) {
            ws.Modals().Expect(QLatin1String(road.editor), {}, [&](QWidget* w) {
                found = Count(ws, table, begun);
                road.begin(w);
                begunCount = Count(ws, table, begun);
                sinceSignal.start();
                raised = std::raise(SIGTERM) == 0;
            });
            // Left to the end, as nobody is there to answer it.
            ws.Modals().Expect({}, QStringLiteral("continue entering?"), [](QWidget*) {});
            ws.Modals().Expect(QStringLiteral("TPasswordDialogForm"), {}, [code](QWidget* w) {
                Type(w->findChild<QWidget*>(QStringLiteral("Password")), code, false);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            ws.Modals().Expect(QStringLiteral("frmAIPostTmpltDef"), {}, [](QWidget* w) {
                Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
            });
            ws.Modals().Expect(QStringLiteral("frmOptions"), {}, road.options);
            OptionsAction(main)->trigger();
            WaitFor([&main] { return !main.isVisible(); }, 60000);
        });
        const qint64 took = sinceSignal.isValid() ? sinceSignal.elapsed() : -1;
        std::cout << road.editor << ": the program ended " << took << " ms after the signal\nShown:\n  "
                  << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
        EXPECT_TRUE(raised) << road.editor;
        EXPECT_EQ(exitCode, TProgramBlock::kExitOk) << road.editor;
        EXPECT_LT(took, 15000) << road.editor;
        EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
        EXPECT_EQ(begunCount, found + 1) << road.editor << ": the row was not begun";
        EXPECT_EQ(Count(ws, table, begun), found) << road.editor << ": the half row was kept";
    }
}

} // namespace
