// The R&R posting through a stand-in gateway that answers with written reply texts: what the gateway is
// handed, and the day's row and error log for each kind of answer, the same attended and overnight.
#include "integration/AIDmsConversation.h"

#include "AcctFixture.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>
#include <stdexcept>

using accttest::AcctFixture;

namespace
{
const QString kDate = QStringLiteral("03/09/2026");
// The Echo line carries the voucher's keys and totals in cents, so the run can read them before
// the line is taken out. CreditAmt=-12345 and DebitAmt=12345 must come back in the status row as
// -123.45 and 123.45. sTimeStampDates and sTimeStampTimes are placeholders that the posting
// replaces with the run's clock.
const QByteArray kRequest = "<?xml version=\"1.0\"?>\n"
                            "<JournalVoucher Sent=\"sTimeStampDates sTimeStampTimes\">\n"
                            "<Echo>StoreNo=S01 DMSRecKey=JV77 CreditAmt=-12345 DebitAmt=12345</Echo>\n"
                            "<Line Control=\"1\" Amount=\"12345\"/>\n"
                            "</JournalVoucher>\n";

struct NoHost : IAcctHost {
    int SendAcctTable(const QString&, const QString&, const QString&, QString&) override { return 1; }
    int GetAcctTable(const QString&, const QString&, const QString&, QString&) override { return 1; }
    int GeneratePosting(const QString&, const QString&, const QString&, const QStringList&, QString&) override
    {
        return 1;
    }
};

enum class Gateway { Answers, ReturnsFalse, Throws };

// One posting against a fresh company database. The constructor selects the R&R interface and
// opens the tables, post() runs a single exchange, and the members then hold what the gateway and
// the logs received.
struct RrRun : AcctFixture {
    TDialogService& dialogs = TDialogService::Instance();
    QStringList shown;
    NoHost host;
    QByteArray handed; // the request file as the gateway saw it
    QString statusWhileSent; // the day's Status while the gateway had the voucher
    std::unique_ptr<TdmdAI> data;

    RrRun()
    {
        acctInterface = aiRR;
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
        // The dialog service is a singleton and the handler captures this, so the destructor has
        // to take the handler out again. Otherwise a later box would write into a destroyed list.
        dialogs.SetUnansweredHandler([this](const QString& what) { shown << what; });
        data = std::make_unique<TdmdAI>(env());
        data->Open(TdmdAI::RrAcctgIntrfc);
        data->Open(TdmdAI::AIPostStatus);
    }
    ~RrRun()
    {
        dialogs.SetUnansweredHandler({});
        dialogs.Reset();
    }
    void post(Gateway kind, const QByteArray& answer, bool overnight, const QByteArray& request = kRequest)
    {
        dir.write(QStringLiteral("AI_PST_START_Request.xml"), request);
        // The request file and the day's status are captured before the answer is chosen, so both
        // are known even when the gateway throws or returns false. If the gateway is not called at
        // all, handed stays empty, which the unreadable request's test relies on.
        TJEXGateway gateway = [this, kind, answer](const QString& requestPath, const QString& replyPath) {
            QFile in(requestPath);
            if (in.open(QIODevice::ReadOnly))
                handed = in.readAll();
            statusWhileSent = status(QStringLiteral("Status"));
            if (kind == Gateway::Throws)
                throw std::runtime_error("gateway library fault");
            if (kind == Gateway::ReturnsFalse)
                return false;
            QFile out(replyPath);
            // An empty answer writes 0 bytes, which equals its size, so the gateway reports
            // success and leaves an empty reply file. That keeps the "empty answer" case distinct
            // from "gateway false", where no reply file is written.
            return out.open(QIODevice::WriteOnly) && out.write(answer) == answer.size();
        };
        NoHost noHost;
        TAIRunContext context;
        context.Data = data.get();
        context.Host = &noHost;
        context.ExchangePath = dir.path();
        // The clock is fixed at 09:05:07 on the fixture's day, which makes the stamp in the
        // request predictable.
        context.Now = [this] { return QDateTime(today, QTime(9, 5, 7)); };
        context.Log = [this](TLogType type, TMsgDlgType, const QString& line) {
            (type == ltError ? errors : daily) << line;
        };
        TAIAcctgTrans run(context);
        run.bIsOvernight = overnight;
        // The conversation's constructor wants a socket, but the R&R road goes through the
        // gateway, so this one is left unconnected.
        TVantrelDmsSocket unused;
        TDmsConversation dms(unused, gateway);
        dms.RRPostJournalEntry(run, kDate, overnight);
    }
    QString status(const QString& column)
    {
        return scalar(QStringLiteral("select %1 from AIPostStatus where VoucherDate = '03/09/2026'").arg(column));
    }
};

// message is looked for as a part of the row's ErrorMessage, while status and errorCount must
// match exactly. An empty message matches whatever text the row has.
struct RrCase {
    const char* name;
    Gateway gateway;
    QByteArray answer;
    QString status, message, errorCount;
};

// A StatusCode beside the text makes the difference in the count: 700 and 512 each give ErrorCount
// 1, while a bare Error text, an empty reply and a failing gateway give 0. The fatal reply's code
// and text are joined as "512 ACCOUNT CLOSED".
const QList<RrCase> kCases = {
    {"700 with a text", Gateway::Answers,
     "<!DOCTYPE rr SYSTEM \"rr.dtd\">\n<rr><StatusCode>700</StatusCode><Status>Partial</Status>"
     "<GenTransStatus>LINE 2 SUSPENSE</GenTransStatus></rr>",
     QStringLiteral("Posted to DMS with Error(s)"), QStringLiteral("LINE 2 SUSPENSE"), QStringLiteral("1")},
    {"Success alone", Gateway::Answers, "<rr><Status>Success</Status></rr>", QStringLiteral("Posted to DMS"),
     QString(), QStringLiteral("0")},
    {"fatal", Gateway::Answers,
     "<rr><StatusCode>512</StatusCode><Status>Failure</Status><GenTransStatus>ACCOUNT CLOSED</GenTransStatus>"
     "<Severity>Fatal</Severity></rr>",
     QStringLiteral("Processing Error Encountered"), QStringLiteral("512 ACCOUNT CLOSED"), QStringLiteral("1")},
    {"only an error text", Gateway::Answers, "<rr><Error>SESSION EXPIRED</Error></rr>",
     QStringLiteral("Processing Error Encountered"), QStringLiteral("SESSION EXPIRED"), QStringLiteral("0")},
    {"empty answer", Gateway::Answers, "", QStringLiteral("Processing Error Encountered"),
     QStringLiteral("gave no reason"), QStringLiteral("0")},
    {"gateway false", Gateway::ReturnsFalse, "", QStringLiteral("Processing Error Encountered"),
     QStringLiteral("Failure - Sending Journal Voucher"), QStringLiteral("0")},
    {"gateway throws", Gateway::Throws, "", QStringLiteral("Processing Error Encountered"),
     QStringLiteral("gateway library fault"), QStringLiteral("0")},
};
} // namespace

TEST(RrPosting, EachAnswerGivesTheSameRowAttendedAndOvernight)
{
    for (const RrCase& c : kCases)
        for (const bool overnight : {false, true}) {
            const std::string name = std::string(c.name) + (overnight ? " overnight" : " attended");
            // A new fixture for each pairing, so the row and the logs of one answer cannot satisfy
            // the checks of the next.
            RrRun f;
            f.post(c.gateway, c.answer, overnight);
            EXPECT_EQ(f.status(QStringLiteral("Status")), c.status) << name;
            EXPECT_TRUE(f.status(QStringLiteral("ErrorMessage")).contains(c.message))
                << name << ": " << f.status(QStringLiteral("ErrorMessage")).toStdString();
            EXPECT_EQ(f.status(QStringLiteral("ErrorCount")), c.errorCount) << name;
            // The error log gets a line for every kind of answer, a plain success included, so
            // this holds for the posted cases too.
            EXPECT_FALSE(f.errors.isEmpty()) << name;
            EXPECT_TRUE(f.errors.last().startsWith(QStringLiteral("Accounting Interface "))) << name;
            if (overnight) {
                EXPECT_TRUE(f.shown.isEmpty()) << name;
            }
            // The prefix covers both "Posted to DMS" and "Posted to DMS with Error(s)".
            if (c.status.startsWith(QLatin1String("Posted"))) {
                // The status row takes the voucher's keys from the echo line that never reached the DMS.
                EXPECT_EQ(f.status(QStringLiteral("SourceCo")), QStringLiteral("S01")) << name;
                EXPECT_EQ(f.status(QStringLiteral("Reference")), QStringLiteral("JV77")) << name;
                EXPECT_EQ(f.status(QStringLiteral("DebitAmount")), QStringLiteral("123.45")) << name;
                EXPECT_EQ(f.status(QStringLiteral("CreditAmount")), QStringLiteral("-123.45")) << name;
            }
        }
}

TEST(RrPosting, TheGatewayGetsAStampedRequestWithoutTheEchoLine)
{
    RrRun f;
    f.post(Gateway::Answers, "<rr><Status>Success</Status></rr>", true);
    EXPECT_FALSE(f.handed.contains("<Echo>"));
    // The stamp is the day of the run, 03/10/2026, and not the voucher's date, 03/09/2026.
    EXPECT_TRUE(f.handed.contains("Sent=\"03/10/2026 09:05:07\"")) << f.handed.toStdString();
    EXPECT_TRUE(f.handed.startsWith("<?xml version=\"1.0\"?>\n"));
    EXPECT_TRUE(f.handed.contains("<Line Control=\"1\" Amount=\"12345\"/>"));
}

TEST(RrPosting, AnUnreadableRequestIsRecordedAndNotSent)
{
    RrRun f;
    // The document breaks off inside its Echo element, so it cannot be parsed, although the
    // gateway would have answered with success.
    f.post(Gateway::Answers, "<rr><Status>Success</Status></rr>", true, "<JournalVoucher><Echo>broken");
    EXPECT_TRUE(f.handed.isEmpty()) << "nothing reached the gateway";
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Processing Error Encountered"));
    EXPECT_FALSE(f.errors.isEmpty());
}

// While the DMS may be taking the voucher the day's row says its posting is under way, so that a program ended then
// leaves the day marked as cut short instead of to be posted again; the DMS's answer replaces the mark.
TEST(RrPosting, TheDayIsMarkedWhileTheGatewayHasTheVoucher)
{
    RrRun f;
    f.post(Gateway::Answers, "<rr><Status>Success</Status></rr>", true);
    // statusWhileSent was read inside the gateway call, so the mark must already be in the table
    // before the voucher is handed over.
    EXPECT_EQ(f.statusWhileSent, PostingInterruptedStatus());
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Posted to DMS"));
}
