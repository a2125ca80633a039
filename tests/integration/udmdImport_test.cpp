// One buffer line into one registration row: the mapping tables, the dealer-code rules, the import map, the
// value formats, the finishing rules, replacing a row, and finding a line by its exact control number.
#include "ImportFixture.h"
#include "integration/BufferLineFormat.h"
#include "integration/ImportMapping.h"

using namespace kyxtest;

namespace
{

// One buffer line, the settings it is imported under, and the columns to look at afterwards.
// Columns that are not listed are not checked.
struct MappingCase {
    const char* name;
    QString line;
    QStringList importMap;
    // Goes into DefaultImportedTransactionType for this case alone; empty means no default.
    const char* defaultTag;
    // An empty text means the column must have stayed empty, which matters as much as the filled
    // ones: it shows what a rule cleared or left out.
    std::vector<std::pair<const char*, const char*>> expected; // column -> stored text
    // A text the log must contain, or null when the log is not looked at.
    const char* logMentions = nullptr;
};

class GetRecordTest : public ImportTest
{
protected:
    // Runs one line through GetRecord with the table open just for that call. The map is set after
    // RefreshSettings, so the test's own map is the one in force.
    bool get(const QString& text, const QStringList& map = {})
    {
        import->RefreshSettings();
        import->FINIMaps = map;
        import->tblRegt->Open();
        // The result is kept so that the table is closed again before it is returned, for refused
        // lines too.
        const bool stored = import->GetRecord(text);
        import->tblRegt->Close();
        return stored;
    }
};

// Several fields are set to contradict or mislead. The state says NJ while the ZIP 17101 lies in
// PA, and the ZIP wins. The lien code ends up in Lien1FirstName, so the field named
// imp_Lien1FirstName must not get there, and the blanks around the odometer status must not stop
// it from being recognised.
const QString kRetail = BufferLine({{"imp_Control", "101"},
                                    {"imp_DealType", "R"},
                                    {"imp_DMSCode", "P"},
                                    {"imp_Buyer1Type", "i"},
                                    {"imp_Buyer1LastName", "Smith"},
                                    {"imp_Buyer1Suffix", "jr"},
                                    {"imp_Buyer1FirstName", "John"},
                                    {"imp_Buyer1MiddleName", "Q"},
                                    {"imp_Buyer2LastName", "Smith"},
                                    {"imp_Buyer2FirstName", "Jane"},
                                    {"imp_BuyerAddress1", "12 Main St"},
                                    {"imp_BuyerZip", "17101-1234"},
                                    {"imp_BuyerState", "NJ"},
                                    {"imp_BuyerCity", "Harrisburg"},
                                    {"imp_VehVIN", "1hgcm82633a004352"},
                                    {"imp_VehOdomStatus", " a "},
                                    {"imp_VehOdomReading", "12345"},
                                    {"imp_PurchaseDate", "03/01/2026"},
                                    {"imp_PurchasePrice", "15000.50"},
                                    {"imp_Lien1Code", "fin1"},
                                    {"imp_Lien1LastName", "Bank One"},
                                    {"imp_Lien1Address2", "Suite 4"},
                                    {"imp_Lien1ZIP", "100019999"},
                                    {"imp_Lien1FirstName", "not mapped"}});

// The same lease each time, so that only the DMS code and the first lien make a difference. P
// drops the liens, O moves lien 2 into the free place of lien 1, and Y leaves out the owner but
// keeps both liens.
QString lease(const char* control, const char* dmsCode, bool lien1)
{
    // Without the first lien its fields are present but empty, which has to count as no lien. The
    // date has no leading zeros and must read the same as 03/01/2026.
    return BufferLine({{"imp_Control", control},
                       {"imp_DealType", "l"},
                       {"imp_DMSCode", dmsCode},
                       {"imp_LessorName", "Acme Leasing"},
                       {"imp_LessorAddress1", "1 Lease Way"},
                       {"imp_LessorZip", "08002"},
                       {"imp_Buyer1Type", "I"},
                       {"imp_Buyer1LastName", "Doe"},
                       {"imp_Buyer1Suffix", "III"},
                       {"imp_Buyer1FirstName", "Ann"},
                       {"imp_Buyer2LastName", "Doe Trust"},
                       {"imp_BuyerZip", "17101"},
                       {"imp_Lien1Code", lien1 ? "F1" : ""},
                       {"imp_Lien1LastName", lien1 ? "First Bank" : ""},
                       {"imp_Lien2Code", "F2"},
                       {"imp_Lien2LastName", "Second Bank"},
                       {"imp_Lien2Address1", "2 Bank Rd"},
                       {"imp_Lien2ZIP", "10001"},
                       {"imp_PurchaseDate", "3/1/2026"}});
}

TEST_F(GetRecordTest, OneLineInOneRowOut)
{
    // Some values worth following: the price 15000.50 is stored in ten-thousandths as 150005000,
    // the ZIP 100019999 is cut to 10001 and brings the state NY with it, and "Smith" with the
    // suffix "jr" becomes SMITH JR. The second buyer is given no type: Jane, who has a first name,
    // comes out as I, and Doe Trust, without one, as C. When the purchase date cannot be read, as
    // for control 401, both NotaryDate and TankDate stay empty.
    const MappingCase cases[] = {
        {"retail deal: buyers are owners, P ignored, values upper-cased, ZIPs cut and exploded",
         kRetail,
         {},
         "",
         {{"Own1LastName", "SMITH JR"},
          {"Own1FirstName", "JOHN"},
          {"OwnA1MiddleName", "Q"},
          {"Own1Type", "I"},
          {"Own2LastName", "SMITH"},
          {"Own2Type", "I"},
          {"OwnNames", "2"},
          {"OwnAddress1", "12 MAIN ST"},
          {"OwnZIP", "17101"},
          {"OwnState", "PA"},
          {"OwnCity", "HARRISBURG"},
          {"VehVIN", "1HGCM82633A004352"},
          {"VehOdom", "12345"},
          {"VehOdomStatus", "0"},
          {"NotaryDate", "2026-03-01"},
          {"TankDate", "2026-03-14"},
          {"Warranty", "150005000"},
          {"Lien1FirstName", "FIN1"},
          {"Lien1LastName", "BANK ONE"},
          {"LienA1MiddleName", "SUITE 4"},
          {"Lien1ZIP", "10001"},
          {"Lien1State", "NY"},
          {"LienNames", "1"},
          {"LeaseName", ""},
          {"VehColor", "TR2"},
          {"TransactionStatus", "I"},
          {"TransStatDesc", "Imported"},
          {"MsgInd", "CSVC"},
          {"StateCode", "PA01"},
          {"Dealer", "D1234"},
          {"CompanyCode", "CMF01"},
          {"UserId", "CLERK1"},
          {"LienCheck", "N"},
          {"VINOverride", "N"},
          {"Lease2Sex", "N"}}},
        {"lease P: lessor owns, buyers lease, no liens",
         lease("201", "P", true),
         {},
         "",
         {{"Own1Type", "L"},
          {"OwnNames", "1"},
          {"Own1LastName", "ACME LEASING"},
          {"OwnZIP", "08002"},
          {"OwnState", "NJ"},
          {"Own2LastName", ""},
          {"LeaseName", "DOE III"},
          {"LeaseFirstName", "ANN"},
          {"LeaseNameType", "I"},
          {"LeaseZIP", "17101"},
          {"LeaseState", "PA"},
          {"Lease2Name", "DOE TRUST"},
          {"Lease2NameType", "C"},
          {"LeaseNames", "2"},
          {"Lien1LastName", ""},
          {"Lien2LastName", ""},
          {"Lien2FirstName", ""},
          {"LienNames", "0"},
          {"NotaryDate", "2026-03-01"}}},
        {"lease O: lien 2 moves to lien 1",
         lease("202", "O", false),
         {},
         "",
         {{"Lien1FirstName", "F2"},
          {"Lien1LastName", "SECOND BANK"},
          {"Lien1Address", "2 BANK RD"},
          {"Lien1ZIP", "10001"},
          {"Lien1State", "NY"},
          {"Lien2LastName", ""},
          {"Lien2ZIP", ""},
          {"LienNames", "1"},
          {"Own1LastName", "ACME LEASING"}}},
        {"lease Y: no owner, liens kept",
         lease("203", "Y", true),
         {},
         "",
         {{"Own1LastName", ""},
          {"OwnAddress1", ""},
          {"OwnZIP", ""},
          {"OwnState", ""},
          {"OwnNames", "1"},
          {"Own1Type", "L"},
          {"LeaseName", "DOE III"},
          {"Lien1LastName", "FIRST BANK"},
          {"LienNames", "2"}}},
        {"import map overrides the fixed mapping; an unknown column is skipped; enciphered owner id",
         BufferLine({{"imp_Control", "301"},
                     {"imp_Lien1LastName", "Short"},
                     {"imp_Lien1FullName", "Long Name Bank"},
                     {"imp_VehModel", "Civic"},
                     {"imp_Buyer1Id", "a=b"}}),
         {QStringLiteral("Lien1LastName=imp_Lien1FullName"), QStringLiteral("VehModel=IMP_VEHMODEL"),
          QStringLiteral("NoSuchColumn=imp_VehModel"), QStringLiteral("Own1ID=imp_Buyer1Id")},
         "",
         {{"Lien1LastName", "LONG NAME BANK"}, {"VehModel", "CIVIC"}}},
        {"values that do not convert are left out and logged",
         BufferLine({{"imp_Control", "401"},
                     {"imp_PurchaseDate", "2026-03-01"},
                     {"imp_PurchasePrice", "15,000"},
                     {"imp_VehOdomReading", "12k"},
                     {"imp_Buyer1LastName", "Kept"}}),
         {},
         "",
         {{"NotaryDate", ""}, {"TankDate", ""}, {"Warranty", ""}, {"VehOdom", ""}, {"Own1LastName", "KEPT"}},
         "imp_PurchaseDate"},
        {"blanks around values are dropped, the control number's too",
         QStringLiteral("\"imp_Control= 88 \",\"imp_Buyer1LastName=  Wide  \""),
         {},
         "",
         {{"Control", "88"}, {"Own1LastName", "WIDE"}}},
        {"in-transit default tag: deal type NR, trade-in cleared",
         BufferLine({{"imp_Control", "501"}, {"imp_VehModel", "1FTVIN"}, {"imp_VehOdomStatus", "X"}}),
         {QStringLiteral("TradeVIN=imp_VehModel")},
         "NR",
         {{"PlateTagCode", "NR"},
          {"VehColor", "NR"},
          {"TransactionStatus", "J"},
          {"TransStatDesc", "Imported"},
          {"TradeVIN", ""},
          {"VehOdomStatus", "X"},
          {"LeaseChg1", ""}}},
    };
    // All cases go into the same table one after the other, so each line needs a control number of
    // its own; a repeated one would bring up the question about replacing.
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a message found below belongs to this case.
        log.clear();
        settings.DefaultImportedTransactionType = QString::fromLatin1(c.defaultTag);
        ASSERT_TRUE(get(c.line, c.importMap));
        // The parser is asked for the control so that the key is the cleaned one, "88" and not "
        // 88 ". The result is used unchecked because GetRecord has just accepted the same line.
        const QString control = TBufferDeal::Parse(c.line)->Control();
        for (const auto& [col, want] : c.expected)
            EXPECT_EQ(column(control, QString::fromLatin1(col)), QString::fromLatin1(want)) << col;
        if (c.logMentions) {
            EXPECT_TRUE(log.join(u'\n').contains(QLatin1String(c.logMentions))) << log.join(u'\n').toStdString();
        }
    }
    // This value cannot stand in the table above, since what is stored there is enciphered. It is
    // checked by deciphering it again.
    const QString id = column(QStringLiteral("301"), QStringLiteral("Own1ID"));
    EXPECT_TRUE(encryptor.IsEncrypted(id)) << id.toStdString();
    // The value was upper-cased before it was enciphered, and the "=" inside it shows that only
    // the first "=" of a field parts name from value.
    EXPECT_EQ(encryptor.DecryptString(id).toString(), QStringLiteral("A=B"));
}

TEST_F(GetRecordTest, ReplacingAskedOnlyForIncompleteOrValidatedRows)
{
    const QString first = BufferLine({{"imp_Control", "700"}, {"imp_Buyer1LastName", "Before"}});
    const QString second = BufferLine({{"imp_Control", "700"}, {"imp_Buyer1LastName", "After"}});
    ASSERT_TRUE(get(first));
    const QString firstId = column(QStringLiteral("700"), QStringLiteral("Id"));
    // The status decides before the clerk does: N, O and J bring up the question, while T and P
    // are refused without one.
    struct Case {
        const char* status;
        int answer; // mrNone: no question expected
        bool stored;
    } cases[] = {
        {"N", mrNo, false}, {"O", mrYes, true}, {"J", mrYes, true}, {"T", mrNone, false}, {"P", mrNone, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Puts the row back to a known state for each round. It is found by Control, because its
        // Id changes whenever it is replaced.
        session.ExecSQL(QStringLiteral("update Regt set TransactionStatus = :s, Own1LastName = 'BEFORE' where "
                                       "Control = '700'"),
                        {QString::fromLatin1(c.status)}, kyx::db::Session::dbCompany);
        // An answer is queued only where a question is expected, and the check for pending answers
        // below then proves that it was really asked.
        if (c.answer != mrNone)
            TDialogService::Instance().QueueAnswer(c.answer, QStringLiteral("Record 700 Exists"));
        EXPECT_EQ(get(second), c.stored);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        EXPECT_EQ(column(QStringLiteral("700"), QStringLiteral("Own1LastName")),
                  c.stored ? QStringLiteral("AFTER") : QStringLiteral("BEFORE"));
    }
    // Replacing removes the old row, so the two replacements leave one row and not three.
    EXPECT_EQ(rowCount(), 1);
    EXPECT_NE(column(QStringLiteral("700"), QStringLiteral("Id")), firstId); // a replaced row gets a new id
}

TEST_F(GetRecordTest, AControlStoredMeanwhileByAnotherWorkstationIsNotStoredTwice)
{
    import->RefreshSettings();
    import->tblRegt->Open(); // the rows as this workstation saw them
    // The row goes into RegtPg, not Regt, and only after tblRegt was opened, so the import has to
    // look beyond the rows of its own table to find it.
    session.ExecSQL(QStringLiteral("insert into RegtPg (Id, Control) values (90, '800')"), {},
                    kyx::db::Session::dbCompany);
    // No answer is queued: this is a refusal with a log entry, not a question for the clerk.
    EXPECT_FALSE(import->GetRecord(BufferLine({{"imp_Control", "800"}})));
    import->tblRegt->Close();
    // The control now exists in RegtPg alone; nothing was added to Regt.
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(log.join(u'\n').contains(QLatin1String("exists already")));
}

TEST_F(GetRecordTest, LinesWithoutAControlOrWithAnOpenQuoteAreRefused)
{
    EXPECT_FALSE(get(QStringLiteral("imp_Buyer1LastName=NOBODY")));
    // This line does have a control number, but the quote that is never closed makes the whole
    // line unreadable, so not even that part is used.
    EXPECT_FALSE(get(QStringLiteral("imp_Control=5,\"imp_Buyer1LastName=OPEN")));
    EXPECT_EQ(rowCount(), 0);
    // One log entry for each refused line.
    EXPECT_EQ(log.size(), 2);
}

TEST_F(GetRecordTest, ControlsTakeTheLineOfExactlyTheirNumber)
{
    import->RefreshSettings();
    import->sDataBuffer = MakeBufferLines({BufferLine({{"imp_Control", "1234"},
                                                       { "imp_Buyer1LastName",
                                                   "Four" }}),
                                           QStringLiteral("IMP_CONTROL=123,imp_buyer1lastname=Three"),
                                           BufferLine({{"imp_Control", "0123"},
                                                       { "imp_Buyer1LastName",
                                                   "Zero" }})});
    // The list works both ways: it goes in as the controls wanted and comes back holding only
    // those imported, so 999, which no line has, drops out.
    QStringList controls = {QStringLiteral("123"), QStringLiteral("999")};
    import->ImportRecords(controls);
    EXPECT_EQ(controls, QStringList{QStringLiteral("123")});
    // The line spelled its field names in mixed case, and they were found all the same.
    EXPECT_EQ(column(QStringLiteral("123"), QStringLiteral("Own1LastName")), QStringLiteral("THREE"));
    EXPECT_EQ(column(QStringLiteral("1234"), QStringLiteral("Own1LastName")), QStringLiteral("<none>"));
    // Only the imported line leaves the buffer; the others keep their order.
    ASSERT_EQ(import->sDataBuffer.size(), 2);
    EXPECT_EQ(import->sDataBuffer[0].Control, QStringLiteral("1234"));
    EXPECT_EQ(import->sDataBuffer[1].Control, QStringLiteral("0123"));
}

TEST_F(GetRecordTest, RoyaltyFlagFollowsTheRoad)
{
    // MsgInd is the extension with a letter for the road: C for the buffer, X for XML. Without an
    // extension, or with "M", it is MANM.
    struct Case {
        const char* extension;
        const char* xslt;
        const char* duqType;
        bool xmlRoad;
        const char* expected;
    } cases[] = {
        {"", "", "F", false, "MANM"},           {"M", "", "F", false, "MANM"},
        {"ADP", "", "F", false, "ADPC"},        {"ADP", "left.xsl", "F", false, "ADPC"}, // buffer road despite XSLT
        {"ADP", "deal.xsl", "F", true, "ADPX"}, {"ADP", "", "D", true, "RRD"},
    };
    // On the direct road the extension does not come from the settings. DUQIMPDMS names the row
    // REY in this file, whose Extn is RR, and with D added that gives RRD.
    dir.write(QStringLiteral("tbls/DUQDirectImportExtn.txt"),
              "DUQDealImportType=REY,DUQDealImportDesc=\"Reynolds\",Extn=RR\r\n");
    settings.DUQIMPDMS = QStringLiteral("REY");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        settings.ImportExtension = QString::fromLatin1(c.extension);
        settings.ImportXSLTFile = QString::fromLatin1(c.xslt);
        settings.DUQImportType = QString::fromLatin1(c.duqType);
        // R1, R2 and so on, so that no case meets the row of another.
        const QString control = QStringLiteral("R%1").arg(++n);
        // The XML and direct roads do not read a buffer line. They find the deal as a row in
        // RegtImport, which is put there first.
        if (c.xmlRoad) {
            session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control) values (:i, :c)"), {n, control},
                            kyx::db::Session::dbCompany);
            ASSERT_TRUE(import->SaveXMLRecord(control));
        } else {
            ASSERT_TRUE(get(BufferLine({{"imp_Control", control.toLatin1().constData()}})));
        }
        EXPECT_EQ(column(control, QStringLiteral("MsgInd")), QString::fromLatin1(c.expected));
    }
}

TEST_F(GetRecordTest, StagedRowIsCopiedUpperCasedFinishedAndRemoved)
{
    settings.DUQImportType = QStringLiteral("F");
    // Values in a staged row are already in column form, so Warranty must not be scaled a second
    // time, while the text, the nine-digit ZIP and the two-digit year still need finishing.
    session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own1LastName, OwnZIP, OwnCounty, VehYear, "
                                   "Warranty) values (5, 'S1', 'lower case', '100011234', 'KINGS', 27, 123450000)"),
                    {}, kyx::db::Session::dbCompany);
    // True here means "no failure", not "stored", so a caller cannot tell from the result alone
    // that a row was written.
    EXPECT_TRUE(import->SaveXMLRecord(QStringLiteral("NONE"))); // nothing staged: nothing to do
    ASSERT_TRUE(import->SaveXMLRecord(QStringLiteral("S1")));
    EXPECT_EQ(column(QStringLiteral("S1"), QStringLiteral("Own1LastName")), QStringLiteral("LOWER CASE"));
    EXPECT_EQ(column(QStringLiteral("S1"), QStringLiteral("OwnZIP")), QStringLiteral("10001"));
    EXPECT_EQ(column(QStringLiteral("S1"), QStringLiteral("OwnState")), QStringLiteral("NY"));
    // The county that came with the staged row is not kept, while the state is worked out from the
    // ZIP.
    EXPECT_EQ(column(QStringLiteral("S1"), QStringLiteral("OwnCounty")), QString());
    EXPECT_EQ(column(QStringLiteral("S1"), QStringLiteral("Warranty")), QStringLiteral("123450000"));
    // This form takes no year to count from, so the test asks the same function instead of writing
    // down a result that may change with time.
    EXPECT_EQ(column(QStringLiteral("S1"), QStringLiteral("VehYear")),
              TdmCustomImport::Conv4DigitYear(QStringLiteral("27")));
    EXPECT_EQ(column(QStringLiteral("S1"), QStringLiteral("TransStatDesc")), QStringLiteral("Imported"));
    // A stored row leaves the staging table, so it is not taken a second time.
    EXPECT_EQ(rowCount(QStringLiteral("RegtImport")), 0);
}

TEST_F(GetRecordTest, DirectRoadAsksBeforeReplacingAndNeverReplacesAProcessedRow)
{
    settings.DUQImportType = QStringLiteral("D");
    // D1 may be replaced if the clerk agrees. D2 has status T and may not, whatever the clerk
    // says.
    session.ExecSQL(QStringLiteral("insert into Regt (Id, Control, TransactionStatus) values (1, 'D1', 'I'), "
                                   "(2, 'D2', 'T')"),
                    {}, kyx::db::Session::dbCompany);
    session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control, Own1LastName) values (1, 'D1', 'NEW'), "
                                   "(2, 'D2', 'NEW')"),
                    {}, kyx::db::Session::dbCompany);
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("(D1) Registration exists!, Replace it?"));
    // After No the staged row has to stay, because the same control is tried again below.
    EXPECT_FALSE(import->SaveXMLRecord(QStringLiteral("D1")));
    // The only answer here is OK: the clerk is told, not asked.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("cannot be replaced"));
    EXPECT_FALSE(import->SaveXMLRecord(QStringLiteral("D2")));
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("(D1)"));
    EXPECT_TRUE(import->SaveXMLRecord(QStringLiteral("D1")));
    EXPECT_EQ(column(QStringLiteral("D1"), QStringLiteral("Own1LastName")), QStringLiteral("NEW"));
    // The row was inserted without a name, so an empty one shows that it was not touched.
    EXPECT_EQ(column(QStringLiteral("D2"), QStringLiteral("Own1LastName")), QString());
    EXPECT_EQ(rowCount(QStringLiteral("RegtImport")), 1); // the declined row stays staged
}

// Another workstation stored sixty registrations since this one drew its last id: a deal imported now, by the
// buffer road or from the staging table, still takes the next free id at once instead of stepping through the
// taken ones and giving up after fifty.
TEST_F(GetRecordTest, AnImportAfterAnotherWorkstationStoredManyDealsTakesTheNextFreeId)
{
    settings.DUQImportType = QStringLiteral("F");
    // Both roads draw ids, so the same run is made for each. The second round starts on the rows
    // of the first and reads its own starting id.
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged row" : "buffer line");
        const QString first = staged ? QStringLiteral("S1") : QStringLiteral("B1");
        const QString second = staged ? QStringLiteral("S2") : QStringLiteral("B2");
        const auto importDeal = [&](const QString& control) {
            if (!staged)
                return get(BufferLine({{"imp_Control", control.toLatin1().constData()}}));
            // The staged Id lies far from those in Regt, so the check at the end would notice if
            // it were carried over instead of a new one being drawn.
            session.ExecSQL(QStringLiteral("insert into RegtImport (Id, Control) values (:i, :c)"),
                            {9000 + rowCount(), control}, kyx::db::Session::dbCompany);
            // SaveXMLRecord also returns true when nothing was staged, so the row itself is looked
            // up as well.
            return import->SaveXMLRecord(control) && column(control, QStringLiteral("Control")) == control;
        };
        ASSERT_TRUE(importDeal(first));
        const int drawn = column(first, QStringLiteral("Id")).toInt();
        // Takes the ids drawn + 1 to drawn + 60 by plain SQL, past the module's own numbering.
        // Sixty is more than fifty single steps could get over.
        for (int i = 1; i <= 60; ++i)
            session.ExecSQL(QStringLiteral("insert into Regt (Id, Control) values (:i, :c)"),
                            {drawn + i, QStringLiteral("OTHER%1%2").arg(first).arg(i)}, kyx::db::Session::dbCompany);
        EXPECT_TRUE(importDeal(second)) << log.join(u'\n').toStdString();
        // The next id after the sixty taken ones, with no gap.
        EXPECT_EQ(column(second, QStringLiteral("Id")).toInt(), drawn + 61);
    }
}

TEST(Conv4DigitYear, TwoDigitYearsAndLateYears)
{
    // The latest year accepted is the one after the given year. Counting from 2026, 27 becomes
    // 2027 but 28 becomes 1928. Four digits follow the same limit, so 2030 turns into 1930 while
    // 2027 stays. Text that is not a plain number, such as "-5" or "19a", gives an empty result.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"27", 2026, "2027"},   {"28", 2026, "1928"},   {"29", 2026, "1929"}, {"76", 2026, "1976"},
        {"75", 2026, "1975"},   {"00", 2026, "2000"},   {"5", 2026, "2005"},  {"2030", 2026, "1930"},
        {"2027", 2026, "2027"}, {"1999", 2026, "1999"}, {"", 2026, ""},       {"-5", 2026, ""},
        {"19a", 2026, ""},
    };
    // The year is passed in, so the expected values hold whenever the test is run.
    for (const auto& [text, year, expected] : cases)
        EXPECT_EQ(::Conv4DigitYear(QString::fromLatin1(text), year), QString::fromLatin1(expected)) << text;
}

} // namespace

namespace
{

// A second workstation on the same company folder: its own connection, numbering and import module.
TEST_F(GetRecordTest, TwoWorkstationsImportingAtOnceNeverShareAnId)
{
    kyx::db::Session other;
    // Lets this connection wait a while when the other one holds the database, instead of failing
    // at once.
    other.SetBusyTimeout(2000);
    other.OpenDatabase(kyx::db::Session::dbCompany, company);
    other.OpenDatabase(kyx::db::Session::dbTbls, tbls);
    // Process and import module work on the session above and are declared after it, so they are
    // destroyed before it.
    TdmProcess otherProcess(&other);
    // The tables of the second workstation need the encryptor too; it is shared, so each side can
    // read what the other enciphered.
    otherProcess.tblRegT->SetEncBase(&encryptor);
    TdmdImport otherImport(&otherProcess, &other);
    otherImport.tblRegt->SetEncBase(&encryptor);
    // Settings and log are those of the fixture, so the two modules differ only in their
    // connection and their numbering.
    otherImport.SettingsSource = [this] { return settings; };
    otherImport.LogLine = [this](const QString& l) { log << l; };
    // Both draw their first id before either stores a row.
    import->RefreshSettings();
    // Refreshed and opened before the first row is stored, so neither side starts out knowing the
    // other's rows.
    otherImport.RefreshSettings();
    import->tblRegt->Open();
    otherImport.tblRegt->Open();
    // Storing in turns means that the number each side would take next has just been used by the
    // other, again and again.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(import->GetRecord(QStringLiteral("imp_Control=A%1").arg(i)));
        EXPECT_TRUE(otherImport.GetRecord(QStringLiteral("imp_Control=B%1").arg(i)));
    }
    // The same deal on both: the second sees the row the first stored (a table reads through to the file), asks
    // the clerk, and on "No" leaves its line alone.
    EXPECT_TRUE(import->GetRecord(QStringLiteral("imp_Control=SAME")));
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("Record SAME Exists"));
    EXPECT_FALSE(otherImport.GetRecord(QStringLiteral("imp_Control=SAME")));
    // Proves that the second workstation did ask, and did not just refuse the line.
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    import->tblRegt->Close();
    otherImport.tblRegt->Close();
    // Four deals from each side and the one called SAME, stored once.
    EXPECT_EQ(rowCount(), 9);
    // As many different ids as rows, so no id was given out twice.
    EXPECT_EQ(
        session.SelectValue(QStringLiteral("select count(distinct Id) from Regt"), {}, kyx::db::Session::dbCompany)
            .toInt(),
        9);
}

} // namespace
