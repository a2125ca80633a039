// Inquiries against the simulated host: what Inquiry, InquiryArch and Regt hold after accepted, refused and
// unsent inquiries, the transfer into a registration, the printout request; and the transfer rules as tables.
#include "ProcessHostFixture.h"
#include "framework/cServices.h"
#include "processing/inquiries/udmProcessInquiry.h"
#include "support/QStringPrinter.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

// The simulated host has a record for both vehicles. The first one answers with the make HONDA and
// the owner name that the transfer tests expect.
const QString kVin = QStringLiteral("1HGCM82633A004352");
const QString kJointVin = QStringLiteral("1FTFW1ET5DFC10312");

// Takes the place of the report service: it notes each request and reports success, so a test can
// see which keys would have been printed, and where, without any output.
class TKeyReports : public IReportService
{
public:
    // The source is a setting made apart from the report call, so it has its own list. The
    // printouts are expected to switch to rscComm and then back to rscCurrent.
    void setReportSource(TReportSource source) override { sources << source; }
    TReportReturnStatus executeReport(TReportType type, const QStringList& keys, const QStringList*,
                                      TReportDestination destination, int, int, int, QWidget*) override
    {
        calls << Call{type, keys, destination};
        return rsSuccessful;
    }
    TDealerInfo dealerInfo() const override { return {}; }
    struct Call {
        TReportType type;
        QStringList keys;
        TReportDestination destination;
    };
    QList<Call> calls;
    QList<TReportSource> sources;
};

// Adds the recording report service and an open inquiry table to the fixture's host and database.
// A test stores rows with addInquiry or addDLDV, passes their references to processInq, and then
// compares what changed: the list, the tables and the report calls.
class InquiryTest : public kyxtest::ProcessHostTest
{
protected:
    void SetUp() override
    {
        ProcessHostTest::SetUp();
        session.ExecSQL(QStringLiteral("CREATE TABLE Defaults (Id INTEGER, DefaultName TEXT)"), {}, Session::dbCompany);
        process->Reports = &reports;
        process->tblInq->Open();
    }
    void TearDown() override
    {
        // The process holds a plain pointer to a member of this fixture, so it is taken back
        // before the base class tears down.
        process->Reports = nullptr;
        ProcessHostTest::TearDown();
    }

    // InitInqRecord fills in the defaults and the name=value pairs then overwrite them, so a test
    // names only what differs. Post comes last, because the row gets its number there.
    void addInquiry(const QString& reference, const QStringList& values, const QString& requestor = {})
    {
        db::Dataset& inq = *process->tblInq;
        inq.Append();
        process->InitInqRecord(inq, reference, requestor);
        TDatasetFields f(inq);
        // A pair is split at its first equals sign only, so a value may contain further ones:
        // A=b=c sets A to b=c.
        for (const QString& pair : values)
            f.setText(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        inq.Post();
    }
    // There is no Append here: InitDLDVRecord itself leaves the table ready for the values. The
    // column names do not tell what they hold in a verification: MakeReq is the licence number,
    // VINReq the first name, DealerReq the birth date and LicenseReq the expiry.
    void addDLDV(const QString& reference, const QString& licence)
    {
        db::Dataset& t = *process->tblDLDV;
        // SetUp opens only the inquiry table, so the first call opens this one and later calls
        // find it active.
        if (!t.Active())
            t.Open();
        InitDLDVRecord(*process, t, reference, QString());
        TDatasetFields f(t);
        const QString values[] = {QStringLiteral("MakeReq=") + licence, QStringLiteral("NameReq=PUBLIC"),
                                  QStringLiteral("VINReq=JOHN"), QStringLiteral("DealerReq=19800101"),
                                  QStringLiteral("LicenseReq=20991231"), QStringLiteral("PlateReq=PA")};
        for (const QString& pair : values)
            f.setText(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        t.Post();
    }
    qlonglong count(const QString& sql, const QList<QVariant>& params = {})
    {
        return session.SelectValue(sql, params, Session::dbCompany).toLongLong();
    }
    // Moves the registration cursor to the given control and leaves it there. If there is no such
    // row, the failure is recorded and the value comes from whichever row is current.
    QString regValue(const QString& control, const char* name)
    {
        EXPECT_TRUE(row().Locate(QStringLiteral("Control"), control));
        return field(name);
    }

    TKeyReports reports;
};

TEST_F(InquiryTest, NewInquiryStartsIncompleteAndIsNumberedOnPost)
{
    // The clock must be fixed before the row is made, because the current day goes into Lien4Date.
    const kyxtest::FixedClock clock;
    addInquiry(QStringLiteral("I0000001"), {}, QStringLiteral("20000001"));
    TDatasetFields f(*process->tblInq);
    EXPECT_EQ(f.text(QStringLiteral("TranType")), QStringLiteral("TINQ"));
    EXPECT_EQ(f.text(QStringLiteral("StateCode")), QStringLiteral("PA02"));
    EXPECT_EQ(f.text(QStringLiteral("ReasonCode")), QStringLiteral("N"));
    EXPECT_EQ(f.text(QStringLiteral("TransferOption")), QStringLiteral("N"));
    // I, together with Incomplete in XOQRef, stands for an inquiry without an accepted answer. The
    // archived row of an accepted one carries T.
    EXPECT_EQ(f.text(QStringLiteral("BatchSeq")), QStringLiteral("I"));
    EXPECT_EQ(f.text(QStringLiteral("XOQRef")), QStringLiteral("Incomplete"));
    EXPECT_EQ(f.text(QStringLiteral("Requestor")), QStringLiteral("20000001"));
    EXPECT_EQ(f.text(QStringLiteral("Lien4Date")), QStringLiteral("2031-06-17"));
    EXPECT_GT(f.text(QStringLiteral("Id")).toInt(), 0);
}

// Per transfer option: is a registration made, and what does it hold?
TEST_F(InquiryTest, AcceptedTitleInquiriesAreArchivedAndTransferredByOption)
{
    struct Case {
        const char* option;
        bool creates;
        const char* own1Last;
        const char* vehMake;
    };
    // N and an empty option make no registration. O brings the owner, V the vehicle and B both. Z,
    // which is none of these, still makes a registration but brings neither name nor make.
    const Case cases[] = {{"N", false, "", ""}, {"", false, "", ""}, {"O", true, "PUBLIC", ""},
                          {"V", true, "", "HONDA"}, {"B", true, "PUBLIC", "HONDA"}, {"Z", true, "", ""}};
    int n = 0;
    for (const Case& c : cases) {
        // Each pass has its own numbers, such as I0000003 and 30000003 for option O, so a
        // registration made by one pass cannot satisfy the check of another.
        const QString reference = QStringLiteral("I%1").arg(++n, 7, 10, QLatin1Char('0'));
        const QString requestor = QStringLiteral("3%1").arg(n, 7, 10, QLatin1Char('0'));
        addInquiry(reference, {QStringLiteral("VINReq=") + kVin, QStringLiteral("TransferOption=") + QLatin1String(c.option)},
                   requestor);
        QStringList list{reference};
        EXPECT_TRUE(processInq(*process, list, false)) << c.option;
        // An accepted reference stays in the list, which therefore names what went through when
        // the call returns.
        EXPECT_EQ(list, QStringList{reference});
        // An accepted inquiry is moved, not copied: it is gone from Inquiry and stands once in
        // InquiryArch.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = ?"), {reference}), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch where Reference = ? and BatchSeq = 'T'"),
                        {reference}),
                  1);
        EXPECT_EQ(process->ControlExists(requestor), c.creates) << c.option;
        if (c.creates) {
            EXPECT_EQ(regValue(requestor, "Own1LastName"), QLatin1String(c.own1Last)) << c.option;
            EXPECT_EQ(regValue(requestor, "VehMake").trimmed(), QLatin1String(c.vehMake)) << c.option;
        }
    }
}

TEST_F(InquiryTest, RefusedTitleInquiryStaysAndLeavesTheList)
{
    addInquiry(QStringLiteral("I0000001"), {QStringLiteral("TitleReq=99000001")});
    addInquiry(QStringLiteral("I0000002"), {QStringLiteral("VINReq=") + kVin});
    // The host refuses the first inquiry and accepts the second, and the third reference has no
    // row. Only the second stays in the list, and the result is false although one inquiry
    // succeeded.
    QStringList list{QStringLiteral("I0000001"), QStringLiteral("I0000002"), QStringLiteral("I0000099")};
    EXPECT_FALSE(processInq(*process, list, false));
    EXPECT_EQ(list, QStringList{QStringLiteral("I0000002")});
    // The refused inquiry keeps its row and its incomplete mark, and only the accepted one reaches
    // the archive and the printout.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = 'I0000001' and BatchSeq = 'I'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch")), 1);
    ASSERT_EQ(reports.calls.size(), 1);
    EXPECT_EQ(reports.calls[0].keys, QStringList{QStringLiteral("I0000002")});
}

TEST_F(InquiryTest, EveryAcceptedInquiryOfABatchIsPrinted)
{
    addInquiry(QStringLiteral("I0000001"), {QStringLiteral("VINReq=") + kVin});
    addInquiry(QStringLiteral("I0000002"), {QStringLiteral("VINReq=") + kJointVin});
    QStringList list{QStringLiteral("I0000001"), QStringLiteral("I0000002")};
    EXPECT_TRUE(processInq(*process, list, false));
    // Both references go into a single report request, in the order of the list, and not into one
    // request each.
    ASSERT_EQ(reports.calls.size(), 1);
    EXPECT_EQ(reports.calls[0].type, rtpInquiry);
    EXPECT_EQ(reports.calls[0].destination, rdsNone);
    EXPECT_EQ(reports.calls[0].keys, list);
    EXPECT_EQ(reports.sources, (QList<TReportSource>{rscComm, rscCurrent}));
}

// The answers' printout waits for the sending screen when the program asks it to: nothing is shown while the
// send is still running, and the same printout runs when the screen is done.
TEST_F(InquiryTest, TheAnswersPrintAfterTheSendWhenAsked)
{
    std::function<void()> held;
    // The hook receives the printout as a function and stores it instead of running it.
    process->Windows.Inquiry.AfterSend = [&held](std::function<void()> printout) { held = std::move(printout); };
    addInquiry(QStringLiteral("I0000001"), {QStringLiteral("VINReq=") + kVin});
    QStringList list{QStringLiteral("I0000001")};
    EXPECT_TRUE(processInq(*process, list, false));
    EXPECT_TRUE(reports.calls.isEmpty()) << "shown before the sending screen was done";
    ASSERT_TRUE(held);
    // processInq has returned by now, so the printout must own its keys and cannot refer to locals
    // of that call.
    held();
    // The hook refers to a local variable of this test, so it is removed before that variable goes
    // out of scope.
    process->Windows.Inquiry = {};
    ASSERT_EQ(reports.calls.size(), 1);
    EXPECT_EQ(reports.calls[0].keys, list);
    EXPECT_EQ(reports.calls[0].destination, rdsNone);
    EXPECT_EQ(reports.sources, (QList<TReportSource>{rscComm, rscCurrent}));
}

// A progress display that cancels itself: it logs the start, the captions and the finish, counts
// the steps, and reports a cancel once the count reaches cancelAfter. The log is held by reference
// and must outlive it.
class TScriptedProgress : public IInquiryProgress
{
public:
    explicit TScriptedProgress(int cancelAfter, QStringList& log) : m_cancelAfter(cancelAfter), m_log(log) {}
    void Start(int maximum) override { m_log << QStringLiteral("start %1").arg(maximum); }
    void SetCaption(const QString& caption) override { m_log << caption; }
    void Step() override { ++m_steps; }
    // With cancelAfter at 1 this is false until the first Step and true from then on.
    bool Cancelled() const override { return m_steps >= m_cancelAfter; }
    void Finish() override { m_log << QStringLiteral("finish"); }

private:
    int m_cancelAfter;
    int m_steps = 0;
    QStringList& m_log;
};

TEST_F(InquiryTest, ProgressShowsForTwoOrMoreAndCancelLeavesTheRestUnsent)
{
    QStringList log;
    // Makes a new display for each run that asks for one, so the step count starts at zero again.
    process->Windows.Inquiry.MakeProgress = [&log] { return std::make_unique<TScriptedProgress>(1, log); };
    addInquiry(QStringLiteral("I0000001"), {QStringLiteral("VINReq=") + kVin});
    QStringList one{QStringLiteral("I0000001")};
    EXPECT_TRUE(processInq(*process, one, false));
    EXPECT_TRUE(log.isEmpty()) << "no progress for a single inquiry";

    addInquiry(QStringLiteral("I0000002"), {QStringLiteral("VINReq=") + kVin});
    addInquiry(QStringLiteral("I0000003"), {QStringLiteral("VINReq=") + kJointVin});
    // The first inquiry is processed and its step brings the count to 1, so the cancel is seen
    // before the second one starts. That is why the log has no caption for transaction 2.
    QStringList two{QStringLiteral("I0000002"), QStringLiteral("I0000003")};
    // A cancel is not a failure: the result is true, and the unsent reference stays in the list
    // beside the completed one.
    EXPECT_TRUE(processInq(*process, two, false));
    process->Windows.Inquiry = {};
    EXPECT_EQ(log, (QStringList{QStringLiteral("start 2"), QStringLiteral("Initializing communication"),
                                QStringLiteral("Processing transaction 1 out of 2"), QStringLiteral("finish")}));
    EXPECT_EQ(two, (QStringList{QStringLiteral("I0000002"), QStringLiteral("I0000003")}))
        << "the completed one, then the one the Cancel left unsent";
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = 'I0000003' and BatchSeq = 'I'")), 1);
    // The first of the two calls belongs to the single inquiry sent earlier, so the batch's own
    // printout is the one at index 1.
    ASSERT_EQ(reports.calls.size(), 2);
    EXPECT_EQ(reports.calls[1].keys, QStringList{QStringLiteral("I0000002")}) << "only what was completed prints";
}

TEST_F(InquiryTest, UnopenedSessionIsAFailureAndKeepsTheList)
{
    // Taken down from the top: the process, then the host, and the library last, since the host
    // points to it. The new parts are built in the opposite order, and linkHost joins the new
    // process to the new host.
    process.reset();
    host.reset();
    VantrelConfig dead = sim.config();
    // No peer answers on this port, so the failure comes while the session is being opened, before
    // any inquiry is sent.
    dead.port = kyxtest::HostSimProcess::deadPort();
    library = std::make_unique<Vantrel>(dead);
    host = std::make_unique<TdmHost>(library.get());
    host->SetErrorLog([](const QString&, const QString&) {});
    host->SetClerkMessage([](const QString&) {});
    process = std::make_unique<TdmProcess>(&session);
    linkHost();
    // The table that SetUp opened went with the old process, so the new one must be opened before
    // a row is added.
    process->tblInq->Open();
    addInquiry(QStringLiteral("I0000001"), {QStringLiteral("VINReq=") + kVin});
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Errors establishing connection"));
    QStringList list{QStringLiteral("I0000001")};
    EXPECT_FALSE(processInq(*process, list, false));
    // A refusal takes its reference off the list, but a session that never opened leaves the list
    // and the row as they were, and the same list can be sent again.
    EXPECT_EQ(list, QStringList{QStringLiteral("I0000001")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry")), 1);
    EXPECT_TRUE(reports.calls.isEmpty());
}

TEST_F(InquiryTest, TransferToAControlNumberInUseCreatesNoSecondRegistration)
{
    addDeal(QStringLiteral("2T1BURHE0JC123456")); // control 10000001
    // Both inquiries ask for a transfer. This one names a control number that is already in use,
    // the next one names none. Each brings its own message, and the answers are queued in the
    // order of sending.
    addInquiry(QStringLiteral("I0000001"),
               {QStringLiteral("VINReq=") + kVin, QStringLiteral("TransferOption=B")}, QStringLiteral("10000001"));
    addInquiry(QStringLiteral("I0000002"), {QStringLiteral("VINReq=") + kVin, QStringLiteral("TransferOption=B")});
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("already exists"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("names no control number"));
    QStringList list{QStringLiteral("I0000001"), QStringLiteral("I0000002")};
    EXPECT_FALSE(processInq(*process, list, false));
    // The host accepted both inquiries, so both are archived. The failed transfers alone make the
    // result false, and the existing registration keeps its own VIN.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Regt")), 1);
    EXPECT_EQ(regValue(QStringLiteral("10000001"), "VehVIN"), QStringLiteral("2T1BURHE0JC123456"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch")), 2) << "the answers are kept";
}

TEST_F(InquiryTest, VerificationsAreArchivedWhenAcceptedAndDroppedWhenRefused)
{
    addDLDV(QStringLiteral("D0000001"), QStringLiteral("12345678"));
    addDLDV(QStringLiteral("D0000002"), QStringLiteral("99999999"));
    // The refusal is offered for printing ("Print"/"Cancel"); the clerk declines.
    TDialogService::Instance().QueueAnswer(mrCancel, QStringLiteral("NO DRIVER RECORD"));
    QStringList list{QStringLiteral("D0000001"), QStringLiteral("D0000002")};
    processInq(*process, list, true);
    EXPECT_EQ(list, QStringList{QStringLiteral("D0000001")});
    // A refused verification is deleted without an archive copy, unlike a refused title inquiry,
    // whose row stays.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch where Reference = 'D0000001' and TranType = 'DLDV'")),
              1);
    ASSERT_EQ(reports.calls.size(), 2);
    EXPECT_EQ(reports.calls[0].destination, rdsPrinter);
    EXPECT_EQ(reports.calls[1].destination, rdsWindow);
}

// Each message line names its inquiry, for every kind and answer, in the clerk's words: the control, the host's
// text and the answer's code.
TEST_F(InquiryTest, EveryInquiryMessageLineCarriesItsReference)
{
    addDLDV(QStringLiteral("D0000001"), QStringLiteral("12345678"));
    QStringList list{QStringLiteral("D0000001")};
    QStringList messages;
    processInq(*process, list, true, &messages);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Control D0000001: 0000 IDENTITY VERIFIED (code 0)")});

    addInquiry(QStringLiteral("I0000001"), {QStringLiteral("TitleReq=99000001")});
    list = QStringList{QStringLiteral("I0000001")};
    // The same messages list is passed again and ends with one line, so processInq replaces its
    // content and does not add to it.
    processInq(*process, list, false, &messages);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Control I0000001: TITLE 99000001 IS NOT ON FILE (code 1)")});
}

TEST_F(InquiryTest, PreloadFillsTheNewRegistrationAndWarnsOfAStop)
{
    addInquiry(QStringLiteral("I0000001"),
               {QStringLiteral("VINReq=2T1BURHE0JC123456"), QStringLiteral("TransferOption=V")});
    // The new registration is appended but not posted, with the deal type in VehColor. PreloadInq
    // fills this unfinished row in place and must leave it in insert state, so that it can still
    // be edited or cancelled.
    row().Append();
    TDatasetFields(row()).setText(QStringLiteral("VehColor"), QStringLiteral("TR2"));
    // The stop is only a warning: the fields checked below are filled in all the same.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("There is a STOP on the vehicle"));
    process->PreloadInq(QStringLiteral("I0000001"));
    EXPECT_EQ(row().State(), db::dsInsert);
    EXPECT_EQ(field("PlateTagCode"), QStringLiteral("T"));
    EXPECT_EQ(field("VehPrevTitleNum"), QStringLiteral("PA"));
    // Cancel throws away the registration only. The inquiry that fed it has already been archived
    // and stays.
    row().Cancel();
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch where Reference = 'I0000001'")), 1);
}

// A preload's refusal names what the clerk typed to preload the deal, never the number of the temporary inquiry
// that carried it, which the clerk does not see.
TEST_F(InquiryTest, APreloadRefusalNamesWhatTheClerkTyped)
{
    // The request column decides the label in the message: VINReq becomes VIN, TitleReq becomes
    // Title Number and LicenseReq becomes Plate Number, each followed by the value asked for.
    const std::pair<const char*, const char*> cases[] = {
        {"VINReq=1G1YY22G965100001", "VIN 1G1YY22G965100001: NO RECORD FOUND (code 1)"},
        {"TitleReq=99000001", "Title Number 99000001: TITLE 99000001 IS NOT ON FILE (code 1)"},
        {"LicenseReq=NOPLATE", "Plate Number NOPLATE: NO RECORD FOUND (code 1)"},
    };
    int n = 0;
    for (const auto& [request, line] : cases) {
        // Gives 80468541 to 80468543, none of which may appear in the message.
        const QString reference = QStringLiteral("8046854%1").arg(++n);
        addInquiry(reference, {QString::fromLatin1(request), QStringLiteral("TransferOption=V")});
        row().Append();
        process->PreloadInq(reference);
        EXPECT_EQ(field("Msg1").toStdString(), line) << request;
        // The whole line fits the first message field, so the second must stay empty.
        EXPECT_EQ(field("Msg2").toStdString(), "") << request;
        row().Cancel();
    }
    // An inquiry sent from the inquiry list still names its reference, which the list shows.
    addInquiry(QStringLiteral("I0000009"), {QStringLiteral("VINReq=1G1YY22G965100001")});
    QStringList list{QStringLiteral("I0000009")}, messages;
    processInq(*process, list, false, &messages);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Control I0000009: NO RECORD FOUND (code 1)")});
}

// ---- the transfer rules on plain name=value records

struct Fields {
    // Must be declared before f, which is built on it: members are initialised in the order of
    // their declaration.
    QStringList lines;
    TNameValueFields f{lines};
    explicit Fields(QStringList l) : lines(std::move(l)) {}
    // A name that was never set reads as empty text. The tables below use this for fields that a
    // transfer must leave alone.
    QString operator[](const char* name) const { return f.text(QString::fromLatin1(name)); }
};

TEST(InquiryTransfer, ParseZipSplitsTheLastLienLine)
{
    // The line is read from its end: the last word is the ZIP, the one before it the state, and
    // the rest is the city with runs of blanks reduced to one. Two words are too few and set
    // nothing. Lien1Line3 serves only when Lien4Line1 is empty, so ERIE wins over YORK in the last
    // row.
    const std::tuple<const char*, const char*, const char*, const char*, const char*> cases[] = {
        {"HARRISBURG PA 17101", "", "HARRISBURG", "PA", "17101"},
        {"NEW CUMBERLAND PA 17070", "", "NEW CUMBERLAND", "PA", "17070"},
        {"  SOME   TOWN  PA  17070 ", "", "SOME TOWN", "PA", "17070"},
        {"PA 17101", "", "", "", ""},
        {"", "YORK PA 17401", "YORK", "PA", "17401"},
        {"ERIE PA 16501", "YORK PA 17401", "ERIE", "PA", "16501"},
    };
    for (const auto& [line4, line3, city, state, zip] : cases) {
        const Fields from({QStringLiteral("Lien4Line1=") + QLatin1String(line4), QStringLiteral("Lien1Line3=") + QLatin1String(line3)});
        Fields to({});
        ParseZip(from.f, to.f);
        EXPECT_EQ(to["Lien1City"], QLatin1String(city)) << line4;
        EXPECT_EQ(to["Lien1State"], QLatin1String(state)) << line4;
        EXPECT_EQ(to["Lien1ZIP"], QLatin1String(zip)) << line4;
    }
}

TEST(InquiryTransfer, VehicleDataComesFromFixedPositions)
{
    // Several values share one text here. In MakeBody the first eight characters are the make,
    // which loses its padding, and the rest is the body, which keeps its trailing blank. Weight
    // holds several numbers end to end without leading zeros in the result: its front, 04200,
    // comes out as 4200.
    const QStringList answer = {
        QStringLiteral("Title=12345678XY"),   QStringLiteral("MakeBody=HONDA   4DSD "),
        QStringLiteral("ModelYear=2003"),     QStringLiteral("Power=G"),
        QStringLiteral("CurOdometer=A"),      QStringLiteral("DecalYearNum=3100"),
        QStringLiteral("Weight=0420005000000004400000009900"), QStringLiteral("VehInsCode=      2       "),
        QStringLiteral("EmisStatus=  5    "), QStringLiteral("OwnLine2=1 MAIN ST"),
        QStringLiteral("Ownership=17101"),    QStringLiteral("OwnLine4=HARRISBURG"),
        QStringLiteral("OwnLine5=PA")};
    struct Case {
        const char* dealType;
        const char* field;
        const char* value;
    };
    // The deal type selects what is taken. TR2 takes the vehicle data, and NR differs in leaving
    // VehGVW empty. ST puts the title into Lien1Id and empties the VIN. DT takes the owner's
    // address and leaves the make alone.
    const Case cases[] = {
        {"TR2", "OutOfStateTitle", "12345678"}, {"TR2", "VehMake", "HONDA"},  {"TR2", "VehBody", "4DSD "},
        {"TR2", "VehYear", "2003"},             {"TR2", "VehEmptyWeight", "3100"}, {"TR2", "EmisOdom", "4200"},
        {"TR2", "VehGVW", "5000"},              {"TR2", "VehGrossWeight", "4400"}, {"TR2", "VehGrossCombWeight", "9900"},
        {"TR2", "VehAxle", "2       "},         {"TR2", "TradePlateType", "5    "}, {"TR2", "VehPrevTitleNum", "PA"},
        {"TR2", "VehicleStatus", "U"},          {"TR2", "PlateTagCode", "T"},    {"NR", "VehGVW", ""},
        {"NR", "VehGrossWeight", "4400"},       {"ST", "Lien1Id", "12345678"},   {"ST", "VehVIN", ""},
        {"ST", "OwnZip", ""},                   {"DT", "OwnZip", "17101"},       {"DT", "Lien2City", "HARRISBURG"},
        {"DT", "OwnAddress1", "1 MAIN ST"},     {"DT", "VehMake", ""},
    };
    for (const Case& c : cases) {
        const Fields from(answer);
        // VehColor carries the deal type. The VIN starts with a value so that the ST row can show
        // it being emptied, which a field that was never set could not.
        Fields to({QStringLiteral("VehColor=") + QLatin1String(c.dealType), QStringLiteral("VehVIN=OLDVIN")});
        const bool duplicate = DoVehicleTransfer(from.f, to.f, {});
        EXPECT_EQ(to[c.field], QLatin1String(c.value)) << c.dealType << " " << c.field;
        // Of the four types in the table, only DT makes the function return true.
        EXPECT_EQ(duplicate, QLatin1String(c.dealType) == u"DT");
    }
}

TEST(InquiryTransfer, OwnerNamesSplitAtBarsEvenWithQuotes)
{
    // A name is packed as type, first, middle and last, parted by bars. The empty middle part of
    // the second name must keep its place, or SMITH would become the middle name. The quote is an
    // ordinary character and must not join parts together.
    const Fields from({QStringLiteral("OwnLine6=I|JOHN|Q|O\"BRIEN|"), QStringLiteral("Lien2Status=I|MARY||SMITH"),
                       QStringLiteral("OwnType2=J"), QStringLiteral("OwnLine7=RD"), QStringLiteral("Color=BLUE     N")});
    Fields to({QStringLiteral("OwnNames=1")});
    DoOwnerTransfer(from.f, to.f, {});
    EXPECT_EQ(to["Own1LastName"], QStringLiteral("O\"BRIEN"));
    EXPECT_EQ(to["OwnA1MiddleName"], QStringLiteral("Q"));
    EXPECT_EQ(to["Own2Type"], QStringLiteral("I"));
    EXPECT_EQ(to["Own2FirstName"], QStringLiteral("MARY"));
    EXPECT_EQ(to["Own2LastName"], QStringLiteral("SMITH"));
    // The count rises from 1 to 2 because a second owner was found. The two letters of OwnLine7
    // are spread over two fields, D to DisabledCode and R to RetiredCode.
    EXPECT_EQ(to["OwnNames"], QStringLiteral("2"));
    EXPECT_EQ(to["OwnConnect"], QStringLiteral("J"));
    EXPECT_EQ(to["DisabledCode"], QStringLiteral("D"));
    EXPECT_EQ(to["RetiredCode"], QStringLiteral("R"));
    EXPECT_EQ(to["OwnCheck"], QStringLiteral("N"));

    // A second name made of bars alone is no owner, so the count stays at 1. The bar behind LEE
    // adds nothing to the last name.
    const Fields single({QStringLiteral("OwnLine6=I|ANN||LEE|"), QStringLiteral("Lien2Status=|||")});
    Fields alone({QStringLiteral("OwnNames=1")});
    DoOwnerTransfer(single.f, alone.f, {});
    EXPECT_EQ(alone["Own1LastName"], QStringLiteral("LEE"));
    EXPECT_EQ(alone["OwnNames"], QStringLiteral("1"));
}

TEST(InquiryTransfer, CopyMapReportsMissingFieldsAndGoesOn)
{
    // The dialog service is one shared object and this test has no fixture to clear it, so answers
    // left by an earlier test are dropped first.
    TDialogService::Instance().Reset();
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("To field is not found: Nowhere"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("From field is not found: Nothing"));
    const Fields from({QStringLiteral("OwnLine1=JOHN PUBLIC"), QStringLiteral("License=KYX0001")});
    Fields to({QStringLiteral("Plate=X"), QStringLiteral("NameDesc=Y"), QStringLiteral("Lien1Id=Z")});
    // Each entry reads target=source. The second has an unknown target and the third an unknown
    // source; each brings one message and is skipped, so Lien1Id keeps its Z. The fourth is still
    // copied.
    DoTransfer(from.f, to.f, TPreloadType::ptOwner,
               {QStringLiteral("Plate=License"), QStringLiteral("Nowhere=License"), QStringLiteral("Lien1Id=Nothing"),
                QStringLiteral("NameDesc=OwnLine1")});
    EXPECT_EQ(to["Plate"], QStringLiteral("KYX0001"));
    EXPECT_EQ(to["NameDesc"], QStringLiteral("JOHN PUBLIC"));
    EXPECT_EQ(to["Lien1Id"], QStringLiteral("Z"));
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

TEST(InquiryTransfer, DealTypeRoMovesPlateAndVinByTagCode)
{
    // PlateType is expected as PC, the first two of the three characters in PreOdometer.
    const QStringList answer = {QStringLiteral("LicenseReq=KYX0001"), QStringLiteral("VIN=1HGCM82633A004352"),
                                QStringLiteral("PreOdometer=PCX")};
    // option, tag, preload -> Plate, RepPlate, VehVIN, PlateType, PlateId
    const std::tuple<const char*, const char*, bool, const char*, const char*, const char*, const char*, const char*> cases[] = {
        {"O", "S", false, "KYX0001", "", "1HGCM82633A004352", "PC", ""},
        {"O", "DR", false, "", "KYX0001", "1HGCM82633A004352", "PC", ""},
        {"O", "GT", true, "", "KYX0001", "", "PC", "1"},
        {"O", "GN", false, "", "", "", "", ""},
        {"V", "GN", false, "", "", "1HGCM82633A004352", "PC", ""},
        {"V", "GE", true, "", "", "1HGCM82633A004352", "", "1"},
        {"V", "S", false, "", "", "", "", ""},
    };
    // Under option O, tag S moves the plate number into Plate, DR and GT move it into RepPlate,
    // and GN moves nothing. Under option V, GN and GE take the VIN and S takes nothing. Both rows
    // with preload set also get 1 in PlateId.
    for (const auto& [option, tag, preload, plate, repPlate, vin, plateType, plateId] : cases) {
        const Fields from(answer);
        Fields to({QStringLiteral("PlateTagCode=") + QLatin1String(tag)});
        DoROTransfer(from.f, to.f, QLatin1String(option), preload);
        const QString where = QLatin1String(option) + u' ' + QLatin1String(tag);
        EXPECT_EQ(to["Plate"], QLatin1String(plate)) << where.toStdString();
        EXPECT_EQ(to["RepPlate"], QLatin1String(repPlate)) << where.toStdString();
        EXPECT_EQ(to["VehVIN"], QLatin1String(vin)) << where.toStdString();
        EXPECT_EQ(to["PlateType"], QLatin1String(plateType)) << where.toStdString();
        EXPECT_EQ(to["PlateId"], QLatin1String(plateId)) << where.toStdString();
    }
}

TEST(InquiryTransfer, PowerOfAttorneyFlagsCheckTheirBoxes)
{
    // Lease2DOB positions 7 to 10: owner 1, owner 2, lessee 1, lessee 2.
    const std::tuple<const char*, const char*, QList<int>, bool> cases[] = {
        {"0000001010", "P", {1, 3}, true}, {"0000000000", "P", {}, true}, {"0000001111", "T", {1, 2, 3, 4}, false},
        {"0000001", "P", {1}, true},       {"", "P", {}, true}};
    // The box number is the position less six: 0000001010 has a 1 at positions 7 and 9 and so
    // checks boxes 1 and 3. Positions beyond the end of a short text count as not set. Status T
    // still checks the boxes but disables them.
    for (const auto& [flags, status, boxes, enabled] : cases) {
        QList<int> checked;
        bool boxesEnabled = true;
        QString working;
        TInquiryWindows hooks;
        hooks.CheckPOA = [&](int box) { checked << box; };
        hooks.EnablePOABoxes = [&](bool on) { boxesEnabled = on; };
        hooks.SetDLDVStatus = [&](const QString& f) { working = f; };
        // Each pass gets its own folder and tables. The folder is declared before the session so
        // that it is destroyed after it, when the database files are no longer in use.
        kyxtest::ScratchDir dir;
        Session session;
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        db::Table regt(&session, Session::dbCompany, QStringLiteral("Regt.db"));
        regt.Open();
        regt.Append();
        TDatasetFields f(regt);
        f.setText(QStringLiteral("Lease2DOB"), QLatin1String(flags));
        f.setText(QStringLiteral("TransactionStatus"), QLatin1String(status));
        DLDVUIValidation(hooks, regt);
        // The row was never posted: the function reads the record while it is being edited, and
        // the cancel discards it.
        regt.Cancel();
        EXPECT_EQ(checked, boxes) << flags;
        EXPECT_EQ(boxesEnabled, enabled) << flags;
        // The flags are passed on as they stand, and a short text is not padded to ten characters.
        EXPECT_EQ(working, QLatin1String(flags));
    }
}

} // namespace

// ---- numbering on post, with a company that numbers registrations itself

#include "framework/cCompany.h"
#include "platform/db/DbError.h"
#include "support/CompanyFixture.h"

namespace
{

// Starts the whole application on a program folder written for the test, with one company whose
// next control number is 50000001. The process gets that application but no host, since these
// tests only post rows and never send them.
class InquiryNumberingTest : public kyxtest::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The files and the company row must exist before the application starts and reads them.
        // The third string is the product version that the inquiries later carry in part.
        scratch.write(QStringLiteral("prog/PAKYXSR.ini"), "[Strings]\r\n19002=KYX 1.0a\r\n19003=KYX 1.0.0.1\r\n19007=1\r\n");
        {
            // This session lives only inside the block, so it has let go of the data folder before
            // the application opens it.
            Session data0;
            data0.OpenDatabase(Session::dbData, data);
            kyxtest::CreateCompanyTable(data0);
            data0.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, XOQCode, CompType, UseAutoControl, CompM1) "
                                         "values (1, 'Demo Motors', 'DEMO01', 'D', 1, '50000001')"),
                          {}, Session::dbData);
        }
        // The id names the company row inserted above.
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), "[APPLICATION]\r\nActiveCompanyId=1\r\n");
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        // The application determines the company's folder, so the process tables can be created
        // only after it has started.
        session.OpenDatabase(Session::dbCompany, app->Company()->CompanyPath());
        kyxtest::createProcessTables(session);
        process = std::make_unique<TdmProcess>(&session, nullptr, nullptr, app.get());
        process->tblInq->Open();
    }
    void TearDown() override
    {
        // The process holds a plain pointer to the application and therefore goes first.
        process.reset();
        app.reset();
        ProgramFolderTest::TearDown();
    }
    void post(const QString& reference, const QString& requestor)
    {
        db::Dataset& inq = *process->tblInq;
        inq.Append();
        process->InitInqRecord(inq, reference, requestor);
        inq.Post();
    }

    std::unique_ptr<TCustomKYXApplication> app;
    Session session;
    std::unique_ptr<TdmProcess> process;
};

TEST_F(InquiryNumberingTest, SavingAnInquiryForTheNextControlNumberConsumesIt)
{
    // This requestor is not the company's next number, so the counter stays where it is. The
    // second inquiry names exactly that number and uses it up, which moves the counter from
    // 50000001 to 50000002.
    post(QStringLiteral("I0000001"), QStringLiteral("49999999"));
    EXPECT_EQ(app->Company()->ControlNumber(), QStringLiteral("50000001"));
    post(QStringLiteral("I0000002"), QStringLiteral("50000001"));
    EXPECT_EQ(app->Company()->ControlNumber(), QStringLiteral("50000002"));
    TDatasetFields f(*process->tblInq);
    EXPECT_EQ(f.text(QStringLiteral("CompCode")), QStringLiteral("DEMO01"));
    EXPECT_EQ(f.text(QStringLiteral("Version")), QStringLiteral(" 1.0.")) << "characters 4 to 8 of the product version";
    // Two different ids for two rows show that each Post drew a number of its own.
    EXPECT_EQ(session.SelectValue(QStringLiteral("select count(distinct Id) from Inquiry"), {}, Session::dbCompany)
                  .toLongLong(),
              2);
}

// A row that skipped the new inquiry's numbering still goes out under the company and state of the office; one
// without its reference is never stored.
TEST_F(InquiryNumberingTest, NoInquiryIsStoredWithoutReferenceStateAndCompany)
{
    // The field stored tells whether Post must succeed, and the last two fields give the codes the
    // row must then hold. A missing state or company is filled in and a given one is kept. A
    // reference of blanks alone counts as missing.
    const struct {
        const char* name;
        QString reference, state, company;
        bool stored;
        QString storedState, storedCompany;
    } cases[] = {
        {"bare row of the open company", QStringLiteral("I0000011"), {}, {}, true,
         QStringLiteral("PA02"), QStringLiteral("DEMO01")},
        {"its own codes are kept", QStringLiteral("I0000012"), QStringLiteral("NJ02"),
         QStringLiteral("OTHER1"), true, QStringLiteral("NJ02"), QStringLiteral("OTHER1")},
        {"no reference", {}, {}, {}, false, {}, {}},
        {"a blank reference", QStringLiteral("   "), QStringLiteral("PA02"), QStringLiteral("DEMO01"),
         false, {}, {}},
    };
    for (const auto& c : cases) {
        db::Dataset& inq = *process->tblInq;
        // Counted anew for each case, because the rows of earlier cases stay in the table and only
        // the difference matters.
        const qlonglong before =
            session.SelectValue(QStringLiteral("select count(*) from Inquiry"), {}, Session::dbCompany).toLongLong();
        // Appended without InitInqRecord, so whatever the row gains beyond the values set here
        // comes from Post.
        inq.Append();
        TDatasetFields f(inq);
        f.setText(QStringLiteral("Reference"), c.reference);
        f.setText(QStringLiteral("StateCode"), c.state);
        f.setText(QStringLiteral("CompCode"), c.company);
        f.setText(QStringLiteral("VINReq"), QStringLiteral("1HGCM82633A004352"));
        if (c.stored) {
            EXPECT_NO_THROW(inq.Post()) << c.name;
        } else {
            EXPECT_THROW(inq.Post(), db::DbError) << c.name;
            // A refused Post can leave the row unfinished. It is cancelled so that the next case
            // starts from a table that is not being edited.
            if (inq.State() != db::dsBrowse)
                inq.Cancel();
        }
        // The column name is placed into the text because SQL cannot bind a name as a parameter;
        // the reference is bound as a value.
        const auto stored = [&](const char* column) {
            return session
                .SelectValue(QStringLiteral("select %1 from Inquiry where Reference = ?1").arg(QLatin1String(column)),
                             {c.reference}, Session::dbCompany)
                .toString();
        };
        EXPECT_EQ(session.SelectValue(QStringLiteral("select count(*) from Inquiry"), {}, Session::dbCompany).toLongLong(),
                  before + (c.stored ? 1 : 0))
            << c.name;
        if (c.stored) {
            EXPECT_EQ(stored("StateCode"), c.storedState) << c.name;
            EXPECT_EQ(stored("CompCode"), c.storedCompany) << c.name;
        }
    }
}

} // namespace
