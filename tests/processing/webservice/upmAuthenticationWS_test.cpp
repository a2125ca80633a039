// The web-service gateway over scripted services and a counting host library: retries, status codes, ticket
// write-back and messages.
#include "processing/webservice/upmAuthenticationWS.h"

#include "WebFakes.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kyx;

namespace
{

using VinStep = wstest::ScriptedWeb::Step<TVinParams>;

VinStep Decoded()
{
    return [](TVinParams& p) {
        p.FResult = true;
        p.FTicketStatus = QStringLiteral("VALID");
        p.FMake = QStringLiteral("HONDA");
        return wstest::Ok();
    };
}

// The transport succeeds here; only the record says no. The texts are captured as pointers and
// read when the step runs, so pass string literals or something else that outlives the script.
VinStep Refused(const char* ticketStatus, const char* message = "")
{
    return [ticketStatus, message](TVinParams& p) {
        p.FResult = false;
        p.FTicketStatus = QString::fromLatin1(ticketStatus);
        p.FMessage_ = QString::fromLatin1(message);
        return wstest::Ok();
    };
}

// The call itself fails and the record is left untouched, so whatever the caller then finds in it
// was put there by the gateway.
VinStep Unreachable()
{
    return [](TVinParams&) { return WebCallResult{false, 503, QStringLiteral("The web service answered HTTP 503")}; };
}

// Each test gets its own library, script and gateway. The order of the members matters: the
// gateway is built from the web and the library, and the cache reference is taken from the
// gateway, so each must be declared after what it uses.
class Gateway : public ::testing::Test
{
protected:
    Gateway()
    {
        TDialogService::Instance().Reset();
        // Token and ticket start empty and the time-out is 0, so a test that finds a ticket in a
        // record knows it was fetched after this point.
        cache.ResetValues(QStringLiteral("1.0"), QStringLiteral("CLERK1"), QStringLiteral("PA"),
                          QStringLiteral("CMF01"), {}, 0, {}, QStringLiteral("secret"), {});
    }
    ~Gateway() override
    {
        // The dialog service is shared by the whole program, so an answer left in its queue would
        // otherwise reach the next test.
        TDialogService::Instance().Reset();
    }

    wstest::FakeCredentials library;
    wstest::ScriptedWeb web;
    TWebServiceGateway gateway{web, library};
    TCacheValues& cache = gateway.Cache();
};

} // namespace

// Each row gives the service's answers in order and what must come of them: the number of calls,
// the final status and whether the clerk sees a message box. An expired ticket or an
// authentication error earns one second call and no third. Status 0 is success and 1 a failure
// with a box, while a ticket that is not in effect gives 3 without a box.
TEST_F(Gateway, VinCallCaseTable)
{
    const QString failed = QStringLiteral("Web Service VIN Request was unsuccessful");
    const struct {
        const char* name;
        std::vector<VinStep> answers;
        int calls;
        const char* status;
        bool box;
    } cases[] = {
        {"decoded", {Decoded()}, 1, "0", false},
        {"expired, then decoded with a new ticket", {Refused("Ticket Expired"), Decoded()}, 2, "0", false},
        {"expired twice", {Refused("EXPIRED"), Refused("EXPIRED", "TICKET EXPIRED")}, 2, "1", true},
        {"not in effect", {Refused("ineffective")}, 1, "3", false},
        {"not decoded", {Refused("VALID", "VIN NOT FOUND")}, 1, "1", true},
        {"service down", {Unreachable()}, 1, "1", true},
        {"authentication error, then decoded", {Refused("VALID", "Authentication Error"), Decoded()}, 2, "0", false},
        {"authentication error twice",
         {Refused("VALID", "AUTHENTICATION ERROR"), Refused("VALID", "AUTHENTICATION ERROR")}, 2, "1", true},
    };
    // All rows run on one gateway and its cache is not reset in between, so a row may start with
    // the ticket the row before it left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the script, so no unused step of an earlier row remains. Each row holds exactly
        // as many answers as expected calls; one call too many would get the "no scripted answer"
        // failure and raise the count below.
        web.vin.assign(c.answers.begin(), c.answers.end());
        web.ticketsSent.clear();
        TDialogService::Instance().Reset();
        if (c.box)
            TDialogService::Instance().QueueAnswer(mrOk, failed);
        TVinParams p = gateway.NewVinParams();
        p.FVIN = QStringLiteral("1HGCM82633A004352");
        gateway.GetVinInfo(p);
        EXPECT_EQ(web.ticketsSent.size(), c.calls);
        EXPECT_EQ(p.FStatus.toStdString(), c.status);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        EXPECT_EQ(TDialogService::Instance().Shown().size(), c.box ? 1 : 0);
        // In the row "authentication error, then decoded" the first answer sets a message and the
        // second does not clear it, so this holds only if the gateway drops the first answer's
        // text itself.
        if (!c.box) {
            EXPECT_TRUE(p.FMessage_.isEmpty());
        }
        // A call that ended well leaves its ticket in the cache; otherwise a differing ticket is dropped.
        if (p.FStatus == QLatin1String("0")) {
            EXPECT_EQ(cache.VantrelTicket(), p.FVantrelTicket);
        } else {
            // Both outcomes are allowed: the cache was emptied, or it still holds the very ticket
            // the record carries. A ticket that is neither would be a leftover.
            EXPECT_TRUE(cache.VantrelTicket().isEmpty() || cache.VantrelTicket() == p.FVantrelTicket);
        }
    }
}

TEST_F(Gateway, ExpiredTicketIsReplacedBeforeTheSecondCall)
{
    web.vin = {Refused("EXPIRED"), Decoded()};
    TVinParams p = gateway.NewVinParams();
    gateway.GetVinInfo(p);
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(web.ticketsSent.size(), 2);
    EXPECT_NE(web.ticketsSent[0], web.ticketsSent[1]);
    EXPECT_EQ(cache.VantrelTicket(), web.ticketsSent[1]);
}

TEST_F(Gateway, ServiceDownShowsTheReasonAndNeverSucceeds)
{
    web.vin = {Unreachable()};
    // The text comes from the reason in Unreachable(), so the box has to carry the transport's own
    // words and not just a general failure.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("HTTP 503"));
    TVinParams p = gateway.NewVinParams();
    gateway.GetVinInfo(p);
    EXPECT_EQ(p.FStatus, "1");
    EXPECT_FALSE(p.FResult);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

// A call that failed without a word still tells the clerk something: the message is never empty.
TEST_F(Gateway, AFailedCallWithoutAReasonStillCarriesOne)
{
    web.vin = {[](TVinParams&) { return WebCallResult{false, 0, QString()}; }};
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("gave no reason"));
    TVinParams p = gateway.NewVinParams();
    gateway.GetVinInfo(p);
    EXPECT_EQ(p.FStatus, "1");
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

TEST_F(Gateway, MissingCredentialsNeverTurnAFailureIntoSuccess)
{
    library.jurisdiction.clear();
    // The cache was filled with PA by the fixture, so the jurisdiction must be cleared there as
    // well as in the library for it to be missing from both sources.
    cache.SetJurisdiction(QString());
    web.vin = {Refused("VALID", "VIN NOT FOUND")};
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("credentials are incomplete"));
    TVinParams p = gateway.NewVinParams();
    gateway.GetVinInfo(p);
    EXPECT_EQ(p.FStatus, "1");
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

TEST_F(Gateway, LibraryCmfWinsOverTheCachedOne)
{
    // The fixture cached CMF01, so the two sources now disagree.
    library.cmf = QStringLiteral("CMF09");
    // Setting up the cache may already have pre-authenticated, so the test looks for an increase
    // and not for a fixed number.
    const int before = library.preAuths;
    TVinParams p = gateway.NewVinParams();
    EXPECT_EQ(p.FCMF, "CMF09");
    EXPECT_EQ(cache.CMF(), "CMF09");
    EXPECT_GT(library.preAuths, before);
    EXPECT_EQ(p.FTestRegion, "1"); // region TEST
    EXPECT_EQ(p.FPassword, "secret");
    EXPECT_FALSE(p.FVantrelTicket.isEmpty());
    EXPECT_TRUE(p.FVantrelToken.isEmpty()); // time-out 0: no token is fetched
}

TEST_F(Gateway, JofCallsJudgeByTheirMessagesOnly)
{
    // A message of blanks counts as none: the call passes without a box although FResult is false,
    // and the blanks are trimmed away.
    web.jof = {[](TJOFParams& p) {
        p.FMessages = QStringLiteral("   ");
        p.FResult = false;
        return wstest::Ok();
    }};
    TJOFParams p = gateway.NewJOFParams();
    gateway.SSOInJOFCall(p);
    EXPECT_TRUE(p.FMessages.isEmpty());
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());

    int calls = 0;
    // The script keeps tickets for VIN calls only, so these steps count themselves. The first
    // message brings about a second call; the second step clears the message, and that makes the
    // status 0.
    web.jof = {[&calls](TJOFParams& q) {
                   ++calls;
                   q.FMessages = QStringLiteral("Failed to authenticate");
                   return wstest::Ok();
               },
               [&calls](TJOFParams& q) {
                   ++calls;
                   q.FMessages.clear();
                   q.FUrl = QStringLiteral("https://jof.invalid/s/1");
                   return wstest::Ok();
               }};
    TJOFParams q = gateway.NewJOFParams();
    gateway.SendToJOFCall(q);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(q.FStatus, "0");
}

TEST_F(Gateway, DealImportReadsItsOwnAnswerFilesOnly)
{
    // The folder is read when the step runs, by which time the script has stored the one for this
    // import. The file is closed when the step returns, before the gateway reads it, and its CR LF
    // line ends must not show up in the list.
    web.duq = {[this](TDUQParams& p) {
        QFile out(web.duqFolder + QStringLiteral("/RESULTLIST.TXT"));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("D1|IMPORTED\r\nD2|IMPORTED\r\n");
        p.FResult = true;
        return wstest::Ok();
    }};
    TDUQParams p = gateway.NewDUQParams();
    gateway.DoDUQDealImport(p);
    EXPECT_EQ(p.FResultList, (QStringList{"D1|IMPORTED", "D2|IMPORTED"}));
    EXPECT_TRUE(p.FDealExceptionList.isEmpty());
    // A copy, since the next import overwrites the folder name in the script.
    const QString firstFolder = web.duqFolder;
    // The next import writes nothing: nothing of the earlier one is read back.
    web.duq = {[](TDUQParams& q) {
        q.FResult = true;
        return wstest::Ok();
    }};
    TDUQParams q = gateway.NewDUQParams();
    gateway.DoDUQDealImport(q);
    EXPECT_TRUE(q.FResultList.isEmpty());
    EXPECT_NE(web.duqFolder, firstFolder);
}

TEST_F(Gateway, JournalPostingRetriesAnExpiredTicketOnce)
{
    int calls = 0;
    // The first answer reports the expired ticket only in its message text, and that alone must
    // bring the second call.
    web.jex = {[&calls](TJEXParams& p) {
                   ++calls;
                   p.FMessages = QStringLiteral("Ticket is expired");
                   return wstest::Ok();
               },
               [&calls](TJEXParams& p) {
                   ++calls;
                   p.FMessages.clear();
                   p.FResult = true;
                   return wstest::Ok();
               }};
    TJEXParams p = gateway.NewJEXParams();
    gateway.DoJEXPostRnR(p);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(p.FStatus, "0");
}

TEST_F(Gateway, NmvtisFailureReachesTheCallerOfRunInquiryOnly)
{
    TNMVTISParams p = gateway.NewNMVTISParams("CMF01", "1.0", "PA", "CLERK1", "HW1");
    EXPECT_EQ(p.FRequestedBy, "PAKYX");
    // The library numbers tickets across all services, so number 1 also shows that none was
    // fetched earlier in this test.
    EXPECT_EQ(p.FVantrelTicket, "NMVTIS-TICKET-1");
    // No NMVTIS step is queued, so both calls meet a failed result. RunInquiry turns it into an
    // exception, while ReprintInquiry lets none out.
    EXPECT_THROW(gateway.RunInquiry(p, QStringLiteral("/tmp")), EWebServiceError);
    EXPECT_NO_THROW(gateway.ReprintInquiry(p, QStringLiteral("/tmp")));
}

TEST(upmAuthenticationWS, BooleansTravelAsOneAndZero)
{
    EXPECT_EQ(ConvertBooleanToWSParam(true), "1");
    EXPECT_EQ(ConvertBooleanToWSParam(false), "0");
}
