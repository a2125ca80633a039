// The host-communication library against the simulated host: sessions, record exchange, credentials and every
// way the exchange can fail.
#include "HostSimProcess.h"
#include "RecordText.h"
#include "platform/text/Cp1252.h"

#include "platform/text/SafeFile.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyxtest::HostSimProcess;
using kyxtest::record;
using kyxtest::section;

namespace
{

// preliminary() spells this code out again in its first section, so the two have to change
// together: a company the host does not know is refused with an error packet.
const QString DemoVantrel = QStringLiteral("DEMO01");
const QString VersionVantrel = QStringLiteral("1.0.0.1");

// The outcome of one exchange with the text already turned back from Cp1252. The answer holds the
// host's record for vtGoodPacket and the host's error text for vtErrorPacket; for any other result
// it is empty and the reason says why.
struct Exchange {
    TVantrelReturn result;
    QString answer;
    QString reason;
};

// Sends text as Cp1252 under the demo company and gives the outcome back as QStrings. It neither
// opens nor reopens a session, so a test can also use it to show that a closed library refuses.
Exchange send(Vantrel& library, const QString& text)
{
    const VantrelAnswer answer = library.VantrelXoqHostSendRcv(toCp1252(text), DemoVantrel, QStringLiteral("T01"));
    // Only the two packet results carry text from the host. Checking the rule for the other
    // results here means that each test which sends through this helper checks it too.
    if (answer.result != vtGoodPacket && answer.result != vtErrorPacket) {
        EXPECT_TRUE(answer.text.isEmpty());
        EXPECT_FALSE(answer.reason.isEmpty());
    }
    return {answer.result, fromCp1252(answer.text), answer.reason};
}

// A complete preliminary record for the demo company's vehicle on record (JOHN PUBLIC's Honda).
QString preliminary(const QString& control = QStringLiteral("10000001"))
{
    // The numbers are field positions within a section, and positions left out stay empty: 1, 2, 4
    // and 6 of the first section read PA01$DEMO01$$CLERK1$$PRLM. Empty braces keep the place of a
    // section without fields, so removing one would shift the sections after it. The control
    // number is a parameter so that a test can send two different records.
    return record({section({{1, "PA01"}, {2, "DEMO01"}, {4, "CLERK1"}, {6, "PRLM"}}),
                   section({{2, "JOHN"}, {4, "PUBLIC"}, {5, "I"}}),
                   {},
                   {},
                   section({{3, control}}),
                   section({{5, "1HGCM82633A004352"}}),
                   section({{2, "20260531"}, {14, "PC"}}),
                   {},
                   QStringLiteral("~~~~A;O1|||~")});
}

// Each test gets its own simulated host, so a fault left over from one test cannot reach the next.
// The library is not a member because the tests need different configurations and some must
// destroy it at a chosen moment.
class VantrelTest : public ::testing::Test
{
protected:
    // Opens an attended session for the demo company. A failed ASSERT leaves only this helper, so
    // the calling test still runs on and may report further failures that follow from the first.
    void open(Vantrel& library)
    {
        ASSERT_EQ(
            library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), VersionVantrel, DemoVantrel),
            vtSuccess)
            << library.lastError().toStdString();
    }
    // A library declared in a test body is destroyed before this member, so it can still reach the
    // host while it goes.
    HostSimProcess host;
};

} // namespace

TEST_F(VantrelTest, ASessionOpensForAKnownCompanyAndCloses)
{
    Vantrel library(host.config());
    open(library);
    EXPECT_TRUE(library.sessionOpen());
    EXPECT_EQ(library.companyCode(), DemoVantrel);
    library.VantrelXoqHostClose();
    // Closing ends the session but must not forget the company, because the plain open below
    // passes none.
    EXPECT_FALSE(library.sessionOpen());
    // A plain open names the company of the last open again.
    EXPECT_EQ(library.VantrelXoqHostOpen(smOriginateUnattended, QStringLiteral("CLERK1"), VersionVantrel), vtSuccess);
    library.VantrelXoqHostClose();
    // Exchanging after the close is refused without asking the host.
    EXPECT_EQ(send(library, preliminary()).result, vtFailure);
}

TEST_F(VantrelTest, TheHostRefusesUnknownCompaniesAndModes)
{
    Vantrel library(host.config());
    // Sets the company that the plain open on the next line uses; the error text names it.
    library.VantrelInitTerminal2(QStringLiteral("NOPE"), VersionVantrel);
    EXPECT_EQ(library.VantrelXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), VersionVantrel), vtFailure);
    EXPECT_EQ(library.lastError(), QStringLiteral("COMPANY NOPE IS NOT ON FILE"));
    EXPECT_EQ(library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), VersionVantrel,
                                             QStringLiteral("OTHER")),
              vtFailure);
    EXPECT_EQ(library.companyCode(), QStringLiteral("NOPE")); // a failed open names no new company
    // The company is a known one here, so the listen mode alone can be the cause of the refusal.
    EXPECT_EQ(library.VantrelCompXoqHostOpen(smListen, QStringLiteral("CLERK1"), VersionVantrel, DemoVantrel),
              vtFailure);
    EXPECT_FALSE(library.sessionOpen());
}

TEST_F(VantrelTest, AGoodPacketComesBackAsTheAnswer)
{
    Vantrel library(host.config());
    open(library);
    const Exchange e = send(library, preliminary());
    // On an error packet the answer is the host's error text, so printing it tells why the record
    // was refused.
    ASSERT_EQ(e.result, vtGoodPacket) << e.answer.toStdString();
    // Fields 3 and 5 were not set and show as nothing between two dollar signs. Field 7 was not
    // set either, yet comes back as 0, so the answer is not simply the sent text echoed.
    EXPECT_TRUE(e.answer.startsWith(QStringLiteral("PA01$DEMO01$$CLERK1$$PRLM$0$")));
    EXPECT_TRUE(e.answer.endsWith(QLatin1Char('%')));
    EXPECT_TRUE(e.reason.isEmpty());
}

TEST_F(VantrelTest, AnErrorPacketCarriesTheHostsText)
{
    Vantrel library(host.config());
    open(library);
    // Each record is cut down to what its refusal needs. The first four are PA01-style codes in
    // field 1, where XX01 fails as a whole and PA09 fails for its kind 09; ZZZZ stands in field 6,
    // after three empty fields; NOBODY stands in field 2.
    const struct {
        QString text;
        const char* error;
    } cases[] = {
        {QStringLiteral("XX01$DEMO01%"), "RECORD STATE CODE XX01 IS NOT FOR THIS HOST"},
        {QStringLiteral("PA01$DEMO01$$$$ZZZZ%"), "UNKNOWN TRANSACTION TYPE ZZZZ"},
        {QStringLiteral("PA09$DEMO01$$$$RLST%"), "UNKNOWN RECORD KIND 09"},
        {QStringLiteral("PA01$NOBODY$$$$PRLM%"), "COMPANY NOBODY IS NOT ON FILE"},
    };
    for (const auto& c : cases) {
        const Exchange e = send(library, c.text);
        EXPECT_EQ(e.result, vtErrorPacket);
        EXPECT_EQ(e.answer, QString::fromLatin1(c.error));
    }
    // An error packet is an answer and not a broken exchange, so four refusals in a row leave the
    // session open.
    EXPECT_TRUE(library.sessionOpen());
}

TEST_F(VantrelTest, EveryFailedExchangeGivesItsResultAndNoAnswer)
{
    // The results are all vtReceiveError, so only the reason tells the cases apart. Two limits
    // show up: 65536 bytes for what is read from the host, and 4095 characters for the text of an
    // answer.
    const struct {
        const char* mode;
        TVantrelReturn result;
        const char* error;
    } cases[] = {
        {"drop", vtReceiveError, "The host closed the connection."},
        {"garbage", vtReceiveError, "The host's answer is garbled."},
        {"badresult", vtReceiveError, "The host's answer is garbled."},
        {"noise", vtReceiveError, "The host's answer is longer than 65536 bytes."},
        {"bigframe", vtReceiveError, "The host's answer is longer than 65536 bytes."},
        {"late", vtReceiveError, "The host did not answer in time."},
        {"oversize", vtReceiveError, "The host's answer is longer than 4095 characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // For the late case this 300 and the 1500 given to the fault belong together: the library
        // has to give up before the answer comes. Raise the first above the second and the case
        // would end in a good packet. A new library for each case keeps one failure's state out of
        // the next.
        Vantrel library(host.config(300));
        open(library);
        // The fault is armed for a single SENDRCV, so the opening of a session and the second
        // record further down are not touched by it.
        host.fault(QString::fromLatin1(c.mode), 1, QStringLiteral("SENDRCV"), 1500);
        const Exchange e = send(library, preliminary());
        EXPECT_EQ(e.result, c.result);
        EXPECT_TRUE(e.answer.isEmpty());
        EXPECT_EQ(e.reason, QString::fromLatin1(c.error));
        EXPECT_EQ(library.lastError(), QString::fromLatin1(c.error));
        // The session can be opened again and works.
        if (!library.sessionOpen())
            open(library);
        // The test does not fix whether a failure closes the session. It reopens only when the
        // library says it is closed, and requires a good packet either way.
        EXPECT_EQ(send(library, preliminary()).result, vtGoodPacket);
    }
}

// A host that breaks off or stays silent during the open gives vtReceiveError, while a host that
// answers with a refusal gives vtFailure. A caller can therefore tell the two apart by the result
// alone.
TEST_F(VantrelTest, AFailedOpenIsReportedAsItsResult)
{
    Vantrel library(host.config(300));
    host.fault(QStringLiteral("drop"), 1, QStringLiteral("OPEN"));
    EXPECT_EQ(
        library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), VersionVantrel, DemoVantrel),
        vtReceiveError);
    EXPECT_FALSE(library.sessionOpen());
    // The first fault was used up by the open above. The same library is used again, so this also
    // shows that a failed open does not stop it from trying once more.
    host.fault(QStringLiteral("late"), 1, QStringLiteral("OPEN"), 1500);
    EXPECT_EQ(
        library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), VersionVantrel, DemoVantrel),
        vtReceiveError);
    EXPECT_FALSE(library.sessionOpen());
}

// The record is one byte over VantrelMaxRecord, the smallest that must be refused. The call does
// not go through send(), so the checks on text and reason are repeated here.
TEST_F(VantrelTest, ARecordLongerThanTheBufferIsNotSent)
{
    Vantrel library(host.config());
    open(library);
    const VantrelAnswer answer =
        library.VantrelXoqHostSendRcv(QByteArray(VantrelMaxRecord + 1, 'A'), DemoVantrel, QStringLiteral("T01"));
    // This result differs from the vtReceiveError of a lost answer: the record was never handed to
    // the host.
    EXPECT_EQ(answer.result, vtTransmitError);
    EXPECT_TRUE(answer.text.isEmpty());
    EXPECT_FALSE(answer.reason.isEmpty());
    EXPECT_TRUE(library.sessionOpen());
    // No reopening comes before this record, because a refused record must leave the session
    // usable.
    EXPECT_EQ(send(library, preliminary()).result, vtGoodPacket);
}

// Uses no fixture, since a simulated host would defeat the purpose. Every call has to come back
// with its plain failure value, false or empty, and the open with vtFailure.
TEST(VantrelNoHost, AHostThatIsDownOrNotConfiguredAnswersNothing)
{
    // The first port has no listener, and port 0 stands for a host that was not configured. Both
    // must look the same to the caller.
    for (quint16 port : {HostSimProcess::deadPort(), quint16(0)}) {
        SCOPED_TRACE(port);
        VantrelConfig config;
        config.port = port;
        config.connectTimeoutMs = 1000;
        Vantrel library(config);
        EXPECT_EQ(
            library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), VersionVantrel, DemoVantrel),
            vtFailure);
        EXPECT_FALSE(library.lastError().isEmpty());
        EXPECT_FALSE(library.VantrelPreAuthenticate(DemoVantrel, QStringLiteral("CLERK1"), QStringLiteral("demo"),
                                                    VersionVantrel, QString()));
        EXPECT_TRUE(library.VantrelGetToken(DemoVantrel, VersionVantrel, QStringLiteral("CLERK1")).isEmpty());
        EXPECT_TRUE(library.VantrelGetTicket(QStringLiteral("POLK")).isEmpty());
        EXPECT_FALSE(library.VantrelMessagePending());
        kyxtest::ScratchDir dir;
        EXPECT_FALSE(library.VantrelGetInventoryToFile(QStringLiteral("T01"), QStringLiteral("PC"), QStringLiteral("V"),
                                                       dir.file(QStringLiteral("inv"))));
        // A failed inventory must not leave even an empty file behind, which a reader could take
        // for an inventory without serials.
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("inv"))));
    }
}

// No session is opened in this test: the log-on, the token and the tickets work without one. The
// wrong password comes first on the same library, so the values checked after it cannot stem from
// an earlier good log-on.
TEST_F(VantrelTest, PreAuthenticationChecksThePasswordAndFillsTheAccount)
{
    Vantrel library(host.config());
    EXPECT_FALSE(library.VantrelPreAuthenticate(DemoVantrel, QStringLiteral("CLERK1"), QStringLiteral("wrong"),
                                                VersionVantrel, QString()));
    EXPECT_TRUE(library.VantrelGetCMF().isEmpty());
    EXPECT_TRUE(library.VantrelGetToken(DemoVantrel, VersionVantrel, QStringLiteral("CLERK1")).isEmpty());
    ASSERT_TRUE(library.VantrelPreAuthenticate(DemoVantrel, QStringLiteral("CLERK1"), QStringLiteral("demo"),
                                               VersionVantrel, QString()));
    EXPECT_EQ(library.VantrelGetCMF(), DemoVantrel);
    EXPECT_EQ(library.VantrelGetJurisdiction(), QStringLiteral("PA"));
    EXPECT_EQ(library.VantrelGetRegion(), QStringLiteral("TEST"));
    EXPECT_EQ(library.VantrelGetUserName(), QStringLiteral("DEMO CLERK"));
    EXPECT_FALSE(library.VantrelGetLastPassword().isEmpty()); // a handle, never the password itself
    EXPECT_NE(library.VantrelGetLastPassword(), QStringLiteral("demo"));
    const QString token = library.VantrelGetToken(DemoVantrel, VersionVantrel, QStringLiteral("CLERK1"));
    EXPECT_FALSE(token.isEmpty());
    // Asking again under the same log-on gives the same token, not a new one.
    EXPECT_EQ(library.VantrelGetToken(DemoVantrel, VersionVantrel, QStringLiteral("CLERK1")), token);
    // A ticket begins with the name of the service it is for and a dash. A service the host does
    // not know gets an empty ticket.
    EXPECT_TRUE(library.VantrelGetTicket(QStringLiteral("NMVTIS")).startsWith(QStringLiteral("NMVTIS-")));
    EXPECT_TRUE(library.VantrelGetTicket(QStringLiteral("OTHER")).isEmpty());
}

TEST_F(VantrelTest, InventoryIsWrittenToAFileOfColonEndedSerials)
{
    Vantrel library(host.config());
    // No session is opened for an inventory either, so the company has to be named this way first.
    library.VantrelInitTerminal2(QStringLiteral("DEMO02"), VersionVantrel);
    const QString file = host.scratch(QStringLiteral("TEMP/~temp.temp"));
    ASSERT_TRUE(
        library.VantrelGetInventoryToFile(QStringLiteral("T01"), QStringLiteral("PC"), QStringLiteral("V"), file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray content = in.readAll();
    EXPECT_TRUE(content.startsWith("LMN3000:LMN3001:"));
    // The colon ends each serial, the last one too, so 20 colons mean 20 serials. If it only
    // separated them, there would be 19.
    EXPECT_EQ(content.count(':'), 20);
    EXPECT_TRUE(content.endsWith(':'));
    EXPECT_FALSE(library.VantrelMessagePending());
}

TEST_F(VantrelTest, AnInventoryFileThatCannotBeWrittenKeepsItsOldContent)
{
    Vantrel library(host.config());
    library.VantrelInitTerminal2(QStringLiteral("DEMO02"), VersionVantrel);
    const QString file = host.scratch(QStringLiteral("TEMP/~temp.temp"));
    // The test writes the old file itself before the library is called, so the folder must exist
    // by now.
    QDir().mkpath(QFileInfo(file).path());
    {
        // The inner block closes the file, which puts its content on disk before the library tries
        // to replace it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("OLD0001:");
    }
    // An empty string lets a write go through, so only this one path fails. The lambda refers to
    // the local variable file and must be taken out again before the test ends; that is why the
    // check after it is an EXPECT, which does not return early.
    kyx::SetWriteFault([&](const QString& path) { return path == file ? QStringLiteral("No space left on device") : QString(); });
    EXPECT_FALSE(
        library.VantrelGetInventoryToFile(QStringLiteral("T01"), QStringLiteral("PC"), QStringLiteral("V"), file));
    kyx::SetWriteFault({});
    EXPECT_TRUE(library.lastError().contains(QStringLiteral("No space left on device")))
        << library.lastError().toStdString();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("OLD0001:"));
}

TEST_F(VantrelTest, AFailedQueryLeavesAnOpenSessionAlone)
{
    Vantrel library(host.config(300));
    open(library);
    host.fault(QStringLiteral("late"), 1, QStringLiteral("MESSAGES"), 1500);
    // False stands both for no message and for a query that failed; lastError() tells which it
    // was.
    EXPECT_FALSE(library.VantrelMessagePending());
    EXPECT_EQ(library.lastError(), QStringLiteral("The host did not answer in time."));
    EXPECT_TRUE(library.sessionOpen());
    EXPECT_EQ(send(library, preliminary()).result, vtGoodPacket);
}

// Records what every wait was for and on which thread the socket work ran.
class RecordingWaiter : public IExchangeWaiter
{
public:
    // The waiter installs itself for its own lifetime. Its destructor sets none and does not bring
    // back an earlier one, so two must not overlap.
    RecordingWaiter() { SetExchangeWaiter(this); }
    ~RecordingWaiter() override { SetExchangeWaiter(nullptr); }
    void Wait(const TExchangeInfo& info, const QFuture<void>& done) override
    {
        waits << QStringLiteral("%1 (%2)").arg(info.what, info.attended ? QStringLiteral("attended")
                                                                        : QStringLiteral("unattended"));
        // waitForFinished() is not a const method, so it is called on a copy, which shares its
        // state with done. Wait must not return before the work is finished.
        QFuture<void>(done).waitForFinished();
    }
    QStringList waits;
};

TEST_F(VantrelTest, EveryWaitForTheHostGoesThroughTheWaiterAndNoneRunsOnTheCallersThread)
{
    // A socket made on the caller's thread would be used there: Qt warns when a socket of another thread is
    // touched, and the caller would be the one waiting.
    static QStringList warnings;
    // The list is static because a lambda without captures, as the message handler must be, can
    // reach nothing local. It therefore outlives the test and is emptied for a repeated run.
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
    {
        // Declared before the library and so destroyed after it, which keeps the waiter in place
        // for anything the library still waits for while it goes.
        RecordingWaiter waiter;
        Vantrel library(host.config());
        open(library);
        EXPECT_EQ(library
                      .VantrelXoqHostSendRcv(toCp1252(preliminary()), DemoVantrel, QStringLiteral("T01"),
                                             QStringLiteral("Sending PRLM record 10000001 to the state host"))
                      .result,
                  vtGoodPacket);
        library.VantrelXoqHostClose();
        // The mode of the open decides how the waits of that session are marked, including the
        // close.
        EXPECT_EQ(library.VantrelXoqHostOpen(smOriginateUnattended, QStringLiteral("CLERK1"), VersionVantrel),
                  vtSuccess);
        EXPECT_EQ(send(library, preliminary(QStringLiteral("10000002"))).result, vtGoodPacket);
        library.VantrelXoqHostClose();
        library.VantrelMessagePending();
        // One entry for each call, in the order of the calls. A record sent with its own text
        // shows that text, and one sent through send() shows the general one. The message query
        // comes after the unattended session has ended and counts as attended again.
        EXPECT_EQ(waiter.waits, (QStringList{
                                    QStringLiteral("Opening a session with the state host (attended)"),
                                    QStringLiteral("Sending PRLM record 10000001 to the state host (attended)"),
                                    QStringLiteral("Closing the session with the state host (attended)"),
                                    QStringLiteral("Opening a session with the state host (unattended)"),
                                    QStringLiteral("Sending a record to the state host (unattended)"),
                                    QStringLiteral("Closing the session with the state host (unattended)"),
                                    QStringLiteral("Asking the state host for messages (attended)"),
                                }));
        EXPECT_FALSE(ExchangeOpen());
    }
    // Restored only after the block, so warnings raised while the library and the waiter are
    // destroyed are caught as well.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A library that goes with its session open (the window going at exit) tells the host the session ends and
// lets its caller go at once, however late the host's answer would come; the host has the notice all the same.
TEST_F(VantrelTest, ALibraryGoingWithASessionOpenDoesNotHoldItsCallerForTheHostsAnswer)
{
    VantrelConfig config = host.config();
    // Longer than the 2500 the host delays its answer, so a library that did wait would wait for
    // the whole delay and miss the limit of 1000 by far.
    config.pollTimeoutMs = 3000;
    auto library = std::make_unique<Vantrel>(config);
    open(*library);
    host.fault(QStringLiteral("late"), 1, QStringLiteral("CLOSE"), 2500);
    QElapsedTimer clock;
    clock.start();
    library.reset();
    EXPECT_LT(clock.elapsed(), 1000);

    // The notice used up the host's late answer: a session closed now is answered at once.
    Vantrel next(config);
    open(next);
    clock.restart();
    next.VantrelXoqHostClose();
    // Had the notice not reached the host, the fault would still be armed and this close would
    // take about 2500 ms.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(next.sessionOpen());
}

TEST_F(VantrelTest, TheProcessWideLibraryMayBeLeftWithASessionOpenAtExit)
{
    // The library outlives the application object: its thread and socket must still go quietly after main().
    vantrel().configure(host.config());
    open(vantrel());
    EXPECT_EQ(send(vantrel(), preliminary()).result, vtGoodPacket);
    // The session is left open on purpose. The fixture's host ends with this test while the
    // library lives on until the process exits, so what is being tried out happens after the last
    // check.
    EXPECT_TRUE(vantrel().sessionOpen());
}
