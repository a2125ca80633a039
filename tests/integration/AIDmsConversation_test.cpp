// The ADP conversation against a scripted DMS on loopback: what the DMS receives on each connection and the
// day's status row, on the clean road and on every road where the DMS or the connection fails.
#include "integration/AIDmsConversation.h"

#include "AcctFixture.h"
#include "DmsPeer.h"
#include "hostsim/HostSimProcess.h"
#include "platform/ui/DialogService.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <gtest/gtest.h>

using accttest::AcctFixture;
using accttest::DmsPeer;
using accttest::PeerConnection;
using accttest::PeerReply;

namespace
{
const QString kDateAIDmsConversation = QStringLiteral("03/09/2026");
// The TransID has three parts divided by "*". The whole text goes into later requests and the
// row's TransactionID, while the third part, JE123, is the journal entry's number shown in
// messages and kept as Reference.
const QByteArray kHeaderOk = R"(<StartWIP RtnCode="0" ErrorCode="0" TransID="SRC*7*JE123"/>)";
const QByteArray kDetailOk =
    "<TransWIP><RtnCode>0</RtnCode><CreditAmt>-12345</CreditAmt><DebitAmt>12345</DebitAmt></TransWIP>";
// The totals are the same as in the clean reply and just the RtnCode differs. A 1 makes the
// conversation ask for the error list on the same connection.
const QByteArray kDetailErrors =
    "<TransWIP><RtnCode>1</RtnCode><CreditAmt>-12345</CreditAmt><DebitAmt>12345</DebitAmt></TransWIP>";
const QByteArray kErrorList =
    "<ErrWIP><ErrCnt>2</ErrCnt><ErrMsg>ACCOUNT 4000 CLOSED</ErrMsg><ErrMsg>BAD DATE</ErrMsg></ErrWIP>";
const QByteArray kRemoved = "<PostWIP><RtnCode>0</RtnCode></PostWIP>";

// A whole company set up for one conversation with a DMS on the given port. The order of the
// members matters: dms refers to socket, so socket is declared first, and run works on data, so it
// is declared last and destroyed first.
struct Conversation : AcctFixture {
    TDialogService& dialogs = TDialogService::Instance();
    QStringList shown; // boxes without a queued answer
    TVantrelDmsSocket socket;
    // The second argument is the R&R gateway, left empty because this conversation goes over the
    // socket.
    TDmsConversation dms{socket, {}};
    std::unique_ptr<TdmdAI> data;
    std::unique_ptr<TAIAcctgTrans> run;

    explicit Conversation(quint16 port, bool overnight, const QString& postingOption = QStringLiteral("S"))
    {
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
        dialogs.SetUnansweredHandler([this](const QString& what) { shown << what; });
        data = std::make_unique<TdmdAI>(env());
        data->OpenTables();
        // The constructor changes the first row of the interface's settings, so the conversation
        // finds the loopback peer by the same road as a real host. The small TimeOut keeps the
        // cases with an unanswered request short.
        const qint64 id = data->Rows(TdmdAI::AdpAcctgIntrfc).first().RowId;
        data->Update(TdmdAI::AdpAcctgIntrfc, id,
                     {{QStringLiteral("HostDmsIpAddress"), QStringLiteral("127.0.0.1")},
                      {QStringLiteral("PortNumber"), QString::number(port)},
                      {QStringLiteral("TimeOut"), 1},
                      {QStringLiteral("LoginName"), QStringLiteral("CLERK")}});
        TAIRunContext context;
        context.Data = data.get();
        context.Host = nullptr;
        // The context keeps a pointer to the host and lives on in run after the constructor has
        // ended, so the host has to be static and not a plain local.
        static struct AdpNoHost : IAcctHost {
            int SendAcctTable(const QString&, const QString&, const QString&, QString&) override { return 1; }
            int GetAcctTable(const QString&, const QString&, const QString&, QString&) override { return 1; }
            int GeneratePosting(const QString&, const QString&, const QString&, const QStringList&, QString&) override
            {
                return 1;
            }
        } noHost;
        context.Host = &noHost;
        context.ExchangePath = dir.path();
        context.Now = [this] { return QDateTime(today, QTime(9, 0)); };
        context.Log = [this](TLogType type, TMsgDlgType, const QString& line) {
            (type == ltError ? errors : daily) << line;
        };
        run = std::make_unique<TAIAcctgTrans>(context);
        run->bIsOvernight = overnight;
        run->CompleteDate = kDateAIDmsConversation;
        run->PostingOption = postingOption;
        // Option "V" is a validation. The flag is derived here so that option and flag cannot
        // disagree in a case.
        run->bValidationOnly = postingOption == QLatin1String("V");
        run->PostingOptionMsg = QStringLiteral("Saving");
        // The request documents must lie in the exchange directory before a test calls the
        // conversation directly, since no host writes them in that road. A test that needs other
        // detail lines overwrites the file after construction.
        writeDocuments();
    }
    ~Conversation()
    {
        // The handler captures this and the service outlives the fixture, so it is cleared before
        // the members go.
        dialogs.SetUnansweredHandler({});
        dialogs.Reset();
    }
    // sTransIDs stands where the DMS's own identifier belongs. It is not known until the header is
    // answered, so the header and the user check have no such placeholder, while the detail, error
    // and commit documents do.
    void writeDocuments()
    {
        const QByteArray head = "<?xml version=\"1.0\"?>\n";
        dir.write(QStringLiteral("AI_VALID_USER_Request.xml"), head + "<ValidUser><UserID>CLERK</UserID></ValidUser>");
        dir.write(QStringLiteral("AI_PST_START_Request.xml"), head + "<StartWIP Company=\"DEMO01\"/>");
        dir.write(QStringLiteral("AI_PST_DETAIL_Request.xml"), head + "<TransWIP TransID=\"sTransIDs\"><Line/></TransWIP>");
        dir.write(QStringLiteral("AI_PST_ERROR_Request.xml"), head + "<ErrWIP TransID=\"sTransIDs\"/>");
        dir.write(QStringLiteral("AI_PST_COMMIT_Request.xml"), head + "<PostWIP TransID=\"sTransIDs\" Action=\"Remove\"/>");
    }
    QString status(const QString& column)
    {
        return scalar(QStringLiteral("select %1 from AIPostStatus where VoucherDate = '03/09/2026'").arg(column));
    }
    // The count runs over the whole table and not just the day, so a second row written under
    // another date would be noticed as well.
    int rows() { return scalar(QStringLiteral("select count(*) from AIPostStatus")).toInt(); }
};

// A case's name as a test's name: its words joined by "_".
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& suiteCase)
{
    // Names of parameterized tests may hold just letters, digits and underscores, and must be
    // unique in their suite. "clean to the ledger" becomes "clean_to_the_ledger", so two case
    // names that differ in punctuation alone would collide.
    std::string name = suiteCase.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// A request that did not arrive counts as not holding the text, so a short list gives a failed
// check instead of an index out of range.
bool Holds(const QList<QByteArray>& requests, int at, const QByteArray& text)
{
    return at < requests.size() && requests.at(at).contains(text);
}

// One road through the posting. The outer list of script has an entry for each connection the peer
// accepts, and the inner list has a reply for each request on it. {{kHeaderOk, kDetailErrors,
// kErrorList}, {kRemoved}} is thus three exchanges and then a removal on a connection of its own.
struct PostCase {
    const char* name;
    QList<PeerConnection> script;
    bool overnight;
    // Without a value nothing is queued, so a question that does come up lands in shown, which
    // must stay empty overnight.
    std::optional<int> answer; // the clerk's answer to "Retain the transaction on the DMS ?"
    QString option;
    QString status;            // of the day's row
    QString messagePart;       // found in the row's ErrorMessage
    QString transactionId;     // of the day's row
    // The shape is checked as strictly as the texts: the number of connections, and of requests on
    // each, must be the same as here. An extra request fails the case even if the expected ones
    // all came.
    QList<QList<QByteArray>> mustReceive; // per connection: a text each request must hold
};

QList<PostCase> PostCases()
{
    const QByteArray started = "<StartWIP";
    // The expected text has the identifier from the header's reply where the document had
    // sTransIDs, so a match proves that the placeholder was replaced before sending.
    const QByteArray detail = "TransID=\"SRC*7*JE123\"><Line/>";
    const QByteArray errors = "<ErrWIP TransID=\"SRC*7*JE123\"";
    // The removal names the entry again, because it travels on a second connection that knows
    // nothing of the first.
    const QByteArray removal = "<PostWIP TransID=\"SRC*7*JE123\" Action=\"Remove\"";
    // A script with fewer connections than the road needs makes the missing one fail. "removal
    // without a connection" has the same first connection as the refused removal but no second,
    // and both must end as "Removal failed". A default PeerReply() is a request taken and left
    // unanswered. Where the header is refused with a TransID, the entry is removed and the row's
    // TransactionID stays empty.
    return {
        {"clean", {{kHeaderOk, kDetailOk}}, true, std::nullopt, QStringLiteral("S"), QStringLiteral("Posted to WIP"),
         QString(), QStringLiteral("SRC*7*JE123"), {{started, detail}}},
        {"clean to the ledger", {{kHeaderOk, kDetailOk}}, false, std::nullopt, QStringLiteral("P"),
         QStringLiteral("Posted to G/L"), QString(), QStringLiteral("SRC*7*JE123"), {{started, detail}}},
        {"clean validation", {{kHeaderOk, kDetailOk}}, false, std::nullopt, QStringLiteral("V"),
         QStringLiteral("Validation Successful"), QString(), QStringLiteral("SRC*7*JE123"), {{started, detail}}},
        {"errors kept overnight", {{kHeaderOk, kDetailErrors, kErrorList}}, true, std::nullopt, QStringLiteral("S"),
         QStringLiteral("Posted to WIP with Error(s)"), QStringLiteral("ACCOUNT 4000 CLOSED"),
         QStringLiteral("SRC*7*JE123"), {{started, detail, errors}}},
        {"errors kept by the clerk", {{kHeaderOk, kDetailErrors, kErrorList}}, false, mrYes, QStringLiteral("S"),
         QStringLiteral("Posted to WIP with Error(s)"), QStringLiteral("BAD DATE"), QStringLiteral("SRC*7*JE123"),
         {{started, detail, errors}}},
        {"errors removed by the clerk", {{kHeaderOk, kDetailErrors, kErrorList}, {kRemoved}}, false, mrNo,
         QStringLiteral("S"), QStringLiteral("Rejected with Error(s)"), QStringLiteral("ACCOUNT 4000 CLOSED"),
         QStringLiteral("SRC*7*JE123"), {{started, detail, errors}, {removal}}},
        {"removal refused by the DMS", {{kHeaderOk, kDetailErrors, kErrorList}, {"<PostWIP RtnCode=\"9\"/>"}}, false,
         mrNo, QStringLiteral("S"), QStringLiteral("Removal failed"), QStringLiteral("JE123"),
         QStringLiteral("SRC*7*JE123"), {{started, detail, errors}, {removal}}},
        {"removal without a connection", {{kHeaderOk, kDetailErrors, kErrorList}}, false, mrNo, QStringLiteral("S"),
         QStringLiteral("Removal failed"), QStringLiteral("JE123"), QStringLiteral("SRC*7*JE123"),
         {{started, detail, errors}}},
        {"header refused after opening an entry",
         {{R"(<StartWIP RtnCode="4" ErrorCode="0" TransID="SRC*7*JE123"/>)"}, {kRemoved}}, true, std::nullopt,
         QStringLiteral("S"), QStringLiteral("Invalid Group or IP Address"),
         QStringLiteral("Invalid Accounting Interface Group or IP Address"), QString(), {{started}, {removal}}},
        // A header that went and whose answer was lost or unreadable may have opened an entry nobody can name.
        {"header answered with no XML", {{"HTTP/1.0 500 oops"}}, true, std::nullopt, QStringLiteral("S"),
         HeaderUnansweredStatus(), QStringLiteral("answer to the journal entry header could not be read"), QString(),
         {{started}}},
        {"header never answered", {{PeerReply()}}, true, std::nullopt, QStringLiteral("S"), HeaderUnansweredStatus(),
         QStringLiteral("the DMS did not answer the journal entry header in time"), QString(), {{started}}},
        // A time-out says that the DMS did not answer, not that the detail did not reach it; the removal the DMS
        // confirmed leaves nothing of the day there.
        {"detail never answered", {{kHeaderOk, PeerReply()}, {kRemoved}}, true, std::nullopt, QStringLiteral("S"),
         RemovedFromDmsStatus(), QStringLiteral("JE123: the DMS did not answer the detail in time"),
         QStringLiteral("SRC*7*JE123"), {{started, detail}, {removal}}},
        {"detail and its removal never answered", {{kHeaderOk, PeerReply()}, {PeerReply()}}, true, std::nullopt,
         QStringLiteral("S"), QStringLiteral("Removal failed"),
         QStringLiteral("JE123: the DMS did not answer the detail in time"), QStringLiteral("SRC*7*JE123"),
         {{started, detail}, {removal}}},
        {"fatal text overnight", {{R"(<StartWIP RtnCode="0" ErrorCode="0" Sendline="GL CLOSED FOR MARCH"/>)"}}, true,
         std::nullopt, QStringLiteral("S"), QStringLiteral("Invalid Group or IP Address"),
         QStringLiteral("GL CLOSED FOR MARCH"), QString(), {{started}}},
    };
}
} // namespace

// The class holds no state of its own. Each test builds its Conversation itself, because the
// constructor needs the port of a peer that is made from the case.
class AdpPosting : public ::testing::TestWithParam<PostCase>
{
};

TEST_P(AdpPosting, WhatTheDmsReceivesAndTheDaysRow)
{
    const PostCase& c = GetParam();
    // The peer comes first: its port goes into the settings that the conversation reads.
    DmsPeer peer(c.script);
    Conversation f(peer.port(), c.overnight, c.option);
    // The answer is tied to the text of the question, so it cannot be used up by another box.
    if (c.answer)
        f.dialogs.QueueAnswer(*c.answer, QStringLiteral("Retain the transaction on the DMS ?"));
    f.dms.ADPPostJournalEntry(*f.run, kDateAIDmsConversation, c.overnight);
    const QList<QList<QByteArray>> got = peer.received();
    // This is an assertion that stops the test, because the loops below index mustReceive by the
    // positions of got.
    ASSERT_EQ(got.size(), c.mustReceive.size()) << c.name;
    for (int n = 0; n < got.size(); ++n) {
        ASSERT_EQ(got.at(n).size(), c.mustReceive.at(n).size()) << c.name << " connection " << n;
        for (int r = 0; r < got.at(n).size(); ++r)
            EXPECT_TRUE(Holds(got.at(n), r, c.mustReceive.at(n).at(r)))
                << c.name << ": " << got.at(n).at(r).toStdString();
    }
    // A queued answer left over would mean that the clerk was not asked about keeping the
    // transaction.
    EXPECT_EQ(f.dialogs.PendingAnswers(), 0) << c.name;
    // The conversation writes the day's row several times on some roads, and all of these writes
    // must meet in one row.
    EXPECT_EQ(f.rows(), 1) << c.name;
    EXPECT_EQ(f.status(QStringLiteral("Status")), c.status) << c.name;
    EXPECT_TRUE(f.status(QStringLiteral("ErrorMessage")).contains(c.messagePart))
        << c.name << ": " << f.status(QStringLiteral("ErrorMessage")).toStdString();
    EXPECT_EQ(f.status(QStringLiteral("TransactionID")), c.transactionId) << c.name;
    // The entry is known from the day's log the moment the DMS names it, whatever becomes of the day's row.
    if (!c.transactionId.isEmpty() && c.option != QLatin1String("V")) {
        // A validation is left out of this check, as is a case whose row names no entry.
        EXPECT_TRUE(
            f.daily.join(QLatin1Char('\n')).contains(QStringLiteral("opened Journal Entry JE123 (SRC*7*JE123)")))
            << c.name << ": " << f.daily.join(QLatin1Char('\n')).toStdString();
    }
    if (c.overnight) {
        EXPECT_TRUE(f.shown.isEmpty()) << c.name << ": " << f.shown.join(QLatin1Char('|')).toStdString();
    }
    // The detail request keeps its placeholder for another run when it did not reach the DMS.
    if (c.status == QLatin1String("Detail unanswered")) {
        EXPECT_TRUE(f.dir.read(QStringLiteral("AI_PST_DETAIL_Request.xml")).contains("sTransIDs"));
    }
}

// With the prefix and the name function a single case can be picked by its name, such as
// Roads/AdpPosting.WhatTheDmsReceivesAndTheDaysRow/clean.
INSTANTIATE_TEST_SUITE_P(Roads, AdpPosting, ::testing::ValuesIn(PostCases()), CaseName<PostCase>);

// Money: a posting the DMS holds is never overwritten by a later failure, and a failure is never a posting.
TEST(AdpPostingRecord, AFailedConnectionRecordsAFailureButKeepsACompletedDay)
{
    Conversation f(1, true); // nothing listens on port 1
    f.dms.ADPPostJournalEntry(*f.run, kDateAIDmsConversation, true);
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Processing Error Encountered"));
    EXPECT_TRUE(f.status(QStringLiteral("ErrorMessage")).startsWith(QStringLiteral("Could not connect to Host DMS IP Address 127.0.0.1")));
    ASSERT_FALSE(f.errors.isEmpty());

    // The day is turned into a completed one by hand. The first call left a single row, so the
    // update needs no condition.
    f.exec(QStringLiteral("update AIPostStatus set Status = 'Posted to WIP'"));
    // The same failure as before meets a row that says the day is posted. The first call could
    // write its failure, while this one must leave the status as it is.
    f.dms.ADPPostJournalEntry(*f.run, kDateAIDmsConversation, true);
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Posted to WIP"));
}

// Three separate scopes, each with its own company: a user the DMS accepts twice, a user it
// rejects while a clerk is present, and a DMS that cannot be reached in the overnight run.
TEST(AdpUserValidation, AcceptedRejectedAndUnreachable)
{
    {
        // Each check of the user opens a connection of its own, so two connections are scripted
        // for the two calls.
        DmsPeer peer({{"<ValidUser><ErrorText/><UserName>DIVIDO</UserName></ValidUser>"},
                      {"<ValidUser><ErrorText/><UserName>DIVIDO</UserName></ValidUser>"}});
        Conversation f(peer.port(), true);
        // The table's stamp tells whether something was written. It is taken before the first
        // check, after it and after the second, to tell a real change from a needless one.
        const auto before = f.data->Stamp(TdmdAI::AdpAcctgIntrfc);
        ASSERT_TRUE(f.dms.ValidateUserID(*f.run));
        // The name in the DMS's reply replaces the CLERK of the settings, with "*XOQ" added:
        // DIVIDO is stored as DIVIDO*XOQ.
        EXPECT_EQ(f.data->Rows(TdmdAI::AdpAcctgIntrfc).first().Text(QStringLiteral("LoginName")),
                  QStringLiteral("DIVIDO*XOQ"));
        const auto stamped = f.data->Stamp(TdmdAI::AdpAcctgIntrfc);
        EXPECT_NE(stamped->first, before->first);
        ASSERT_TRUE(f.dms.ValidateUserID(*f.run));
        // The second reply gives the same name, so there is nothing to store. An unneeded write
        // would change the stamp and look like an edit of the settings.
        EXPECT_EQ(f.data->Stamp(TdmdAI::AdpAcctgIntrfc)->first, stamped->first) << "a second run changes nothing";
        const auto got = peer.received();
        ASSERT_EQ(got.size(), 2);
        // The request is the document as it lay in the exchange directory, still with CLERK, and
        // not built from the login name.
        EXPECT_TRUE(Holds(got.at(0), 0, "<UserID>CLERK</UserID>"));
    }
    {
        DmsPeer peer({{"<ValidUser><ErrorText>USER LOCKED</ErrorText></ValidUser>"}});
        Conversation f(peer.port(), false);
        EXPECT_FALSE(f.dms.ValidateUserID(*f.run));
        EXPECT_EQ(f.status(QStringLiteral("ErrorMessage")), QStringLiteral("USER LOCKED"));
        // The rejection leaves its text in ErrorMessage but puts no value in Status, unlike the
        // failed connection below, which sets both.
        EXPECT_EQ(f.status(QStringLiteral("Status")), QString());
        EXPECT_TRUE(f.shown.join(QLatin1Char('|')).contains(QStringLiteral("USER LOCKED")));
    }
    {
        Conversation f(1, true);
        EXPECT_FALSE(f.dms.ValidateUserID(*f.run));
        EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("XOQ Connection Failure"));
        EXPECT_EQ(f.status(QStringLiteral("ErrorMessage")), QStringLiteral("Invalid Accounting Interface Group or IP Address"));
    }
}

// The same conversation against the simulated ADP accounting peer of hostsim, a separate process.
TEST(AdpPostingHostSim, ThePeerOpensPostsAndRemoves)
{
    // The road is run twice, once with a peer that works and once with one that refuses the header
    // after it has opened an entry.
    for (const bool refuse : {false, true}) {
        kyxtest::ScratchDir scratch;
        // The peer chooses its own port and writes it to a file, which the test waits for. Its log
        // has one line for each request it took: the document's name, a space and the identifier,
        // which is empty before an entry exists.
        QStringList args = {QStringLiteral("--adp-port-file"), scratch.file(QStringLiteral("adp.port")),
                            QStringLiteral("--adp-log"), scratch.file(QStringLiteral("adp.log"))};
        if (refuse)
            args << QStringLiteral("--adp-fault") << QStringLiteral("refuseheader");
        kyxtest::HostSimProcess sim(args);
        const quint16 port = static_cast<quint16>(
            kyxtest::HostSimProcess::waitForPortFile(scratch.file(QStringLiteral("adp.port"))).toUInt());
        Conversation f(port, true);
        // This replaces the detail the constructor wrote, so it has to come after f is made. The
        // two lines add up to 12345 + 500 = 12845 cents, which the row must show as 128.45.
        f.dir.write(QStringLiteral("AI_PST_DETAIL_Request.xml"),
                    "<?xml version=\"1.0\"?>\n<TransWIP TransID=\"sTransIDs\"><Line Control=\"1\" Amount=\"12345\"/>"
                    "<Line Control=\"2\" Amount=\"500\"/></TransWIP>");
        ASSERT_TRUE(f.dms.ValidateUserID(*f.run));
        f.dms.ADPPostJournalEntry(*f.run, kDateAIDmsConversation, true);
        const QStringList peer =
            QString::fromUtf8(scratch.read(QStringLiteral("adp.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!refuse) {
            // The whole log is compared, so the order of the requests is fixed too, and no removal
            // may follow a clean posting.
            EXPECT_EQ(peer, (QStringList{QStringLiteral("ValidUser "), QStringLiteral("StartWIP "),
                                         QStringLiteral("TransWIP SIM*1*JE1001")}));
            EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Posted to WIP"));
            EXPECT_EQ(f.status(QStringLiteral("DebitAmount")), QStringLiteral("128.45"));
            EXPECT_EQ(f.status(QStringLiteral("CreditAmount")), QStringLiteral("-128.45"));
        } else {
            // No TransWIP appears here: after the refusal the conversation goes straight to
            // removing JE1001, so nothing is left open at the peer.
            EXPECT_EQ(peer, (QStringList{QStringLiteral("ValidUser "), QStringLiteral("StartWIP "),
                                         QStringLiteral("PostWIP SIM*1*JE1001")}));
            EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Invalid Group or IP Address"));
        }
    }
}

// A detail the simulated peer finds fault with: its error list is the day's message in the DMS's own words.
TEST(AdpPostingHostSim, ThePeersErrorsAreTheDaysMessage)
{
    kyxtest::ScratchDir scratch;
    kyxtest::HostSimProcess sim({QStringLiteral("--adp-port-file"), scratch.file(QStringLiteral("adp.port"))});
    const quint16 port = static_cast<quint16>(
        kyxtest::HostSimProcess::waitForPortFile(scratch.file(QStringLiteral("adp.port"))).toUInt());
    Conversation f(port, true);
    f.dir.write(QStringLiteral("AI_PST_DETAIL_Request.xml"),
                "<?xml version=\"1.0\"?>\n<TransWIP TransID=\"sTransIDs\"><Line Control=\"1\" Amount=\"12345\"/>"
                "<Line Control=\"2\" Amount=\"0\"/><Line Control=\"3\" Amount=\"0\"/></TransWIP>");
    ASSERT_TRUE(f.dms.ValidateUserID(*f.run));
    f.dms.ADPPostJournalEntry(*f.run, kDateAIDmsConversation, true);
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Posted to WIP with Error(s)"));
    EXPECT_EQ(f.status(QStringLiteral("ErrorCount")), QStringLiteral("2"));
    // The messages are joined by two carriage returns in the order in which the peer gave them.
    EXPECT_EQ(f.status(QStringLiteral("ErrorMessage")),
              QStringLiteral("LINE 2 HAS NO AMOUNT\r\rLINE 3 HAS NO AMOUNT"));
    // The reference is the third part of the identifier, JE1001 out of SIM*1*JE1001.
    EXPECT_EQ(f.status(QStringLiteral("Reference")), QStringLiteral("JE1001"));
    EXPECT_TRUE(f.shown.isEmpty()) << f.shown.join(QLatin1Char('|')).toStdString();
}

namespace
{
// The host's part of a posting run: the templates taken, the day's documents written as the fixture writes them.
struct DocumentHost : IAcctHost {
    // The text is read when GeneratePosting is called, so a test can still put in other lines
    // after the fixture is built and before the run starts.
    QByteArray detail = "<TransWIP TransID=\"sTransIDs\"><Line/></TransWIP>";
    int SendAcctTable(const QString&, const QString&, const QString&, QString&) override { return 0; }
    int GetAcctTable(const QString&, const QString&, const QString&, QString&) override { return 1; }
    int GeneratePosting(const QString&, const QString&, const QString&, const QStringList& paths, QString&) override
    {
        const QByteArray head = "<?xml version=\"1.0\"?>\n";
        // The documents are matched to the paths by position alone: user check, header, detail, a
        // fourth with nothing but the XML declaration, removal, error list. A change in the order
        // of the run's paths has to be repeated here.
        const QList<QByteArray> documents = {
            "<ValidUser><UserID>CLERK</UserID></ValidUser>", "<StartWIP Company=\"DEMO01\"/>", detail, "",
            "<PostWIP TransID=\"sTransIDs\" Action=\"Remove\"/>",  "<ErrWIP TransID=\"sTransIDs\"/>"};
        // The loop stops at the shorter of the two lists, so a run that gives fewer paths simply
        // gets fewer documents.
        for (int i = 0; i < paths.size() && i < documents.size(); ++i) {
            QFile file(paths.at(i));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(head + documents.at(i));
        }
        return 0;
    }
};

const QByteArray kUserOk = "<ValidUser><ErrorText/><UserName>CLERK</UserName></ValidUser>";

// A posting run of the day over the fixture's company, whose day's row is given first (a null status: none).
struct RunOfADay : Conversation {
    // The context of every run points to this host, so it is a member and is declared before
    // posting, which is destroyed first.
    DocumentHost documents;
    // Kept because nextRun() needs it again for each later run, long after the constructor's
    // argument is gone.
    bool unattended;
    std::unique_ptr<TAIAcctgTrans> posting;

    RunOfADay(quint16 port, bool overnight, const QString& status, const QString& transId)
        : Conversation(port, overnight), unattended(overnight)
    {
        data->Open(TdmdAI::AIPostStatus);
        // Null and empty differ here: a null status leaves the day without a row, while an empty
        // transId with a status gives a row that names no entry. Reference is cut from the
        // identifier as the posting does it, so SRC*7*JE123 gives JE123.
        if (!status.isNull())
            exec(QStringLiteral("insert into AIPostStatus (VoucherSeqDate, VoucherDate, Status, TransactionID, "
                                "Reference) values ('20260309', '03/09/2026', ?, ?, ?)"),
                 {status, transId, TAIAcctgTrans::ExtractStr(transId, 3, QLatin1Char('*'))});
        posting = nextRun();
        // These tests start from DoAICommTransactions() and not from the conversation, so the
        // settings and the template that a complete run works from are filled in here.
        data->Update(TdmdAI::AdpAcctgIntrfc, data->Rows(TdmdAI::AdpAcctgIntrfc).first().RowId,
                     {{QStringLiteral("Enabled"), true},
                      {QStringLiteral("UserID"), QStringLiteral("CLERK")},
                      {QStringLiteral("LoginPassword"), QStringLiteral("pa55word")},
                      {QStringLiteral("GroupName"), QStringLiteral("GL")}});
        GiveTemplate(*data);
    }
    // Another run of the same day, as the next daily pass makes it.
    std::unique_ptr<TAIAcctgTrans> nextRun()
    {
        // The copy keeps the tables, clock, logs and exchange directory of the fixture's first
        // run, so successive runs see the same day's row. The host that writes documents and the
        // fixture's own conversation are put in its place.
        TAIRunContext context = run->Context();
        context.Host = &documents;
        context.Dms = &dms;
        auto next = std::make_unique<TAIAcctgTrans>(context);
        next->AcctInterfaceProcessType = aiPost;
        next->bIsOvernight = unattended;
        next->CompleteDate = kDateAIDmsConversation;
        return next;
    }
};

// One answer to the question about an entry already open, and what the run makes of it. debit is
// the row's amount as text, empty where the day stays marked and no totals are recorded.
struct ResumeCase {
    const char* name;
    QList<PeerConnection> script; // after the user check's connection
    QString status, messagePart, transactionId, debit;
    // More than one text means that the run goes on to send the detail after asking, on the same
    // connection.
    QList<QByteArray> mustReceive; // on the posting's connection
};

QList<ResumeCase> ResumeCases()
{
    // The question is the error list's document with the entry's identifier filled in. It takes
    // the place of a header, so it must be the first request on the posting's connection.
    const QByteArray asked = "<ErrWIP TransID=\"SRC*7*JE123\"";
    const QByteArray detail = "<TransWIP TransID=\"SRC*7*JE123\"><Line/>";
    const QString open = QStringLiteral("SRC*7*JE123");
    const QString interrupted = PostingInterruptedStatus();
    // RtnCode 0 with Detail Y means the day is there, and its totals are taken from this answer:
    // DebitAmt 5 becomes 0.05. Detail N means an empty entry, so the detail is sent and its reply
    // supplies 123.45. A RtnCode of 9, none at all, or no answer settles nothing, and the mark
    // stays for a later run.
    return {
        {"the entry holds the day",
         {{"<ErrWIP><RtnCode>0</RtnCode><Detail>Y</Detail><ErrCnt>0</ErrCnt><CreditAmt>-12345</CreditAmt>"
           "<DebitAmt>12345</DebitAmt></ErrWIP>"}},
         QStringLiteral("Posted to WIP"),
         QString(),
         open,
         QStringLiteral("123.45"),
         {asked}},
        {"the entry holds the day with errors",
         {{"<ErrWIP><RtnCode>0</RtnCode><Detail>Y</Detail><ErrCnt>1</ErrCnt><CreditAmt>-5</CreditAmt>"
           "<DebitAmt>5</DebitAmt><ErrMsg>ACCOUNT 4000 CLOSED</ErrMsg></ErrWIP>"}},
         QStringLiteral("Posted to WIP with Error(s)"),
         QStringLiteral("ACCOUNT 4000 CLOSED"),
         open,
         QStringLiteral("0.05"),
         {asked}},
        {"the entry holds nothing",
         {{"<ErrWIP><RtnCode>0</RtnCode><Detail>N</Detail><ErrCnt>0</ErrCnt></ErrWIP>", kDetailOk}},
         QStringLiteral("Posted to WIP"),
         QString(),
         open,
         QStringLiteral("123.45"),
         {asked, detail}},
        {"the DMS does not hold the entry",
         {{"<ErrWIP><RtnCode>9</RtnCode><ErrCnt>0</ErrCnt></ErrWIP>"}},
         interrupted,
         QStringLiteral("JE123"),
         open,
         QString(),
         {asked}},
        {"the DMS says nothing clear",
         {{"<ErrWIP><ErrCnt>0</ErrCnt></ErrWIP>"}},
         interrupted,
         QStringLiteral("JE123"),
         open,
         QString(),
         {asked}},
        {"the DMS does not answer", {{PeerReply()}}, interrupted, QStringLiteral("JE123"), open, QString(), {asked}},
    };
}
} // namespace

class AdpPostingCutShort : public ::testing::TestWithParam<ResumeCase>
{
};

// The next run of a day whose posting was cut short after the DMS opened its entry sends no header: it asks the
// DMS about that entry and records it as posted, completes it, or leaves the day marked and tells why.
TEST_P(AdpPostingCutShort, TheNextRunAsksTheDmsAboutTheEntry)
{
    const ResumeCase& c = GetParam();
    // A full run checks the user before it posts, so that connection is put in front of the case's
    // own. This is why the posting's requests are found at got.at(1).
    QList<PeerConnection> script{{kUserOk}};
    script += c.script;
    DmsPeer peer(script);
    RunOfADay f(peer.port(), true, PostingInterruptedStatus(), QStringLiteral("SRC*7*JE123"));
    f.posting->DoAICommTransactions();
    const QList<QList<QByteArray>> got = peer.received();
    // Exactly two connections: one for the user and one for the entry. A third would mean a
    // removal or a second attempt.
    ASSERT_EQ(got.size(), 2) << c.name;
    ASSERT_EQ(got.at(1).size(), c.mustReceive.size()) << c.name;
    for (int r = 0; r < got.at(1).size(); ++r)
        EXPECT_TRUE(Holds(got.at(1), r, c.mustReceive.at(r))) << c.name << ": " << got.at(1).at(r).toStdString();
    EXPECT_EQ(f.rows(), 1) << c.name;
    EXPECT_EQ(f.status(QStringLiteral("Status")), c.status) << c.name;
    EXPECT_EQ(f.status(QStringLiteral("TransactionID")), c.transactionId) << c.name;
    EXPECT_EQ(f.status(QStringLiteral("DebitAmount")), c.debit) << c.name;
    // Where the day stays marked, the reason is sought in the error log, and otherwise in the
    // row's message.
    const QString said = c.status == PostingInterruptedStatus() ? f.errors.join(QLatin1Char('\n'))
                                                                : f.status(QStringLiteral("ErrorMessage"));
    EXPECT_TRUE(said.contains(c.messagePart)) << c.name << ": " << said.toStdString();
    // The run's own report must agree with the row: it counts as posted with or without errors,
    // and not while the mark stands.
    EXPECT_EQ(f.posting->Posted(), c.status.startsWith(QLatin1String("Posted"))) << c.name;
    EXPECT_TRUE(f.shown.isEmpty()) << c.name << ": " << f.shown.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, AdpPostingCutShort, ::testing::ValuesIn(ResumeCases()), CaseName<ResumeCase>);

// A posting cut short before the DMS named its entry cannot be asked about: the daily pass leaves the day to the
// clerk, who is told to look on the DMS first and whose No (Enter) posts nothing; a Yes posts the day anew.
TEST(AdpPostingCutShortUnnamed, TheDayWaitsForTheClerk)
{
    {
        // The peer is ready to accept the user, yet the list of connections must stay empty. The
        // pass has to stop before the user check and not just before the header.
        DmsPeer peer({{kUserOk}});
        RunOfADay f(peer.port(), true, PostingInterruptedStatus(), QString());
        f.posting->DoAICommTransactions();
        EXPECT_TRUE(peer.received().isEmpty()) << "the pass reached the DMS";
        EXPECT_EQ(f.status(QStringLiteral("Status")), PostingInterruptedStatus());
        EXPECT_TRUE(f.errors.join(QLatin1Char('\n')).contains(QStringLiteral("before the DMS named its journal entry")))
            << f.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(f.posting->Posted());
    }
    for (const int answer : {mrNo, mrYes}) {
        // The script holds everything a full posting needs for both answers. After No none of it
        // may be used, so 0 connections are expected, and after Yes 2: the user check, then header
        // and detail.
        DmsPeer peer({{kUserOk}, {kHeaderOk, kDetailOk}});
        RunOfADay f(peer.port(), false, PostingInterruptedStatus(), QString());
        // The attended run must put this question. The check of the pending answers below would
        // fail if it went on, or gave up, without asking.
        f.dialogs.QueueAnswer(answer, QStringLiteral("Look on the DMS first."));
        f.posting->DoAICommTransactions();
        EXPECT_EQ(f.dialogs.PendingAnswers(), 0);
        EXPECT_EQ(peer.received().size(), answer == mrYes ? 2 : 0) << answer;
        EXPECT_EQ(f.status(QStringLiteral("Status")),
                  answer == mrYes ? QStringLiteral("Posted to WIP") : PostingInterruptedStatus());
    }
}

// Whatever left the day's entry unsettled (a detail unanswered or unsent, a removal that failed), the next run takes
// the day up as a posting cut short: no header, the DMS asked about the entry its row names; the day is recorded as
// posted when the entry holds it, and keeps its row when the DMS does not hold it. A row that names no entry keeps
// the daily pass from the DMS altogether.
TEST(AdpPostingUnsettled, TheNextRunAsksTheDmsAboutTheNamedEntryFirst)
{
    // The two answers are the ends of the range: the entry exists and holds the day's detail, or
    // the DMS does not know it.
    const QByteArray whole = "<ErrWIP><RtnCode>0</RtnCode><Detail>Y</Detail><ErrCnt>0</ErrCnt><CreditAmt>-12345"
                             "</CreditAmt><DebitAmt>12345</DebitAmt></ErrWIP>";
    const QByteArray unknown = "<ErrWIP><RtnCode>9</RtnCode><ErrCnt>0</ErrCnt></ErrWIP>";
    struct Case {
        const char* status;
        QByteArray answer;
        const char* after;
    };
    // The status before the run does not change what is asked. The answer alone decides: the whole
    // entry turns the row into "Posted to WIP", and an unknown one leaves the former status as it
    // was.
    const Case cases[] = {
        {"Removal failed", whole, "Posted to WIP"},
        {"Removal failed", unknown, "Removal failed"},
        {"Detail unanswered", whole, "Posted to WIP"},
        {"Detail not sent", unknown, "Detail not sent"},
    };
    for (const Case& k : cases) {
        DmsPeer peer({{kUserOk}, {k.answer}});
        RunOfADay f(peer.port(), true, QLatin1String(k.status), QStringLiteral("SRC*7*JE123"));
        f.posting->DoAICommTransactions();
        const QList<QList<QByteArray>> got = peer.received();
        ASSERT_EQ(got.size(), 2) << k.status;
        // One request and no more: the unknown entry must not lead to a header or a detail in the
        // same run.
        ASSERT_EQ(got.at(1).size(), 1) << k.status;
        EXPECT_TRUE(Holds(got.at(1), 0, "<ErrWIP TransID=\"SRC*7*JE123\""))
            << k.status << ": " << got.at(1).at(0).toStdString();
        EXPECT_EQ(f.status(QStringLiteral("Status")), QLatin1String(k.after)) << k.status;
        // The identifier must survive both outcomes, since a later run can ask about the entry
        // only while the row still names it.
        EXPECT_EQ(f.status(QStringLiteral("TransactionID")), QStringLiteral("SRC*7*JE123")) << k.status;
        EXPECT_EQ(f.posting->Posted(), QLatin1String(k.after).startsWith(QLatin1String("Posted"))) << k.status;
    }
    // The same status as the first cases but without an identifier. There is nothing to ask about,
    // so even the user check is left out.
    DmsPeer peer({{kUserOk}});
    RunOfADay f(peer.port(), true, QStringLiteral("Removal failed"), QString());
    f.posting->DoAICommTransactions();
    EXPECT_TRUE(peer.received().isEmpty()) << "the pass reached the DMS";
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Removal failed"));
    EXPECT_TRUE(f.errors.join(QLatin1Char('\n')).contains(QStringLiteral("could not be removed from the DMS")))
        << f.errors.join(QLatin1Char('\n')).toStdString();
}

// The simulated DMS takes the day's detail but answers it after the time-out and never gets the removal, or opens
// the day's entry and loses the header's answer: the pass run again for the day sends no second header, and the
// DMS holds one entry for the day.
TEST(AdpPostingHostSim, ADayTheDmsMayHoldIsNotPostedAgain)
{
    // first and second are the row's status after each of two passes, and books is the peer's own
    // record at the end, which shows what it really holds whatever the row says.
    struct Case {
        const char* faults;
        QString first, second; // the day's status after each pass
        const char* books;
    };
    // In the first case the pass gives up waiting and its removal is lost, yet the peer has booked
    // the line, so the second pass finds the 2500 cents and records them. In the second the entry
    // is open but empty, and since its name was lost with the answer, both passes end with the
    // same status.
    const Case cases[] = {
        {"latedetail,dropremoval", QStringLiteral("Removal failed"), QStringLiteral("Posted to WIP"),
         "SIM*1*JE1001 DEMO01  details=1 lines=1 debit=2500"},
        {"loseheader", HeaderUnansweredStatus(), HeaderUnansweredStatus(),
         "SIM*1*JE1001 DEMO01  details=0 lines=0 debit=0"},
    };
    for (const Case& k : cases) {
        kyxtest::ScratchDir scratch;
        kyxtest::HostSimProcess sim({QStringLiteral("--adp-port-file"), scratch.file(QStringLiteral("adp.port")),
                                     QStringLiteral("--adp-log"), scratch.file(QStringLiteral("adp.log")),
                                     QStringLiteral("--adp-books"), scratch.file(QStringLiteral("books")),
                                     QStringLiteral("--adp-fault"), QLatin1String(k.faults)});
        const quint16 port = static_cast<quint16>(
            kyxtest::HostSimProcess::waitForPortFile(scratch.file(QStringLiteral("adp.port"))).toUInt());
        // The null status leaves the day without a row, so the first pass is an ordinary first
        // posting.
        RunOfADay f(port, true, QString(), QString());
        f.documents.detail = "<TransWIP TransID=\"sTransIDs\"><Line Control=\"1\" Amount=\"2500\"/></TransWIP>";
        f.posting->DoAICommTransactions();
        EXPECT_EQ(f.status(QStringLiteral("Status")), k.first) << k.faults;
        // A new run object over the same tables, so what it knows of the first pass comes from the
        // stored row.
        f.nextRun()->DoAICommTransactions();
        EXPECT_EQ(f.status(QStringLiteral("Status")), k.second) << k.faults;
        const QStringList peer =
            QString::fromUtf8(scratch.read(QStringLiteral("adp.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The log covers both passes. One StartWIP in all proves that the second pass did not open
        // another entry.
        EXPECT_EQ(peer.filter(QStringLiteral("StartWIP")).size(), 1)
            << k.faults << ": " << peer.join(u'|').toStdString();
        // The whole file must equal a single line, so a second entry would fail here even if the
        // log had missed it.
        EXPECT_EQ(QString::fromUtf8(scratch.read(QStringLiteral("books"))).trimmed(), QLatin1String(k.books))
            << k.faults;
    }
}

// The simulated DMS answers the day's detail late and removes the entry as asked, or a row of the day records such a
// removal in its message only: the next pass posts the day (to the DMS answering in time again), and the dealer's
// books hold the day once, in the new entry.
TEST(AdpPostingHostSim, ADayWhoseEntryTheDmsRemovedIsPostedByTheNextPass)
{
    // With nullptr the first pass makes the row itself against a late peer. The other two give a
    // row whose status alone would make the next run ask about the entry, and it is the message's
    // words about the removal that allow a new posting.
    const struct {
        const char* stored; // the day's row before the first pass; nullptr: none, the first pass meets a late DMS
        QString first;      // the day's status after the first pass
    } cases[] = {
        {nullptr, RemovedFromDmsStatus()},
        {"Detail unanswered", QStringLiteral("Detail unanswered")},
        {"Detail not sent", QStringLiteral("Detail not sent")},
    };
    for (const auto& k : cases) {
        const std::string trace = k.stored != nullptr ? k.stored : "latedetail";
        kyxtest::ScratchDir scratch;
        const auto dms = [&scratch](const QString& faults) {
            QStringList options{QStringLiteral("--adp-port-file"), scratch.file(QStringLiteral("adp.port")),
                                QStringLiteral("--adp-log"), scratch.file(QStringLiteral("adp.log")),
                                QStringLiteral("--adp-books"), scratch.file(QStringLiteral("books"))};
            // The second process uses the same file name. Without this the wait could find the old
            // file and return the port of a process that has ended.
            QFile::remove(scratch.file(QStringLiteral("adp.port")));
            if (!faults.isEmpty())
                options << QStringLiteral("--adp-fault") << faults;
            return std::make_unique<kyxtest::HostSimProcess>(options);
        };
        const auto portOf = [&scratch] {
            return static_cast<quint16>(
                kyxtest::HostSimProcess::waitForPortFile(scratch.file(QStringLiteral("adp.port"))).toUInt());
        };
        auto sim = dms(k.stored != nullptr ? QString() : QStringLiteral("latedetail"));
        // A stored row names SIM*900*JE1900, an entry from before this peer was started, so the
        // entry in the books at the end can be told from it.
        RunOfADay f(portOf(), true, k.stored != nullptr ? QLatin1String(k.stored) : QString(),
                    k.stored != nullptr ? QStringLiteral("SIM*900*JE1900") : QString());
        f.documents.detail = "<TransWIP TransID=\"sTransIDs\"><Line Control=\"1\" Amount=\"2500\"/></TransWIP>";
        if (k.stored != nullptr) {
            // The text ends with the words that record the removal. The same statuses without them
            // make the next run ask the DMS first, as the test of unsettled entries shows.
            f.exec(QStringLiteral("update AIPostStatus set ErrorMessage = ?"),
                   {QStringLiteral("Journal Entry JE1900: the DMS did not answer the detail in time (timed out); it "
                                   "may hold the detail all the same; the entry was removed from the DMS")});
        } else {
            f.posting->DoAICommTransactions();
            EXPECT_TRUE(f.status(QStringLiteral("ErrorMessage")).contains(QStringLiteral("the entry was removed")))
                << trace;
        }
        EXPECT_EQ(f.status(QStringLiteral("Status")), k.first) << trace;
        // The old process is ended before the new one is started. An assignment alone would start
        // the second while the first still ran, as the right-hand side is evaluated first.
        sim.reset();
        sim = dms(QString());
        // The new process may listen on another port, so the settings are brought up to date
        // before the next run reads them.
        f.data->Update(TdmdAI::AdpAcctgIntrfc, f.data->Rows(TdmdAI::AdpAcctgIntrfc).first().RowId,
                       {{QStringLiteral("PortNumber"), QString::number(portOf())}});
        f.nextRun()->DoAICommTransactions();
        EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Posted to WIP")) << trace;
        const QStringList books =
            QString::fromUtf8(scratch.read(QStringLiteral("books"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line means one entry. The test stops here otherwise, because first() below needs a
        // line to read.
        ASSERT_EQ(books.size(), 1) << trace << ": " << books.join(u'|').toStdString();
        EXPECT_TRUE(books.first().contains(QStringLiteral(" details=1 lines=1 debit=2500")))
            << trace << ": " << books.first().toStdString();
        // The first word of the line is the entry's identifier. It must equal the row's
        // TransactionID, so the row points to the new entry and no longer to the removed one.
        EXPECT_EQ(books.first().section(u' ', 0, 0), f.status(QStringLiteral("TransactionID"))) << trace;
    }
}
