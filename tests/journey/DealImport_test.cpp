// Deals from the dealer system: a CSV file of three deals, one with bad values, imported from the list.
#include "JourneyDeal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <iostream>

namespace
{

using namespace journey;

// Drives the clerk's import of dealer files end to end: each test writes an export and an
// XOCONFIG.INI, runs the program, answers its dialogs and then reads the stored rows back.
// Settings that name no map and style sheet lead to the plain CSV import; settings that name both
// lead to the pick list. The order is fixed: files before the run or before the import, dialog
// answers before the action that opens the dialog, table checks after the run. Texts gathered by
// the dialog answers live outside the run, so they can be checked once it has ended.
const QByteArray kDeals =
    "imp_Control,imp_Buyer1FirstName,imp_Buyer1LastName,imp_VehVIN,imp_PurchaseDate,imp_PurchasePrice\n"
    "20000001,ANN,BAKER,1HGCV1F38KA000123,12/01/2026,18500.00\n"
    "20000002,BOB,CARTER,2HGFC2F56KH500017,12/02/2026,9995.50\n"
    "20000003,CAL,DRAKE,1HGCV1F3OKA00012,13/45/2026,12.3.4\n";

// The XML road's dealer export, its map file and its style sheet.
const QByteArray kNightExport = "Deal,Name,First,VIN\r\n"
                                "30000001,\"EVANS, JR\",EVE,1HGCV1F38KA000123\r\n"
                                "30000002,FOSTER,FAY,2HGFC2F56KH500017\r\n"
                                "30000003,GRANT,GUS,\r\n";
// The fields are matched by position, not by the export's own headings: the second column is
// headed Name there and becomes Own1LastName here. HeaderLines=1 keeps the heading row from being
// taken as a deal. A column added to the export needs its Field line at the same place.
const QByteArray kNightMap =
    "FieldDelimiter=,\nHeaderLines=1\nField=Control\nField=Own1LastName\nField=Own1FirstName\nField=VehVIN\n";
// Wraps each Record in a REGT element under a single D root and copies its child elements
// unchanged, so the element names that come in are the ones that go out.
const QByteArray kNightXsl = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><D><xsl:for-each select="Records/Record"><REGT><xsl:copy-of select="*"/></REGT></xsl:for-each></D></xsl:template>
</xsl:stylesheet>)";

// The parent folders are made first, so callers may pass a path whose folder does not exist yet. A
// failed open marks the test failed but leaves only this function; the caller goes on. The file is
// closed on return, so its bytes are there for the program to read.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The pick list of the XML road: every deal offered is noted; all but 30000003 are imported.
std::function<void(QWidget*)> PickAllBut3(QStringList& offered)
{
    // The answer runs later, when the dialog shows, and holds the caller's list by reference: that
    // list has to outlive the run.
    return [&offered](QWidget* w) {
        auto* list = w->findChild<QTreeWidget*>(QStringLiteral("lvImport"));
        if (list == nullptr) {
            ADD_FAILURE() << "no pick list";
            return;
        }
        // Each deal is noted as its first two columns joined by a bar, such as "30000002|FOSTER,
        // FAY", before a button is clicked.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            offered << list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1);
        Focus(list);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            // Sets the selection of every row one way or the other, so the result does not hang on
            // what the dialog had selected when it opened.
            item->setSelected(item->text(0) != QLatin1String("30000003"));
        }
        // Import has to come before Exit, and the dialog must still exist after Import, since Exit
        // is looked up in it.
        Click(w->findChild<QWidget*>(QStringLiteral("btnImport")));
        Click(w->findChild<QWidget*>(QStringLiteral("btnExit")));
    };
}

TEST(DealImport, TwoCleanDealsAndOneWhoseDroppedValuesAreNamed)
{
    Workstation ws;
    const QString folder = ws.Scratch(QStringLiteral("dms"));
    QDir().mkpath(folder);
    {
        // Both files are closed at the end of this block, so their contents are written out before
        // the program starts.
        QFile csv(folder + QStringLiteral("/deals.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write(kDeals);
        QDir().mkpath(ws.DataRoot());
        QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[APPLICATION]\r\nImportExtension=CSV\r\nImportDir=" + folder.toLocal8Bit() + "/\r\n");
    }
    QStringList statuses;
    QString warning;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("dlgImport"), {}, [&statuses](QWidget* w) {
            auto* list = w->findChild<QTreeWidget*>(QStringLiteral("lvImport"));
            if (list == nullptr) {
                ADD_FAILURE() << "no import list";
                return;
            }
            Focus(list);
            // Ctrl+A takes in the bad deal as well; without it in the selection there would be no
            // dropped values to report.
            QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                statuses << list->topLevelItem(i)->text(0);
            Click(w->findChild<QWidget*>(QStringLiteral("btnImport")));
        });
        // Matched by the bad deal's control number in the text. The text is read before OK is
        // pressed, while the window is still there.
        ws.Modals().Expect({}, QStringLiteral("20000003"), [&warning](QWidget* w) {
            warning = WindowText(w);
            Press(QStringLiteral("OK"))(w);
        });
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* list = desk.OpenList();
        // An ASSERT inside this lambda leaves only the lambda: the checks after the run are still
        // reached and then fail on the missing rows.
        ASSERT_NE(list, nullptr);
        auto* import = list->findChild<QAction*>(QStringLiteral("actImport"));
        ASSERT_NE(import, nullptr);
        // The clerk clicks the list's Import button.
        QToolButton* button = nullptr;
        // Several buttons may belong to the list, so the one wanted is told by its default action
        // and by being visible.
        for (QToolButton* b : list->findChildren<QToolButton*>())
            if (b->defaultAction() == import && b->isVisible())
                button = b;
        // With no visible button for it, the action is triggered directly, so the import is tested
        // either way.
        if (button != nullptr)
            Click(button);
        else
            import->trigger();
        // Waits for the second deal's row in the table; the bad deal is looked up only after the
        // run.
        WaitForRest([&] { return !desk.Row(QStringLiteral("20000002")).isEmpty(); });
    });
    EXPECT_EQ(statuses.size(), 3) << "the import offers the three deals";
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;

    const QString db = ws.DatabaseWith(QStringLiteral("Regt"));
    // A deal that is not stored gives an empty map, which the checks below tell apart from a
    // stored deal with empty fields.
    const auto row = [&](const char* control) {
        const auto rows = Rows(db, QStringLiteral("SELECT * FROM Regt WHERE Control = ?"), {QLatin1String(control)});
        return rows.isEmpty() ? QVariantMap{} : rows.first();
    };
    const QVariantMap a = row("20000001"), b = row("20000002"), c = row("20000003");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(a.value(QStringLiteral("Own1LastName")).toString().toStdString(), "BAKER");
    EXPECT_EQ(a.value(QStringLiteral("VehVIN")).toString().toStdString(), "1HGCV1F38KA000123");
    // The purchase date is stored in NotaryDate and the purchase price in Warranty. Normal brings
    // a stored value to one form for its kind, so 12/01/2026 in the file is compared as
    // 2026-12-01.
    EXPECT_EQ(Normal(a.value(QStringLiteral("NotaryDate")), Stored::Date).toStdString(), "2026-12-01");
    EXPECT_EQ(Normal(a.value(QStringLiteral("Warranty")), Stored::Money).toStdString(), "18500.00");
    EXPECT_EQ(Normal(b.value(QStringLiteral("Warranty")), Stored::Money).toStdString(), "9995.50");
    EXPECT_EQ(b.value(QStringLiteral("Own1LastName")).toString().toStdString(), "CARTER");
    // The bad deal comes in with its good values; the bad ones are left out and named to the clerk.
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.value(QStringLiteral("Own1LastName")).toString().toStdString(), "DRAKE");
    ASSERT_FALSE(warning.isEmpty()) << "the clerk was not told what was dropped";
    // The third deal has a bad value for each word: a VIN of 16 characters with a letter O in it,
    // a date in month 13, and a price with two decimal points.
    for (const char* named : {"VIN", "Date", "Price"})
        EXPECT_TRUE(warning.contains(QLatin1String(named), Qt::CaseInsensitive)) << named << " in: " << warning.toStdString();
    EXPECT_FALSE(warning.contains(QStringLiteral("20000001"))) << "a clean deal is not reported";
}

// The XML road: a DMS export through the dealer's map file and style sheet; the clerk picks two of three deals.
TEST(DealImport, XmlRoadStagesThreeTheClerkPicksTwo)
{
    Workstation ws;
    const QString folder = ws.Scratch(QStringLiteral("dms"));
    QDir().mkpath(folder);
    const auto write = [](const QString& path, const QByteArray& bytes) { WriteFile(path, bytes); };
    write(folder + QStringLiteral("/night.csv"), kNightExport);
    write(ws.Scratch(QStringLiteral("night.map")), kNightMap);
    write(ws.Scratch(QStringLiteral("night.xsl")), kNightXsl);
    QDir().mkpath(ws.DataRoot());
    // The extension is still CSV; the map and style sheet paths are what differ from the plain
    // import's settings.
    write(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"),
          "[APPLICATION]\r\nImportExtension=CSV\r\nImportDir=" + folder.toLocal8Bit() + "/\r\nImportXMLFile=" +
              ws.Scratch(QStringLiteral("night.map")).toLocal8Bit() + "\r\nImportXSLTFile=" +
              ws.Scratch(QStringLiteral("night.xsl")).toLocal8Bit() +
              "\r\nImportDialogSetting=1\r\nImportDialogSelection=Control,Own1Type,Own1LastName,Own1FirstName,TEMP,"
              "LeaseName,VehVIN\r\n");
    QStringList offered;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("dlgImportXML"), {}, PickAllBut3(offered));
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* list = desk.OpenList();
        ASSERT_NE(list, nullptr);
        auto* import = list->findChild<QAction*>(QStringLiteral("actImport"));
        ASSERT_NE(import, nullptr);
        import->trigger();
        // 30000002 is the last of the two deals picked. Waiting for 30000003 would be in vain, as
        // it is left unselected.
        WaitForRest([&] { return !desk.Row(QStringLiteral("30000002")).isEmpty(); });
    });
    offered.sort();
    // The quoted comma does not split the name: in "EVANS, JR" it becomes a blank beside the one
    // already there, hence two blanks. The comma before EVE joins last and first name. The list is
    // sorted first, so the dialog's row order does not matter.
    EXPECT_EQ(offered, (QStringList{"30000001|EVANS  JR, EVE", "30000002|FOSTER, FAY", "30000003|GRANT, GUS"}));
    const QString db = ws.DatabaseWith(QStringLiteral("Regt"));
    // A table name cannot be bound as a parameter, so it is put into the text. The order by
    // Control is what lets the checks below go by index.
    const auto rows = [&](const QString& table) {
        return Rows(db, QStringLiteral("SELECT Control, Own1LastName, VehVIN FROM %1 ORDER BY Control").arg(table), {});
    };
    const auto regt = rows(QStringLiteral("Regt"));
    // The size is asserted, not just expected, because at() must not be called past the end.
    ASSERT_EQ(regt.size(), 2);
    EXPECT_EQ(regt.at(0).value(QStringLiteral("Own1LastName")).toString().toStdString(), "EVANS  JR");
    EXPECT_EQ(regt.at(1).value(QStringLiteral("VehVIN")).toString().toStdString(), "2HGFC2F56KH500017");
    // The deal not picked stays staged for a later run; the consumed export is gone.
    const auto staged = rows(QStringLiteral("RegtImport"));
    ASSERT_EQ(staged.size(), 1);
    EXPECT_EQ(staged.at(0).value(QStringLiteral("Control")).toString().toStdString(), "30000003");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/night.csv")));
}

// The clerk has the list open, sets the XML road up in Options (paths typed keep their case) and imports from
// the same list: the road chosen is the one now set, without reopening the list.
TEST(DealImport, AnXmlRoadSetInOptionsIsUsedByTheListAlreadyOpen)
{
    Workstation ws;
    const QString folder = ws.Scratch(QStringLiteral("dms"));
    // The capitals in these paths matter: the checks of the saved settings would miss a change of
    // case if the names were all lower case.
    const QString map = ws.Scratch(QStringLiteral("Maps/Night.map")), xsl = ws.Scratch(QStringLiteral("Maps/Night.xsl"));
    WriteFile(folder + QStringLiteral("/night.csv"), kNightExport);
    WriteFile(map, kNightMap);
    WriteFile(xsl, kNightXsl);
    // The file road would hand the export to the CSV plug-in, which offers no pick list.
    WriteFile(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"),
              "[APPLICATION]\r\nImportExtension=CSV\r\nImportDir=" + folder.toLocal8Bit() +
                  "/\r\nImportDialogSetting=1\r\nImportDialogSelection=Control,Own1Type,Own1LastName,Own1FirstName,"
                  "TEMP,LeaseName,VehVIN\r\n");
    QStringList offered;
    QByteArray ini;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        // The list is opened before Options and the same pointer is used for the import further
        // down; opening it again in between would defeat the test.
        QWidget* list = desk.OpenList();
        ASSERT_NE(list, nullptr);
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [&](QWidget* w) {
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtImportXMLFile")), map);
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtImportXSLTFile")), xsl);
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        WaitForRest();
        // Read straight after Options closes, so it shows what Options saved. If the file cannot
        // be opened, ini stays empty and both path checks fail.
        QFile file(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
        if (file.open(QIODevice::ReadOnly))
            ini = file.readAll();
        ws.Modals().Expect(QStringLiteral("dlgImportXML"), {}, PickAllBut3(offered));
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        list->findChild<QAction*>(QStringLiteral("actImport"))->trigger();
        WaitForRest([&] { return !desk.Row(QStringLiteral("30000002")).isEmpty(); });
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ini.contains("ImportXSLTFile=" + xsl.toLocal8Bit())) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ImportXMLFile=" + map.toLocal8Bit())) << ini.toStdString();
    // Saving Options puts back the pick list's standard columns: the deals offered are told by their controls.
    QStringList controls;
    // Keeps what stands before the first bar: "30000001|..." gives "30000001".
    for (const QString& line : offered)
        controls << line.section(u'|', 0, 0);
    controls.sort();
    EXPECT_EQ(controls, (QStringList{"30000001", "30000002", "30000003"})) << offered.join(u'\n').toStdString();
    const QString db = ws.DatabaseWith(QStringLiteral("Regt"));
    // Counts the whole table, so the deal left unselected would show up as a third row.
    EXPECT_EQ(Rows(db, QStringLiteral("SELECT Control FROM Regt ORDER BY Control"), {}).size(), 2);
}

} // namespace
