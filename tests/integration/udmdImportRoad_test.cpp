// The buffer road end to end: what there is to import, the plug-in call, the pick list, the buffer rewrite,
// the validation pass afterwards.
#include "ImportFixture.h"
#include "framework/cAppFolders.h"
#include "integration/ImportPlugin.h"

#include <functional>

using namespace kyxtest;

namespace
{

// The clerk as the tests script it.
class ScriptedUi : public IImportUi
{
public:
    // One entry for each time the file dialog opens, used up from the front. Once they run out,
    // the clerk picks nothing.
    QList<QStringList> picks;
    // What the clerk does in the pick list. Left unset, the list is closed without any action.
    std::function<void(TImportSelection&)> onSelection;
    // One maximum for each time the window is shown, so an empty list means it never appeared.
    QList<int> progressShown;
    int progressHidden = 0;

    QStringList PickFiles(const QString&, const QString&) override
    {
        return picks.isEmpty() ? QStringList() : picks.takeFirst();
    }
    void RunSelection(TImportSelection& selection) override
    {
        if (onSelection)
            onSelection(selection);
    }
    void ProgressShow(int maximum) override { progressShown << maximum; }
    void ProgressPosition(int position) override
    {
        if (position == failAtPosition)
            throw std::runtime_error("the window went away");
    }
    // Stays at -1 unless a test wants the window to fail. At the given position ProgressPosition
    // throws, which stands for an error in the middle of an import.
    int failAtPosition = -1;
    void ProgressHide() override { ++progressHidden; }
};

// Adds the scripted clerk and the program path to the import fixture. The plug-in is not installed
// by default, which is why most DoImport tests queue an answer for the "missing" message first.
class RoadTest : public ImportTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since import is used right after it.
        ImportTest::SetUp();
        import->SetUi(Borrowed(ui));
        SetProgramFilePath(programDir() + QStringLiteral("/XOQKYX")); // the plug-in host lies beside it
    }
    void TearDown() override
    {
        // The program path is set through a free function, not on the fixture, so it is put back
        // for the tests that follow.
        SetProgramFilePath(QString());
        ImportTest::TearDown();
    }
    // Copies the built plug-in into the test's own import folder. A failed ASSERT here leaves only
    // this helper, while the calling test runs on and fails later.
    void installPlugin()
    {
        ASSERT_TRUE(QFile::copy(programDir() + QStringLiteral("/IMPORT/CSVImport.so"),
                                importPath + QStringLiteral("CSVImport.so")));
    }
    // deal(10, "ALPHA") gives "imp_Control=10,imp_Buyer1LastName=ALPHA". The tests compare the
    // same text with what is left in the buffer, so a line has to survive the rewrite unchanged.
    static QString deal(int control, const char* name = "DOE")
    {
        return QStringLiteral("imp_Control=%1,imp_Buyer1LastName=%2").arg(control).arg(QLatin1String(name));
    }

    // Lent to the import module and owned here, so a test can script it and read its counters
    // afterwards.
    ScriptedUi ui;
};

TEST_F(RoadTest, WhetherThereIsAnythingToImport)
{
    // The first two rows are the surprising ones: without an extension nothing can be processed
    // even though a buffer is there, and the direct road "D" says yes to an empty folder.
    struct Case {
        const char* name;
        const char* extension;
        const char* duqType;
        bool buffer;
        const char* file; // created in the import folder ("dir/" makes a folder)
        bool expected;
    } cases[] = {
        {"no extension, buffer present", "", "F", true, nullptr, false},
        {"direct road, empty folder", "ADP", "D", false, nullptr, true},
        {"folder named like a deal file", "ADP", "F", false, "old.adp/", false},
        {"deal file, extension in another case", "ADP", "F", false, "deal.adp", true},
        {"buffer present", "ADP", "F", true, nullptr, true},
        {"nothing", "ADP", "F", false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder and buffer are cleared for each case; a file left by an earlier one would make
        // the later ones true.
        QDir(importDir).removeRecursively();
        QDir().mkpath(importDir);
        QFile::remove(company + QStringLiteral("FBuffer.txt"));
        settings.ImportExtension = QString::fromLatin1(c.extension);
        settings.DUQImportType = QString::fromLatin1(c.duqType);
        if (c.buffer)
            writeBuffer({deal(1)});
        if (c.file) {
            const QString name = QString::fromLatin1(c.file);
            if (name.endsWith(u'/'))
                QDir().mkpath(importDir + name);
            else
                dir.write(QStringLiteral("dms/") + name, "x");
        }
        EXPECT_EQ(import->GetCanProcess(), c.expected);
        // HasData looks at the buffer alone, so it can differ from GetCanProcess: in the first
        // case it is true while nothing can be processed.
        EXPECT_EQ(import->HasData(), c.buffer);
    }
}

TEST_F(RoadTest, WithoutTheDialogEveryLineIsImportedAndOnlyDeclinedOnesStay)
{
    // Control 3 is already stored with status T, which the import does not replace and does not
    // ask about.
    session.ExecSQL(QStringLiteral("insert into Regt (Id, Control, TransactionStatus) values (1, '3', 'T')"), {},
                    kyx::db::Session::dbCompany);
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("missing"));
    writeBuffer({deal(1), deal(2), deal(3), QStringLiteral("imp_Buyer1LastName=NOCONTROL"), deal(4), deal(5)});
    // Of six lines, deal 3 is declined and one has no control number, which leaves four.
    EXPECT_EQ(import->DoImport(), 4);
    EXPECT_EQ(import->LastImported,
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5")}));
    // The controls come back in the order of the buffer.
    EXPECT_EQ(bufferLines(), (QStringList{deal(3), QStringLiteral("imp_Buyer1LastName=NOCONTROL")}));
    EXPECT_EQ(ui.progressShown, QList<int>{5}); // more than four deals: the progress window
    EXPECT_EQ(ui.progressHidden, 1);
    // Four imported deals and the row for control 3 that was there before.
    EXPECT_EQ(rowCount(), 5);
    // The missing plug-in is reported once; the unreadable line is logged.
    ASSERT_EQ(TDialogService::Instance().Shown().size(), 1);
    EXPECT_TRUE(TDialogService::Instance().Shown()[0].text.contains(QLatin1String("missing")));
    EXPECT_TRUE(log.join(u'\n').contains(QLatin1String("no control number")));

    // Once the row in the way is gone, the line that stayed behind comes in on the next run, and
    // the buffer file, now empty, is removed.
    session.ExecSQL(QStringLiteral("delete from Regt where Control = '3'"), {}, kyx::db::Session::dbCompany);
    TDialogService::Instance().Reset();
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("missing"));
    writeBuffer({deal(3)});
    EXPECT_EQ(import->DoImport(), 1);
    EXPECT_FALSE(bufferExists());
}

// Three deals, one with bad values: the clean ones come in without a word, the third with what it lost named.
TEST_F(RoadTest, WithoutTheDialogTheClerkIsToldPerDealWhatWasNotTaken)
{
    TDialogService& dialogs = TDialogService::Instance();
    dialogs.QueueAnswer(mrOk, QStringLiteral("missing"));
    // The answers are queued in the order the dialogs must appear, and each names a text its
    // dialog has to contain.
    dialogs.QueueAnswer(mrOk, QStringLiteral("Control 32 (BRAVO)"));
    // Each bad value has its own fault: a month 13 and a day 45, a price with two decimal points,
    // and a VIN with the letter O where zeros belong. A date or price that cannot be read is
    // dropped, but the VIN is kept, being text.
    writeBuffer({deal(31, "ALPHA"),
                 deal(32, "BRAVO") + QStringLiteral(",imp_PurchaseDate=13/45/2026,imp_PurchasePrice=8.995.00,"
                                                    "imp_VehVIN=1HGCM82633AOO4352"),
                 deal(33, "CHARLIE")});
    // A bad value costs the deal only that value; the deal itself still counts.
    EXPECT_EQ(import->DoImport(), 3);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(dialogs.Shown().size(), 2);
    const QString told = dialogs.Shown().last().text;
    for (const char* part : {"Purchase Date \"13/45/2026\"", "left empty", "Purchase Price \"8.995.00\"",
                             "VIN \"1HGCM82633AOO4352\" holds the letter O", "kept as given"})
        EXPECT_TRUE(told.contains(QLatin1String(part))) << part << "\n" << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("Control 31")));
    EXPECT_FALSE(told.contains(QLatin1String("Control 33")));
    EXPECT_EQ(column(QStringLiteral("32"), QStringLiteral("VehVIN")), QStringLiteral("1HGCM82633AOO4352"));
    // The purchase date would have gone into NotaryDate.
    EXPECT_EQ(column(QStringLiteral("32"), QStringLiteral("NotaryDate")), QString());
    EXPECT_EQ(rowCount(), 3);
}

TEST_F(RoadTest, PickListDeletesAndImportsTheLinesOfThePickedItems)
{
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("missing"));
    settings.ShowImportedRecords = true;
    writeBuffer({deal(10, "ALPHA"), deal(11, "BRAVO"), deal(12, "CHARLIE"), deal(13, "DELTA")});
    ui.onSelection = [](TImportSelection& s) {
        // Inside the lambda a failed ASSERT only leaves the lambda, so the checks after DoImport
        // still run.
        ASSERT_EQ(s.Items().size(), 4);
        EXPECT_EQ(s.Items()[1].Name, QStringLiteral("BRAVO"));
        EXPECT_EQ(s.Items()[1].Status, TImportSelection::kAvailable);
        // The view shows the items sorted its own way; actions carry the line ids, not positions.
        const int charlie = s.Items()[2].LineId, alpha = s.Items()[0].LineId, delta = s.Items()[3].LineId;
        // The ids were taken from the list before anything was deleted, because positions can
        // shift with each deletion; IndexOfLine looks the position up afresh.
        s.Delete({charlie});
        s.Delete({alpha});
        s.Import({delta});
        EXPECT_EQ(s.Items()[s.IndexOfLine(delta)].Status, TImportSelection::kSuccessful);
        EXPECT_EQ(s.CompleteControls, QStringList{QStringLiteral("13")});
    };
    EXPECT_EQ(import->DoImport(), 1);
    // Deleted and imported lines both leave the buffer. Only BRAVO, which the clerk did not touch,
    // is still there.
    EXPECT_EQ(bufferLines(), QStringList{deal(11, "BRAVO")});
    EXPECT_EQ(column(QStringLiteral("13"), QStringLiteral("Own1LastName")), QStringLiteral("DELTA"));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_TRUE(ui.progressShown.isEmpty());
}

TEST_F(RoadTest, PluginTurnsPickedCsvFilesIntoValidatedRows)
{
    installPlugin();
    // With this set the clerk picks the files in a dialog, answered from ui.picks.
    settings.ImportFileSelect = true;
    // The header names differ in case on purpose; they still have to reach their columns.
    const QByteArray header = "imp_Control,IMP_BUYER1LASTNAME,imp_Buyer1FirstName,imp_Buyer1Suffix,imp_BuyerZip,"
                              "imp_PurchaseDate,imp_PurchasePrice,imp_DealType\r\n";
    // The comma inside the quoted name must not split the field, neither in the CSV file nor later
    // in the buffer line.
    const QString a = dir.write(QStringLiteral("dms/a.csv"),
                                header + "9001,\"O'Brien, Sr\",Pat,,17101-0001,04/15/2026,21999.99,R\r\n");
    // The empty line between the two deals is skipped, and the lower-case "l" still makes deal
    // 9002 a lease.
    const QString b =
        dir.write(QStringLiteral("dms/b.csv"), header + "9002,Lee,,JR,10001,,,l\r\n\r\n9003,Kim,Ann,,,,,R\r\n");
    // The first pick brings file a, the answer Yes opens the dialog again for file b, and No ends
    // the picking.
    ui.picks = {{a}, {b}};
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("import more files"));
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("import more files"));
    EXPECT_EQ(import->DoImport(), 3);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_FALSE(bufferExists());
    // A file that was read is renamed, so the next run does not take it again.
    EXPECT_TRUE(QFile::exists(a + QStringLiteral(".done")));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(column(QStringLiteral("9001"), QStringLiteral("Own1LastName")), QStringLiteral("O'BRIEN, SR"));
    EXPECT_EQ(column(QStringLiteral("9001"), QStringLiteral("OwnState")), QStringLiteral("PA"));
    // The amount is stored in ten-thousandths: 21999.99 becomes 219999900.
    EXPECT_EQ(column(QStringLiteral("9001"), QStringLiteral("Warranty")), QStringLiteral("219999900"));
    // In a lease the buyer goes to the lessee columns, with the suffix joined to the last name.
    EXPECT_EQ(column(QStringLiteral("9002"), QStringLiteral("LeaseName")), QStringLiteral("LEE JR"));
    EXPECT_EQ(column(QStringLiteral("9003"), QStringLiteral("Own1FirstName")), QStringLiteral("ANN"));
    // The display name comes from the owner look-ups, in clear, and the marker waits for the validation pass.
    EXPECT_EQ(column(QStringLiteral("9003"), QStringLiteral("NameDesc")), QStringLiteral("ANN KIM"));
    EXPECT_EQ(column(QStringLiteral("9003"), QStringLiteral("TransStatDesc")), QStringLiteral("Imported"));

    int validated = 0;
    process->ddvRegT().OnRecordValidationReport = [&](TCDV*, ICDVDataSet*, int) { ++validated; };
    QString first;
    IImportedDeals* deals = import->ImportedDeals; // the transaction module's support by default
    ASSERT_EQ(deals, nullptr);
    // With ImportedDeals left null, Deals() supplies the default. The call returns how many deals
    // were validated and puts the first control into first.
    EXPECT_EQ(import->Deals()->ValidateImported(first), 3);
    EXPECT_EQ(first, QStringLiteral("9001"));
    // At least one report for each of the three deals; a record may be reported more than once.
    EXPECT_GE(validated, 3);
}

TEST_F(RoadTest, PluginProblemsAreToldAndNoBufferLineIsLost)
{
    installPlugin();
    writeBuffer({deal(20)});
    struct Case {
        const char* name;
        const char* dllMap; // the [DLL MAP] line, or nullptr
        const char* csv;    // a deal file in the import folder, or nullptr
        const char* told;   // what the clerk is told
    } cases[] = {
        {"a path in the plug-in name", "CSV=../CSV", nullptr, "refused"},
        {"a plug-in that does not exist", "CSV=NOSUCH", nullptr, "missing"},
        {"a plug-in that is not a library", "CSV=BROKEN", nullptr, "cannot be loaded"},
        {"the plug-in reports an error", nullptr, "imp_Buyer1LastName\r\nX\r\n", "names no imp_Control"},
    };
    // The file exists under the right name but holds plain text, so the failure comes from loading
    // it and not from looking for it.
    dir.write(QStringLiteral("IMPORT/BROKENImport.so"), "not a library");
    settings.ShowImportedRecords = true; // the clerk sees the pick list, and leaves it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is written anew for each case. Empty, as in the last one, it leaves the
        // extension itself as the prefix, so the installed plug-in is used.
        dir.write(QStringLiteral("IMPORT/Import.ini"),
                  c.dllMap ? QByteArray("[DLL MAP]\r\n") + c.dllMap + "\r\n" : QByteArray());
        // Written only for the last case, so the earlier ones fail before any deal file is there
        // to be read.
        if (c.csv)
            dir.write(QStringLiteral("dms/bad.csv"), c.csv);
        TDialogService::Instance().Reset();
        TDialogService::Instance().QueueAnswer(mrOk, QString::fromLatin1(c.told));
        EXPECT_EQ(import->DoImport(), 0);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        // Checked after each case, so the one buffer line has to come through four failed runs in
        // a row.
        EXPECT_EQ(bufferLines(), QStringList{deal(20)});
    }
    EXPECT_TRUE(QFile::exists(importDir + QStringLiteral("bad.csv"))); // a file with a fault is left alone
}

TEST_F(RoadTest, AnErrorEndingTheImportLosesNoLineAndLeavesNoLineImportedTwice)
{
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("missing"));
    QStringList lines;
    // Six deals, controls 61 to 66, enough to bring up the progress window whose failure is
    // wanted.
    for (int i = 1; i <= 6; ++i)
        lines << deal(60 + i);
    writeBuffer(lines);
    ui.failAtPosition = 5;
    // The error is passed on to the caller and not swallowed, yet the buffer must have been put in
    // order by then.
    EXPECT_THROW(import->DoImport(), std::runtime_error);
    // Every deal is either stored (and out of the buffer) or still in the buffer (and not stored).
    const QStringList left = bufferLines();
    for (int i = 1; i <= 6; ++i) {
        const bool stored = column(QString::number(60 + i), QStringLiteral("Control")) != QStringLiteral("<none>");
        // With two truth values, "not equal" means exactly one holds: both would be a deal
        // imported twice on the next run, neither a lost one.
        EXPECT_NE(stored, left.contains(deal(60 + i))) << 60 + i;
    }
    EXPECT_EQ(rowCount() + left.size(), 6);
    // The window is closed even though the error came from its own update.
    EXPECT_EQ(ui.progressHidden, 1);
}

TEST(ImportPlugin, NamesAndParameters)
{
    // The extension is looked up in the map without regard to case, and without an entry it serves
    // as the prefix itself.
    EXPECT_EQ(ImportPluginPrefix(QStringLiteral("rey"), {QStringLiteral("REY=RR"), QStringLiteral("ADP=X")}),
              QStringLiteral("RR"));
    EXPECT_EQ(ImportPluginPrefix(QStringLiteral("ADP"), {}), QStringLiteral("ADP"));
    // The prefix becomes part of a file name, so an empty one and anything with a dot, a blank or
    // either kind of slash is turned down. Letters, digits and the underscore in RR_2 pass.
    for (const char* bad : {"", "../x", "a/b", "a.b", "a b", "x\\y"})
        EXPECT_FALSE(IsSafePluginPrefix(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(IsSafePluginPrefix(QStringLiteral("RR_2")));
    EXPECT_EQ(ImportPluginFileName(QStringLiteral("RR")), QStringLiteral("RRImport.so"));
}

} // namespace
