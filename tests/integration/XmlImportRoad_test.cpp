// The XML road whole: a CSV DMS file through a map file and a small style sheet into RegtImport and on into
// Regt; files that fail are kept; the overwrite question; the pick list's items.
#include "ImportFixture.h"
#include "XmlRoadFiles.h"
#include "integration/StagedImport.h"
#include "integration/XmlImport.h"
#include "platform/ui/MsgDlgTypes.h"

#include <QDir>
#include <QFile>

using namespace kyxtest;

namespace
{

// References to the map and style sheet shared with the other XML road test. A test that needs a
// broken or changed one writes its own bytes to the file and leaves these as they are.
const QByteArray& kMap = kXmlRoadMap;
const QByteArray& kStyle = kXmlRoadStyle;

// Runs the XML road on real files in a scratch folder. A test writes a DMS file with dms(), sets
// the import's settings, queues the answers to the boxes it expects, and calls ImportXML, which
// stages the deals in RegtImport and copies them to Regt. It then checks both tables, the folders
// Failed and Logging, and ImpError.log. Queued answers are matched by text, so they must be in
// place before the import runs.
class XmlRoad : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Given in capitals while the tests write names ending in ".csv": the extension has to
        // match whatever its case.
        settings.ImportExtension = QStringLiteral("CSV");
        settings.ImportXMLFile = dir.write(QStringLiteral("deals.map"), kMap);
        settings.ImportXSLTFile = dir.write(QStringLiteral("deals.xsl"), kStyle);
        settings.ActiveCompanyId = 3;
    }
    QString dms(const QString& name, const QByteArray& bytes) { return dir.write(QStringLiteral("dms/") + name, bytes); }
    // The import writes ImpError.log beside the DMS files. The text is read afresh at each call,
    // so a test can look at it after any run.
    QString impErrors() { return QString::fromUtf8(dir.read(QStringLiteral("dms/ImpError.log"))); }
};

// The pick list as the clerk uses it: it keeps the deals it showed and picks the controls it is told to.
struct Picker : IStagedImportUi {
    // Controls to pick. Left empty, the clerk picks nothing and ImportXML copies no deal.
    QStringList picks;
    // What the latest pick list offered. Each call of PickStaged replaces it, so after two runs it
    // tells about the second.
    QList<TStagedDeal> seen;
    // Returns the picked controls in the order in which the deals were offered, not in that of
    // picks. A control in picks that is not offered is passed over.
    QStringList PickStaged(const QList<TStagedDeal>& deals) override
    {
        seen = deals;
        QStringList picked;
        for (const TStagedDeal& deal : deals)
            if (picks.contains(deal.control))
                picked << deal.control;
        return picked;
    }
    // The tests here never ask for deals directly, so a request is simply answered with false and
    // the progress calls below do nothing.
    bool RunDirectRequest(TDirectImportRequest&, const std::function<bool(std::function<void(int, int)>)>&) override
    {
        return false;
    }
    void CopyShow(int) override {}
    void CopyStep(int, int, const QString&) override {}
    void CopyHide() override {}
};

} // namespace

// Each of the three deals carries values that need different handling on the way, and a value that
// cannot be used must not cost the clerk the deal: all three are stored.
TEST_F(XmlRoad, CsvThroughMapAndStyleSheetIntoRegistrations)
{
    // The last heading, X, is the column that the map calls Nonsense, which Regt does not have. C1
    // has a comma inside quotes, C2 a date of seven digits, and C3 a name with an apostrophe and a
    // hyphen.
    const QString file = dms(QStringLiteral("deals.csv"),
                             "Control,Name,Year,Amount,Date,VIN,X\r\n"
                             "C1,\"SMITH, JOHN\",2021,1500.50,01152026,1HGCM82633A004352,q\r\n"
                             "C2,JONES,NaN,abc,1152026,,q\r\n"
                             "C3,O'NEIL-KANE,2020,12,99999999,,q\r\n");
    EXPECT_EQ(import->ImportXML(), 3);
    EXPECT_EQ(import->LastImported, (QStringList{"C1", "C2", "C3"}));
    // The quotes keep the comma from splitting the field; it is then replaced by a space, which
    // with the space already there makes two.
    EXPECT_EQ(column("C1", "Own1LastName"), "SMITH  JOHN");
    EXPECT_EQ(column("C1", "VehYear"), "2021");
    EXPECT_EQ(column("C1", "Lien1Amount"), "15005000"); // currency is kept in ten-thousandths
    EXPECT_EQ(column("C1", "Lien1Date"), QDate(2026, 1, 15).toString(Qt::ISODate));
    EXPECT_EQ(column("C1", "VehVIN"), "1HGCM82633A004352");
    EXPECT_EQ(column("C2", "VehYear"), "");               // NaN leaves the column empty
    EXPECT_EQ(column("C2", "Lien1Amount"), "0"); // text in an amount stores 0
    // Seven digits are read as a date whose leading zero was lost: 1152026 is taken as 01152026,
    // so C2 has the same date as C1.
    EXPECT_EQ(column("C2", "Lien1Date"), QDate(2026, 1, 15).toString(Qt::ISODate));
    // Apostrophe and hyphen are dropped without a space in their place, unlike the comma in C1.
    EXPECT_EQ(column("C3", "Own1LastName"), "ONEILKANE");
    EXPECT_EQ(column("C3", "Lien1Date"), "");               // an unreadable date stores nothing ...
    EXPECT_TRUE(impErrors().contains("Control: C3 the date \"99999999\" of Lien1Date cannot be read")); // ... and says so
    // A mapped field without a column is logged for the deal and otherwise ignored.
    EXPECT_TRUE(impErrors().contains("Control: C1 Nonsense is no column"));
    EXPECT_EQ(rowCount("RegtImport"), 0);
    EXPECT_FALSE(QFile::exists(file)); // staged whole: consumed
    EXPECT_FALSE(QDir(importDir + "Failed").exists());
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
}

// A file with one bad record still gives its good deal, but the file itself moves to Failed, so
// that nothing of the bad record is lost. A file whose only peculiarity is its encoding is
// consumed like any other.
TEST_F(XmlRoad, FilesThatFailAreKeptAsTheyWereAndTheOtherDealsStaged)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        // The number of deals ImportXML must return. In the first three cases the file holds two
        // deals and one of them is bad.
        int staged;
        QStringList answers; // texts of the boxes expected, in order
    } cases[] = {
        {"unbalanced quote", "h\r\nK1,\"OPEN,2021,1,01012026,V,q\r\nK2,FINE,2021,1,01012026,V,q\r\n", 1,
         {"Import File Convert Error"}},
        {"deal without control", "h\r\n,NOBODY,2021,1,01012026,V,q\r\nK3,FINE,2021,1,01012026,V,q\r\n", 1,
         {"Control number is missing.", "Import File Convert Error"}},
        {"truncated record", "h\r\nK4,FINE,2021,1,01012026,V,q\r\nK5,CUT\r\n", 1, {"Import File Convert Error"}},
        {"not UTF-8 but whole", "h\r\nK6,CAF\xC9,2021,1,01012026,V,q\r\n", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Instance().Reset();
        for (const QString& text : c.answers)
            TDialogService::Instance().QueueAnswer(mrOk, text);
        const QString file = dms(QStringLiteral("x.csv"), c.bytes);
        EXPECT_EQ(import->ImportXML(), c.staged);
        // No answer left over means that every box expected was really shown.
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        // A case that expects boxes is one whose file is kept, so the same list decides whether
        // Failed must hold it.
        const bool kept = !c.answers.isEmpty();
        // The file leaves the import folder either way, moved or consumed; otherwise the next case
        // would import it again.
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(QFile::exists(importDir + "Failed/x.csv"), kept);
        if (kept) {
            // The kept file must match byte for byte, so that it can be corrected and imported
            // again.
            EXPECT_EQ(dir.read(QStringLiteral("dms/Failed/x.csv")), c.bytes); // the original bytes
        }
        // All cases use the name x.csv, and a copy left in Failed would make the check of the last
        // case, which expects none, fail.
        QFile::remove(importDir + "Failed/x.csv");
    }
    // The byte C9 does not form valid UTF-8 with the comma after it. The file is then read in a
    // one-byte code page, where C9 is É.
    EXPECT_EQ(column("K6", "Own1LastName"), QStringLiteral("CAF\u00c9"));
}

// With either of the two files unusable no deal can be staged, so the DMS file goes to Failed for
// another try. The first round breaks the map and the second the style sheet, each with the other
// file intact.
TEST_F(XmlRoad, BadMapOrStyleSheetKeepsTheFileAndLogs)
{
    for (const auto& [mapText, styleText] : {std::pair<QByteArray, QByteArray>{"Field=Own Name\n", kStyle},
                                             std::pair<QByteArray, QByteArray>{kMap, "<xsl:stylesheet"}}) {
        TDialogService::Instance().Reset();
        settings.ImportXMLFile = dir.write(QStringLiteral("deals.map"), mapText);
        settings.ImportXSLTFile = dir.write(QStringLiteral("deals.xsl"), styleText);
        // A bad map brings a box of its own before the general one; a bad style sheet brings just
        // the general one.
        if (mapText != kMap)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Error translating"));
        TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Import File Convert Error"));
        dms(QStringLiteral("y.csv"), "h\r\nB1,X,2021,1,01012026,V,q\r\n");
        EXPECT_EQ(import->ImportXML(), 0);
        EXPECT_TRUE(QFile::exists(importDir + "Failed/y.csv"));
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        QFile::remove(importDir + "Failed/y.csv");
    }
    // The name has a space in it, which no XML element name may have. The line was logged in the
    // first round and is still there after the second, so a run does not clear the log.
    EXPECT_TRUE(impErrors().contains("line 1: \"Own Name\" is no element name"));
    EXPECT_EQ(rowCount("RegtImport"), 0);
}

// A scrambled file is restored before it is converted, and the copy kept in Logging is the
// readable one. The second run shows that the folder goes away once logging is off.
TEST_F(XmlRoad, ScrambledReynoldsFileAndLoggingCopies)
{
    settings.ImportExtension = QStringLiteral("REY");
    settings.ReyScrambleConstant = 0x11;
    settings.ImportXMLLogging = true;
    const QByteArray plain = "header line\r\nR1,REYNOLDS,2019,5,03032026,V,q\r\n";
    // The key is made of the first twelve bytes, which stay readable in the file, each raised by
    // the constant. For the first, "h" is 68 hex and gives 79.
    QByteArray key = plain.left(12);
    for (char& b : key)
        b = char(quint8(b) + 0x11);
    QByteArray scrambled = plain;
    // From byte 12 on each byte is XORed with the key, which starts over every twelve bytes. Byte
    // 12 is the line feed, 0A, and becomes 0A XOR 79 = 73. XOR with the same key gives the plain
    // byte back.
    for (int i = 12; i < plain.size(); ++i)
        scrambled[i] = char(plain.at(i) ^ key.at((i - 12) % 12));
    dms(QStringLiteral("deals.rey"), scrambled);
    EXPECT_EQ(import->ImportXML(), 1);
    EXPECT_EQ(column("R1", "Own1LastName"), "REYNOLDS");
    // The log copy takes the name of the DMS file with "XSLT" added: deals.rey gives
    // dealsXSLT.xml.
    const QByteArray logged = dir.read(QStringLiteral("dms/Logging/dealsXSLT.xml"));
    EXPECT_TRUE(logged.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << logged.left(50).constData();
    EXPECT_TRUE(dir.read(QStringLiteral("dms/Logging/deals.rey")).contains("R1,REYNOLDS"));
    // With logging off the next run's first file clears the folder.
    settings.ImportXMLLogging = false;
    dms(QStringLiteral("more.rey"), scrambled);
    // The same deal comes again and R1 is in Regt already, so the import asks. With No nothing is
    // imported, and the Logging folder must be cleared all the same.
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("Control R1 already exists."));
    EXPECT_EQ(import->ImportXML(), 0);
    EXPECT_FALSE(QDir(importDir + "Logging").exists());
}

TEST_F(XmlRoad, OverwriteAnswersSkipOnlyWhatTheyShould)
{
    // Regt holds E1, E2, E3; N1 and N2 are new; all five are staged.
    for (const char* c : {"E1", "E2", "E3"})
        session.ExecSQL(QStringLiteral("insert into Regt (Id, Control, Own1LastName, TransactionStatus) values "
                                       "(:i, :c, 'OLD', 'I')"),
                        {int(c[1] - '0'), QString::fromLatin1(c)}, kyx::db::Session::dbCompany);
    // New and existing deals alternate, so an answer that wrongly reaches beyond the existing ones
    // would show as a missing N1 or N2.
    const QStringList order = {"E1", "N1", "E2", "N2", "E3"};
    struct Case {
        const char* what;
        // One answer for each box that must appear; new deals ask nothing. In the first case No
        // goes to E1, Yes to E2 and No to E3, which leaves N1, E2 and N2. In the last, Yes covers
        // E1 and No to All covers E2 and, unasked, E3.
        QList<int> answers;
        QStringList stored;
    } cases[] = {
        {"No skips that control only", {mrNo, mrYes, mrNo}, {"N1", "E2", "N2"}},
        {"No to All skips later existing only", {mrNoToAll}, {"N1", "N2"}},
        {"Yes to All asks no more", {mrYesToAll}, order},
        {"Yes then No to All", {mrYes, mrNoToAll}, {"E1", "N1", "N2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Instance().Reset();
        // Deals that the case before skipped may still be staged, so the table is emptied before
        // all five are staged again.
        session.ExecSQL(QStringLiteral("delete from RegtImport"), {}, kyx::db::Session::dbCompany);
        int id = 100;
        for (const QString& control : order)
            session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own1LastName) values (:i, :c, 'NEW')"),
                            {++id, control}, kyx::db::Session::dbCompany);
        for (int answer : c.answers)
            TDialogService::Instance().QueueAnswer(answer, QStringLiteral("already exists.  Would you like to overwrite"));
        // The result lists the controls that were stored, in the order they were asked for.
        EXPECT_EQ(import->ImportXMLRecords(order.join(u',')), c.stored);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        // Puts Regt back to three old deals. If N1 and N2 stayed, the next case would be asked
        // about them too and its answers would go to the wrong deals.
        session.ExecSQL(QStringLiteral("update Regt set Own1LastName = 'OLD'"), {}, kyx::db::Session::dbCompany);
        session.ExecSQL(QStringLiteral("delete from Regt where Control like 'N%'"), {}, kyx::db::Session::dbCompany);
    }
}

// A deal staged twice keeps one row, with the later values, and the pick list shows those.
TEST_F(XmlRoad, StagingAgainReplacesTheStagedRowWithTheDialogOn)
{
    settings.ImportDialogSetting = true;
    // The columns read for each pick list entry. Their order is the order of the values
    // StagedDealItem takes apart: the control first, the names in between, the VIN seventh.
    settings.ImportDialogSelection = QStringLiteral("Control,Own1Type,Own1LastName,Own1FirstName,TEMP,LeaseName,VehVIN");
    // The picker is a local object that the import merely borrows, so it is detached with
    // SetStagedUi(nullptr) before it goes out of scope.
    Picker picker;
    import->SetStagedUi(Borrowed(picker));
    dms(QStringLiteral("a.csv"), "h\r\nS1,FIRST,2021,1,01012026,V1,q\r\n");
    EXPECT_EQ(import->ImportXML(), 0); // nothing picked
    dms(QStringLiteral("b.csv"), "h\r\nS1,SECOND,2021,1,01012026,V2,q\r\n");
    import->ImportXML();
    import->SetStagedUi(nullptr);
    EXPECT_EQ(rowCount("RegtImport"), 1);
    EXPECT_EQ(column("S1", "Own1LastName", "RegtImport"), "SECOND");
    // One entry, not two: the second run offered S1 once.
    ASSERT_EQ(picker.seen.size(), 1);
    EXPECT_EQ(picker.seen.at(0).control, "S1");
    EXPECT_EQ(picker.seen.at(0).name, "SECOND");
    EXPECT_EQ(picker.seen.at(0).vin, "V2");
    EXPECT_EQ(picker.seen.at(0).status, "Available");
}

// With "retain deals" off a run removes the deals it staged and the clerk did not pick, and nothing else: the deals
// an earlier run kept, or another workstation of the shared company staged for its clerk's pick, stay staged.
TEST_F(XmlRoad, RetainDealsOffRemovesOnlyTheDealsThisRunStaged)
{
    settings.ImportDialogSetting = true;
    settings.ImportDialogSelection = QStringLiteral("Control");
    // The rule is tried with the same import object for both runs, and then with a new one for the
    // second run, which has no knowledge of the first one's deals.
    for (const bool otherStation : {false, true}) {
        SCOPED_TRACE(otherStation ? "another workstation's deals" : "an earlier run's deals");
        for (const char* table : {"Regt", "RegtImport"})
            session.ExecSQL(QStringLiteral("delete from %1").arg(QLatin1String(table)), {},
                            kyx::db::Session::dbCompany);
        Picker picker;
        import->SetStagedUi(Borrowed(picker));
        // Staged with "retain deals" on; its clerk picks none of them yet.
        settings.ImportFlushAfter = false;
        dms(QStringLiteral("kept.csv"), "h\r\nW1,KEPT,2021,1,01012026,V1,q\r\nW2,KEPT,2021,1,01012026,V2,q\r\n");
        // Nothing is picked, so W1 and W2 remain staged for the second run to find.
        EXPECT_EQ(import->ImportXML(), 0);
        if (otherStation)
            MakeImport(nullptr);
        import->SetStagedUi(Borrowed(picker));
        // Changed between the runs, so that the flush applies to the second run alone.
        settings.ImportFlushAfter = true;
        // O1 is picked and O2 is not; O2 is thus the one row that the flush may remove.
        picker.picks = QStringList{QStringLiteral("O1")};
        dms(QStringLiteral("own.csv"), "h\r\nO1,OWN,2021,1,01012026,V3,q\r\nO2,OWN,2021,1,01012026,V4,q\r\n");
        EXPECT_EQ(import->ImportXML(), 1);
        import->SetStagedUi(nullptr);
        // W1 and W2 from the first run, O1 and O2 from this one. The deals of others are offered
        // as well, though they are not flushed.
        EXPECT_EQ(picker.seen.size(), 4) << "the pick offers every staged deal";
        EXPECT_EQ(column("O1", "Own1LastName"), "OWN");
        EXPECT_EQ(column("O2", "Control", "RegtImport"), "<none>") << "the run's own deal not picked is removed";
        EXPECT_EQ(column("W1", "Own1LastName", "RegtImport"), "KEPT");
        EXPECT_EQ(column("W2", "Own1LastName", "RegtImport"), "KEPT");
        EXPECT_EQ(rowCount("RegtImport"), 2);
        EXPECT_EQ(rowCount(), 1);
    }
}

// A run knows the deals it staged by the run, not by their ids: once its own row of a deal was taken away (another
// workstation copied it) and the deal was staged again under the same id, the highest plus one once more, "retain
// deals" off leaves that row, which is not the run's.
TEST_F(XmlRoad, RetainDealsOffKeepsARowStagedSinceUnderTheIdOfTheRunsOwn)
{
    settings.ImportDialogSetting = true;
    settings.ImportDialogSelection = QStringLiteral("Control");
    settings.ImportFlushAfter = true;
    // A picker that first runs a given function. The pick comes after the staging and before the
    // flush, which is the moment when another workstation's change matters.
    struct Meanwhile : Picker {
        std::function<void()> meanwhile;
        QStringList PickStaged(const QList<TStagedDeal>& deals) override
        {
            meanwhile();
            return Picker::PickStaged(deals);
        }
    } picker;
    // Takes the run's own row away and puts another in its place with the same id and control. The
    // name OTHER tells the two apart afterwards; a flush that went by id or control would delete
    // it.
    picker.meanwhile = [this] {
        const QVariant id = session.SelectValue(QStringLiteral("select Id from RegtImport where Control = 'T1'"), {},
                                                kyx::db::Session::dbCompany);
        session.ExecSQL(QStringLiteral("delete from RegtImport where Control = 'T1'"), {}, kyx::db::Session::dbCompany);
        session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own1LastName) values (:i, 'T1', 'OTHER')"),
                        {id}, kyx::db::Session::dbCompany);
    };
    import->SetStagedUi(Borrowed(picker));
    dms(QStringLiteral("own.csv"), "h\r\nT1,OWN,2021,1,01012026,V1,q\r\n");
    // Picks is empty, so nothing is copied and the flush is the one step that could still touch
    // the row.
    EXPECT_EQ(import->ImportXML(), 0);
    import->SetStagedUi(nullptr);
    EXPECT_EQ(column("T1", "Own1LastName", "RegtImport"), "OTHER");
    EXPECT_EQ(rowCount("RegtImport"), 1);
}

TEST(StagedDealItem, NameByOwnerType)
{
    struct Case {
        QStringList values;
        const char* name;
    } cases[] = {
        {{"C1", "I", "SMITH", "JOHN", "", "", "VIN1"}, "SMITH, JOHN"},
        {{"C2", "I", "", "JOHN"}, "JOHN"},
        {{"C3", "l", "ACME", "X", "", "BANK LSE TRUST"}, "ACME, BANK"},
        {{"C4", "L", "", "", "", "LESSOR"}, "LESSOR"},
        {{"C5"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StagedDealItem(c.values).name, QString::fromLatin1(c.name)) << c.values.join(u',').toStdString();
    EXPECT_EQ(StagedDealItem({"C1", "I", "A", "B", "", "", "VIN1"}).vin, "VIN1");
}

// A staged deal whose copy fails (here: an owner's id, and no field encryptor to store it enciphered) is never
// removed with the run's other staged deals on the XML road, with "retain deals" on or off: it stays staged for a
// later pick. The direct road has no pick: the deal leaves the staging table, to be requested again. On both the
// clerk is told which deal was not stored and why; the other deal is stored.
TEST_F(XmlRoad, ACopyThatFailsKeepsItsStagedRowAndTheClerkIsTold)
{
    // Sends the last column of the DMS file to Own1Id instead of to a column that does not exist,
    // so a deal with a value there needs the encryptor.
    settings.ImportXMLFile =
        dir.write(QStringLiteral("ids.map"), QByteArray(kMap).replace("Field=Nonsense", "Field=Own1Id"));
    import->tblRegt->SetEncBase(nullptr);
    struct Case {
        const char* road;
        // True stands for "retain deals" off.
        bool flush;
    } cases[] = {{"XML", false}, {"XML", true}, {"direct", false}, {"direct", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + (c.flush ? ", retain deals off" : ", retain deals on"));
        for (const char* table : {"Regt", "RegtImport"})
            session.ExecSQL(QStringLiteral("delete from %1").arg(QLatin1String(table)), {},
                            kyx::db::Session::dbCompany);
        TDialogService::Instance().Reset();
        settings.ImportFlushAfter = c.flush;
        // The boxes differ in their last sentence: on the XML road the deal can be picked again,
        // on the direct road it must be requested again. The queued text includes that sentence,
        // so the wrong advice would not match.
        TDialogService::Instance().QueueAnswer(
            mrOk, QStringLiteral("Control F1: no field encryptor is set up for Own1Id; the value is not stored in "
                                 "clear. ") +
                      (std::string(c.road) == "XML" ? QStringLiteral("The deal stays staged, to be imported again.")
                                                    : QStringLiteral("The deal must be requested again.")));
        if (std::string(c.road) == "XML") {
            settings.DUQImportType = QStringLiteral("F");
            // G1 ends with an empty id, which needs no encryptor; F1 has 123 and cannot be stored.
            dms(QStringLiteral("deals.csv"), "h\r\nG1,GOOD,2021,1,01012026,V1,\r\nF1,FAILS,2021,1,01012026,V2,123\r\n");
            EXPECT_EQ(import->ImportXML(), 1);
        } else {
            settings.DUQImportType = QStringLiteral("D");
            // The direct road starts here from rows already in the staging table, so the test
            // inserts them itself, with the same two deals as the file above.
            session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own1LastName, Own1Id) values "
                                           "(1, 'G1', 'GOOD', NULL), (2, 'F1', 'FAILS', '123')"),
                            {}, kyx::db::Session::dbCompany);
            EXPECT_EQ(import->ImportDUQRecords({QStringLiteral("G1"), QStringLiteral("F1")}), QStringList{"G1"});
        }
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "the clerk was not told";
        EXPECT_EQ(column("G1", "Own1LastName"), "GOOD");
        EXPECT_EQ(column("F1", "Control"), "<none>");
        const bool direct = std::string(c.road) == "direct";
        // The flush setting plays no part in this expectation: the road alone decides whether F1
        // stays staged.
        EXPECT_EQ(column("F1", "Own1LastName", "RegtImport"),
                  direct ? QStringLiteral("<none>") : QStringLiteral("FAILS"));
        EXPECT_EQ(rowCount("RegtImport"), direct ? 0 : 1);
    }
}
