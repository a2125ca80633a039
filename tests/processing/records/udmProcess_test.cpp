// The registration record: status texts, the rules of every post, the calculated amounts, the control-number
// test and the list refresh, on the tables of the shipped dictionary.
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/validation/CDVScheme.h"
#include "RecordTables.h"
#include "framework/cKyxTypes.h"
#include "processing/records/udmProcess.h"
#include "support/TestClock.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/udmProcess.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

// The tests here mostly go through a real post: a row is appended, filled field by field and
// handed to PostNewReg, and the stored row is then read back. That way the before-post rules, the
// calculated fields and the encryptor work together as they do for a deal. Each test has its own
// scratch company, so ids start at 1 and no control number is left over from another test.
class RecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        process = kyxtest::openProcess(session, encryptor);
    }

    // The field is looked up anew at each call, so the helper stays usable after a test closes and
    // reopens the table.
    db::Field* field(const char* name) { return process->tblRegT->FieldByName(QString::fromLatin1(name)); }

    // A new registration with a control number, a deal type and a status letter.
    void append(const QString& control, const QString& dealType = QStringLiteral("TR1"),
                const QString& status = IS_RENTRY.LetterString())
    {
        // The row is left in insert state so that a test can add more fields before it posts. Id
        // is deliberately not set, since a null Id is what makes the post draw one.
        process->tblRegT->Append();
        field("Control")->SetAsString(control);
        field("VehColor")->SetAsString(dealType);
        field("TransactionStatus")->SetAsString(status);
    }

    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
};

TEST(TransactionStatus, TextsOfTheLetters)
{
    // Only the first character counts, so "Tx" reads as T, and case matters, so "p" is not P. An
    // empty status has a text of its own, apart from the one for letters that are not recognised.
    const std::pair<const char*, const char*> cases[] = {
        {"E", "EPending"}, {"I", "Incomplete"}, {"J", "RIncomplete"}, {"N", "IPending"}, {"O", "RPending"},
        {"P", "Pending"},  {"R", "Ready"},      {"T", "Complete"},    {"X", "Backout"},  {"V", "Unknown"},
        {"M", "Unknown"},  {"Z", "Unknown"},    {"", "Undetermined"}, {"Tx", "Complete"}, {"p", "Unknown"},
    };
    for (const auto& [letter, text] : cases)
        EXPECT_EQ(TdmProcess::GetTransactionStatusString(QString::fromLatin1(letter)), QString::fromLatin1(text))
            << letter;
}

// The field-name globals are how transaction, report and import code reach the records' columns: each must name
// a column of its table as the dictionary lays it out.
TEST_F(RecordsTest, FieldNameGlobalsNameColumnsOfTheirTables)
{
    // The registration table is already open after SetUp; the inquiry table is opened here so that
    // its columns can be looked up.
    process->tblInq->Open();
    const struct {
        const QString* name;
        db::Dataset* table;
    } globals[] = {
        {&RegtControlFldName, process->tblRegT.get()},   {&RegtStatusFldName, process->tblRegT.get()},
        {&RegtStatusDescFldName, process->tblRegT.get()}, {&RegtTransFldName, process->tblRegT.get()},
        {&RegtTransStatFldName, process->tblRegT.get()}, {&PlateTagCodeFldName, process->tblRegT.get()},
        {&InqControlFldName, process->tblInq.get()},     {&InqStatusFldName, process->tblInq.get()},
        {&InqStatusDescFldName, process->tblInq.get()},  {&InqTransFldName, process->tblInq.get()},
        {&InqTransStatFldName, process->tblInq.get()},
    };
    for (const auto& g : globals) {
        // An empty global stops the test here, before an empty name is looked up and reported as a
        // missing column.
        ASSERT_FALSE(g.name->isEmpty());
        EXPECT_NE(g.table->FindField(*g.name), nullptr) << g.name->toStdString() << " in " << g.table->Name().toStdString();
    }
}

TEST_F(RecordsTest, PostWithoutIdDrawsOneAndAnIdIsKept)
{
    append(QStringLiteral("A1"));
    process->PostNewReg();
    EXPECT_EQ(field("Id")->AsInteger(), 1);
    append(QStringLiteral("A2"));
    // The id is set between the append and the post, so the before-post step finds it filled and
    // leaves it alone. The first row had none and drew 1, the first number of an empty table.
    field("Id")->SetAsInteger(40);
    process->PostNewReg();
    EXPECT_EQ(field("Id")->AsInteger(), 40);
}

TEST_F(RecordsTest, OwnerFieldsAreEncipheredOnce)
{
    // The owner fields are filled in two ways: SetAsString stores plain text, while SetText passes
    // through the encryptor at once. The post has to encipher the first kind and recognise the
    // second as done, or the date would come back from Text() as cipher text.
    append(QStringLiteral("A1"));
    field("Own1ID")->SetAsString(QStringLiteral("CUST-1001"));
    field("OwnSupp1")->SetAsString(QStringLiteral("a=b")); // holds "=", still plain text
    field("Own1MiddleName")->SetText(QStringLiteral("04/05/1970")); // through the encryptor's hook
    process->PostNewReg();
    // AsString() gives the stored form and Text() the deciphered one, which is why both are
    // compared.
    const QString cipher = field("Own1ID")->AsString();
    EXPECT_TRUE(encryptor.IsEncrypted(cipher)) << cipher.toStdString();
    EXPECT_TRUE(encryptor.IsEncrypted(field("OwnSupp1")->AsString()));
    EXPECT_EQ(field("Own1ID")->Text(), QStringLiteral("CUST-1001"));
    EXPECT_EQ(field("OwnSupp1")->Text(), QStringLiteral("a=b"));
    EXPECT_EQ(field("Own1MiddleName")->Text(), QStringLiteral("04/05/1970"));
    // An edit of another field runs the before-post rules again over the whole row. The cipher
    // must come out unchanged: a second pass would wrap it once more, and Text() would then no
    // longer give the customer's number.
    process->tblRegT->Edit();
    field("Own1LastName")->SetAsString(QStringLiteral("PUBLIC"));
    process->tblRegT->Post();
    EXPECT_EQ(field("Own1ID")->AsString(), cipher); // not enciphered again
}

TEST_F(RecordsTest, NoOwnerFieldIsStoredInClearWithoutAnEncryptor)
{
    // The encryptor is taken away while the table is closed, and the table is then reopened
    // without one. A post with a filled owner field must now fail rather than fall back to plain
    // text.
    process->tblRegT->Close();
    process->tblRegT->SetEncBase(nullptr);
    process->tblRegT->Open();
    append(QStringLiteral("A1"));
    field("Own2ID")->SetAsString(QStringLiteral("SECRET"));
    EXPECT_THROW(process->PostNewReg(), ECDVCipherError);
    // After the failed post the row is still in insert state and is dropped here. The count then
    // shows that nothing reached the table.
    process->tblRegT->Cancel();
    EXPECT_TRUE(session.SelectValue(QStringLiteral("select count(*) from Regt"), {}, Session::dbCompany).toInt() == 0);
}

TEST_F(RecordsTest, PurchaseAndTankDates)
{
    // The clock stands at the last second of the year, so a tank date 13 days after today's
    // purchase falls on 13 January 2032. From the old date, 20 February 2024, the 13 days run over
    // the leap day to 4 March.
    const kyxtest::FixedClock clock(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59)));
    const QDate today(2031, 12, 31); // the tank date runs into the next year
    const QDate old(2024, 2, 20);
    // An RO deal in status J or O is dated today at the post, even over an older purchase date;
    // with P it keeps its date, and so do the TR1 and TR2 deals here. TR2 has no purchase date at
    // all, and its tank date must then stay null.
    struct Case {
        const char* dealType;
        const char* status;
        QDate purchase;
        QDate expectedPurchase;
    } cases[] = {
        {"RO", "J", old, today},  {"RO", "O", {}, today},     {"RO", "P", old, old},
        {"TR1", "J", old, old},   {"TR2", "I", {}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        append(QStringLiteral("C%1").arg(++n), QString::fromLatin1(c.dealType), QString::fromLatin1(c.status));
        // A case without a date leaves the field untouched, so the post sees a null and not an
        // invalid date.
        if (c.purchase.isValid())
            field("NotaryDate")->SetAsDate(c.purchase);
        process->PostNewReg();
        EXPECT_EQ(field("NotaryDate")->AsDate(), c.expectedPurchase) << c.dealType << c.status;
        if (c.expectedPurchase.isValid())
            EXPECT_EQ(field("TankDate")->AsDate(), c.expectedPurchase.addDays(13));
        else
            EXPECT_TRUE(field("TankDate")->IsNull());
    }
}

TEST_F(RecordsTest, PasswordIsNeverKeptAndNameDescFollowsTheRow)
{
    // The post asks this hook for the display name and stores the answer in NameDesc. It reads the
    // row being posted, so the names must be set before the post.
    process->NameString = [](db::Dataset& d) {
        return d.FieldByName(QStringLiteral("Own1LastName"))->AsString() + QStringLiteral(", ") +
               d.FieldByName(QStringLiteral("Own1FirstName"))->AsString();
    };
    append(QStringLiteral("A1"));
    field("Password")->SetAsString(QStringLiteral("hunter2"));
    field("Own1FirstName")->SetAsString(QStringLiteral("JOHN"));
    field("Own1LastName")->SetAsString(QStringLiteral("PUBLIC"));
    process->PostNewReg();
    EXPECT_TRUE(field("Password")->IsNull());
    EXPECT_EQ(field("NameDesc")->AsString(), QStringLiteral("PUBLIC, JOHN"));
}

// Long names make a display name wider than its column: the deal still posts, the list's name is the display
// name's first 45 characters, and the names themselves are kept whole.
TEST_F(RecordsTest, ADisplayNameWiderThanItsColumnIsFittedAndTheNamesKeptWhole)
{
    // The first name has 15 characters and the last name 33, which with the space makes 49. The
    // column takes 45, so the stored display name loses "GTON" and ends in WORTHIN.
    const QString first = QStringLiteral("MARIA-ALEXANDRA");
    const QString last = QStringLiteral("VANDERBILT-MONTGOMERY-WORTHINGTON");
    process->NameString = [](db::Dataset& d) {
        return d.FieldByName(QStringLiteral("Own1FirstName"))->AsString() + QLatin1Char(' ') +
               d.FieldByName(QStringLiteral("Own1LastName"))->AsString();
    };
    append(QStringLiteral("A1"));
    field("Own1FirstName")->SetAsString(first);
    field("Own1LastName")->SetAsString(last);
    process->PostNewReg();
    EXPECT_EQ(field("NameDesc")->AsString(), (first + QLatin1Char(' ') + last).left(45));
    EXPECT_EQ(field("Own1FirstName")->AsString(), first);
    EXPECT_EQ(field("Own1LastName")->AsString(), last);
}

TEST_F(RecordsTest, CalculatedAmounts)
{
    append(QStringLiteral("A1"));
    field("Warranty")->SetAsCurrency(*Currency::fromString(u"20000"));
    field("DockTax")->SetAsCurrency(*Currency::fromString(u"500.25"));
    field("TradeAmount")->SetAsCurrency(*Currency::fromString(u"1000.5"));
    field("EFTAmount")->SetAsCurrency(*Currency::fromString(u"102.00"));
    field("Fee3")->SetAsCurrency(*Currency::fromString(u"0.1"));
    field("Fee6")->SetAsCurrency(*Currency::fromString(u"0.2"));
    process->PostNewReg();
    // The net price is the first amount less the next two: 20000 - 500.25 - 1000.5 = 18499.25. The
    // grand total adds the fees to the EFT amount: 102.00 + 0.1 + 0.2 = 102.3.
    EXPECT_EQ(field("cNetPrice")->AsCurrency(), *Currency::fromString(u"18499.25"));
    EXPECT_EQ(field("cGrandTotal")->AsCurrency(), *Currency::fromString(u"102.3")); // exact: no binary fractions
    // Empty amounts count as nothing.
    append(QStringLiteral("A2"));
    process->PostNewReg();
    EXPECT_EQ(field("cNetPrice")->AsCurrency(), Currency());
    EXPECT_EQ(field("cGrandTotal")->AsCurrency(), Currency());
}

// The registration table bound to its engine with a ZIP look-up and copy rules. Only what the clerk types and
// what the rules write run rules; a host answer, an imported deal or a before-post rule writes plain values.
TEST_F(RecordsTest, ProgramWritesRunNoRulesTypedChangesDo)
{
    const kyxtest::ScratchDir profiles;
    TCDVScheme scheme;
    // The first rule ties OwnZIP to the city, state and county that a look-up fills. The second is
    // read in pairs: OwnCity is copied to OwnMailCity, and NameDesc to LeaseMailAddress. A filled
    // target therefore shows that a rule ran.
    scheme.SetProfileName(profiles.write(QStringLiteral("CDV_Profile.txt"),
                                         "[INIT]\n"
                                         "actZipExplosion=OwnZIP,OwnCity,OwnState,OwnCounty,PA\n"
                                         "actCopyFromTo=OwnCity,OwnMailCity,NameDesc,LeaseMailAddress\n"
                                         "[END]\n"));
    TCDV& engine = process->ddvRegT();
    // The scheme is local to this test while the engine belongs to the module and outlives it, so
    // the engine is switched off and parted from the scheme at the end.
    engine.SetCDVScheme(&scheme);
    QStringList lookedUp;
    // The look-up is replaced by a fixed answer and records each ZIP it is asked for. The index 0
    // picks the only city in the list.
    engine.OnZipExplosion = [&](TCDV*, const QString& zip, QStringList& cities, QString& state, QString& county,
                                int& index) {
        lookedUp << zip;
        cities = {QStringLiteral("HARRISBURG")};
        state = QStringLiteral("PA");
        county = QStringLiteral("DAUPHIN");
        index = 0;
    };
    engine.SetActive(true);
    engine.ApplyProfile(QStringLiteral("INIT"));
    const auto text = [&](const char* name) { return field(name)->AsString(); };

    struct Case {
        const char* name;
        std::function<void()> act;
        const char* city;        // OwnCity afterwards
        const char* mailCity;    // OwnMailCity: the copy of the city
        const char* leaseMail;   // LeaseMailAddress: the copy of NameDesc
        int lookUps;             // ZIP look-ups run
    };
    // Each act runs on a freshly posted base row whose city and mail city are both ALIQUIPPA. An
    // unchanged mail city therefore means that no copy rule ran, and an empty one belongs to the
    // new row that the imported deal appends.
    const Case cases[] = {
        {"host answer writes the ZIP and its own city",
         [&] {
             process->tblRegT->Edit();
             field("OwnZIP")->SetText(QStringLiteral("191031234"));
             field("OwnCity")->SetText(QStringLiteral("PHILADELPHIA"));
             process->tblRegT->Post();
         },
         "PHILADELPHIA", "ALIQUIPPA", "", 0},
        {"imported deal",
         [&] {
             append(QStringLiteral("IMP00001"));
             field("OwnZIP")->SetText(QStringLiteral("191031234"));
             field("OwnCity")->SetText(QStringLiteral("PHILA"));
             process->PostNewReg();
         },
         "PHILA", "", "", 0},
        {"before-post rule writes the name",
         [&] {
             // The hook is set for this act only and removed afterwards, so the later base rows
             // are posted without a display name.
             process->NameString = [](db::Dataset&) { return QStringLiteral("PUBLIC, JOHN"); };
             process->tblRegT->Edit();
             process->tblRegT->Post();
             process->NameString = nullptr;
         },
         "ALIQUIPPA", "ALIQUIPPA", "", 0},
        {"clerk types a ZIP: look-up, and the copy of the city the rule wrote",
         [&] {
             // As a control does, the test first reports the typed value to the engine and then
             // writes it into the row. The write itself must not start the rules again, hence
             // exactly one look-up. The city written by that look-up counts as a rule's change and
             // is copied on to the mail city.
             engine.ValidateUIField(QStringLiteral("OwnZIP"), QStringLiteral("171011234"), true);
             field("OwnZIP")->SetText(QStringLiteral("171011234"));
         },
         "HARRISBURG", "HARRISBURG", "", 1},
        {"clerk types a city: copied at once",
         [&] { engine.ValidateUIField(QStringLiteral("OwnCity"), QStringLiteral("CAMP HILL"), true); },
         "ALIQUIPPA", "CAMP HILL", "", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        append(QStringLiteral("BASE%1").arg(++n, 4, 10, QLatin1Char('0')));
        field("OwnZIP")->SetText(QStringLiteral("150010000"));
        field("OwnCity")->SetText(QStringLiteral("ALIQUIPPA"));
        field("OwnMailCity")->SetText(QStringLiteral("ALIQUIPPA"));
        process->PostNewReg();
        // Cleared after the base row is posted, so the count covers the act alone.
        lookedUp.clear();
        c.act();
        // For the typed city the row still shows ALIQUIPPA, because that act only reports the
        // value and does not write it, while the copy already holds CAMP HILL.
        EXPECT_EQ(text("OwnCity"), QString::fromLatin1(c.city));
        EXPECT_EQ(text("OwnMailCity"), QString::fromLatin1(c.mailCity));
        EXPECT_EQ(text("LeaseMailAddress"), QString::fromLatin1(c.leaseMail));
        EXPECT_EQ(lookedUp.size(), c.lookUps);
        // An act through the engine may leave the row unposted. It is posted here so that the next
        // case appends from browse state.
        if (process->tblRegT->State() != db::dsBrowse)
            process->tblRegT->Post();
    }
    engine.SetActive(false);
    engine.SetCDVScheme(nullptr);
}

// The registration table's ZIP fields get their edit mask at every open.
TEST_F(RecordsTest, ZipFieldsGetTheirMaskWhenTheTableOpens)
{
    // The first round checks the table as SetUp opened it, the second after a close and reopen,
    // when a mask set only once would be gone. The doubled backslash is C++ escaping; the mask
    // holds a single one.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        for (const char* name : {"OwnZIP", "OwnDwellZIP", "Lien1ZIP", "LeaseMailZip"})
            EXPECT_EQ(field(name)->EditMask(), QStringLiteral("00000\\-9999;0; ")) << name;
        EXPECT_EQ(field("OwnCity")->EditMask(), QString());
        process->tblRegT->Close();
        process->tblRegT->Open();
    }
}

// The engines take their tables at their first use, not when the module is made: a company change before that
// use leaves the registration engine working on the new company's table, with a field record per field.
TEST_F(RecordsTest, TheEnginesTakeTheCompanyTablesCurrentAtTheirFirstUse)
{
    const kyxtest::ScratchDir other;
    session.OpenDatabase(Session::dbCompany, other.path());
    EXPECT_FALSE(process->tblRegT->Active()) << "a company change closes the old company's table";
    // The new company's tables must exist before the engine is first asked for, since that call
    // opens the registration table again.
    kyxtest::createProcessTables(session);
    session.ExecSQL(QStringLiteral("insert into Regt (Id, Control) values (:Id, :Control)"),
                    {1, QStringLiteral("OTHER001")}, Session::dbCompany);

    TCDV& engine = process->ddvRegT();
    ASSERT_TRUE(process->tblRegT->Active());
    // This row exists only in the second company, so finding it proves which database the engine's
    // table reads.
    EXPECT_TRUE(process->tblRegT->Locate(QStringLiteral("Control"), QStringLiteral("OTHER001")));
    EXPECT_EQ(engine.Table(), process->tblRegT->CDVDataSet());
    EXPECT_EQ(engine.Fields().Count(), process->tblRegT->FieldList().size());
    ASSERT_NE(engine.FieldByName(QStringLiteral("Control")), nullptr);
    // A second call hands out the same engine and does not build a new one.
    EXPECT_EQ(&process->ddvRegT(), &engine);

    // The first use of the registration engine leaves the inquiry table closed; it opens when its
    // own engine is first asked for.
    EXPECT_FALSE(process->tblInq->Active());
    EXPECT_EQ(process->ddvInq().Table(), process->tblInq->CDVDataSet());
    EXPECT_TRUE(process->tblInq->Active());
}

TEST_F(RecordsTest, ControlExistsLooksAtBothRegistrationTables)
{
    // The archived number is written by SQL straight into RegtPg, so it can only be found if that
    // table is searched as well.
    session.ExecSQL(QStringLiteral("insert into RegtPg (Id, Control) values (:Id, :Control)"),
                    {5, QStringLiteral("ARCH0001")}, Session::dbCompany);
    append(QStringLiteral("LIVE0001"));
    process->PostNewReg();
    EXPECT_FALSE(process->ControlExists(QString()));
    EXPECT_TRUE(process->ControlExists(QStringLiteral("LIVE0001")));
    EXPECT_TRUE(process->ControlExists(QStringLiteral("ARCH0001")));
    EXPECT_FALSE(process->ControlExists(QStringLiteral("NONE0001")));
    // The text must be compared as a value. Pasted into the statement, its quote would end the
    // literal and the condition after it would be true for every row.
    EXPECT_FALSE(process->ControlExists(QStringLiteral("x' or '1'='1")));
}

TEST_F(RecordsTest, ListRefreshPositionsOnTheDeal)
{
    for (const char* control : {"A1", "B2", "C3"}) {
        append(QString::fromLatin1(control));
        process->PostNewReg();
    }
    db::Query& list = *process->qryRegtList;
    list.Open();
    // The filter hides A1 and leaves two rows. The refresh has to keep it, so C3 is found under
    // it, while A1 is reported as not found although it is in the table.
    list.SetFilter(QStringLiteral("Control <> 'A1'"));
    list.SetFiltered(true);
    EXPECT_TRUE(process->qryListRefresh(&list, QStringLiteral("C3"), false));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Control"))->AsString(), QStringLiteral("C3"));
    EXPECT_TRUE(list.Filtered());
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_FALSE(process->qryListRefresh(&list, QStringLiteral("A1"), false)); // filtered out
    // The controls must be enabled again after a refresh that did not find its row, or the list
    // would stay frozen on screen.
    EXPECT_FALSE(list.ControlsDisabled());

    session.ExecSQL(QStringLiteral("insert into Inquiry (Id, Reference) values (1, '11111111'), (2, '22222222')"),
                    {}, Session::dbCompany);
    db::Query& inquiries = *process->qryInqList;
    // The same call finds inquiries by their Reference where registrations go by Control. With an
    // empty key, as in the last check, there is nothing to look for and the refresh itself counts
    // as success.
    EXPECT_TRUE(process->qryListRefresh(&inquiries, QStringLiteral("22222222"), false));
    EXPECT_EQ(inquiries.FieldByName(QStringLiteral("Reference"))->AsString(), QStringLiteral("22222222"));
    EXPECT_TRUE(process->qryListRefresh(&inquiries, QString(), false));
}

} // namespace
