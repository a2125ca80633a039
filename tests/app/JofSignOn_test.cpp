// The main window's sign-on to the Jof service: the request it sends and what it does with the answer.
#include "JofSignOn.h"
#include "../processing/webservice/WebFakes.h"
#include "platform/ui/DialogService.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <gtest/gtest.h>

namespace
{
using kyx::TJOFParams;

// Each id gets a different value, so a field filled from the wrong source fails its comparison.
// Leaving out dms gives an empty DMS, which selects the default enterprise and store.
TJofLinkContext Context(const QString& region, const QString& dms = {})
{
    TJofLinkContext c;
    c.UserId = QStringLiteral("CLERK1");
    c.ProdVer = QStringLiteral("8.1");
    c.CommVer = QStringLiteral("3.2");
    c.Region = region;
    c.StateCode = QStringLiteral("PA");
    c.XOQCode = QStringLiteral("KEY00002");
    c.DMS = dms;
    c.EnterpriseId = QStringLiteral("ENT9");
    c.StoreId = QStringLiteral("S17");
    c.DefaultEnterpriseId = QStringLiteral("KYXGEN");
    return c;
}

TEST(JofSignOn, TheRequestNamesTheCompanyItsIdsAndTheRegionsQueue)
{
    TJOFParams p;
    FillJofSignOnParams(p, Context(QStringLiteral("TEST")), QStringLiteral("Q-TEST"));
    EXPECT_EQ(p.FUserId, QStringLiteral("CLERK1"));
    EXPECT_EQ(p.FVersion, QStringLiteral("8.1"));
    // The region travels as a text flag: "TEST" gives "1" here, "PROD" gives "0" further down.
    EXPECT_EQ(p.FTestRegion, QStringLiteral("1"));
    EXPECT_EQ(p.FShowXML, QStringLiteral("0"));
    // The state goes out as "1" for "PA", while the ids checked below carry the letters.
    EXPECT_EQ(p.FStateCode, QStringLiteral("1"));
    EXPECT_EQ(p.FCMF, QStringLiteral("KEY00002"));
    EXPECT_EQ(p.FcommVersion, QStringLiteral("3.2"));
    // No dealer system configured: the default enterprise, the company code as store, "Gen".
    EXPECT_EQ(p.FEnterpriseId, QStringLiteral("KYXGEN"));
    EXPECT_EQ(p.FStoreId, QStringLiteral("KEY00002"));
    EXPECT_EQ(p.FDMS, QStringLiteral("Gen"));
    EXPECT_EQ(p.FCustomerType, QStringLiteral("XOQ"));
    EXPECT_TRUE(p.FTransactionFields.isEmpty());
    // State, underscore and company code, then the user id with no separator: "PA" + "_" +
    // "KEY00002" + "CLERK1". The dealer id is the same text without the user.
    EXPECT_EQ(p.FJOFUserId, QStringLiteral("PA_KEY00002CLERK1"));
    EXPECT_EQ(p.FDealerId, QStringLiteral("PA_KEY00002"));
    EXPECT_EQ(p.FReturnUnchangedDeals, QStringLiteral("True"));
    EXPECT_EQ(p.FOutputQueueGid, QStringLiteral("Q-TEST"));
    EXPECT_TRUE(p.FDirectJOF);

    // A fresh object, so no value left by the first fill can satisfy these checks. With a DMS set,
    // the enterprise and store come from the context, ENT9 and S17, instead of KYXGEN and the
    // company code.
    TJOFParams prod;
    FillJofSignOnParams(prod, Context(QStringLiteral("PROD"), QStringLiteral("ADP")), QStringLiteral("Q-PROD"));
    EXPECT_EQ(prod.FTestRegion, QStringLiteral("0"));
    EXPECT_EQ(prod.FDMS, QStringLiteral("ADP"));
    EXPECT_EQ(prod.FEnterpriseId, QStringLiteral("ENT9"));
    EXPECT_EQ(prod.FStoreId, QStringLiteral("S17"));
}

TEST(JofSignOn, OnlyAWebAddressIsOpenedOtherwiseTheMessagesAreShown)
{
    // The first five members are the service's answer, the last three the expected outcome.
    // shownError is only a fragment of the expected error; when it is empty, Error must be empty
    // too.
    struct Case {
        const char* url;
        bool successful, result;
        const char* error;
        const char* exception;
        const char* address, *information, *shownError;
    };
    // Both flags are true in the file: and javascript: rows, so the scheme alone gets them
    // refused. A false successful flag sends the error message to Information, a false result
    // sends the exception text to Error. In the last row both flags are true, so the error text is
    // dropped and nothing is shown or opened.
    const Case cases[] = {
        {"https://jof.example/sso?t=1", true, true, "", "", "https://jof.example/sso?t=1", "", ""},
        {"http://127.0.0.1:8080/jof", true, true, "", "", "http://127.0.0.1:8080/jof", "", ""},
        {"file:///usr/bin/xterm", true, true, "", "", "", "", "cannot be opened"},
        {"javascript:alert(1)", true, true, "", "", "", "", "cannot be opened"},
        {"", false, true, "Dealer not set up", "", "", "Dealer not set up", ""},
        {"", true, false, "", "Service down", "", "", "Service down"},
        {"", true, true, "ignored when successful", "", "", "", ""},
    };
    for (const Case& c : cases) {
        TJOFParams p;
        p.FUrl = QString::fromLatin1(c.url);
        p.FIsSuccessful = c.successful;
        p.FResult = c.result;
        p.FErrorMessage = QString::fromLatin1(c.error);
        p.FExceptionMessages = QString::fromLatin1(c.exception);
        const TJofSignOnOutcome o = JofSignOnOutcome(p);
        EXPECT_EQ(o.Address, QString::fromLatin1(c.address)) << c.url;
        EXPECT_EQ(o.Information, QString::fromLatin1(c.information)) << c.url;
        EXPECT_TRUE(QString::fromLatin1(c.shownError).isEmpty() ? o.Error.isEmpty()
                                                                : o.Error.contains(QString::fromLatin1(c.shownError)))
            << c.url;
    }
}

TEST(JofSignOn, TheReturnedAddressOpensAndAFailureIsTold)
{
    QStringList opened, queues;
    wstest::FakeCredentials credentials;
    wstest::ScriptedWeb web;
    TWebServiceGateway gateway(web, credentials);
    TJofSignOn signOn(nullptr, gateway);
    signOn.Context = [] { return Context(QStringLiteral("PROD")); };
    signOn.NewParams = [] { return TJOFParams{}; };
    // The comma operator records the region first, then yields the right-hand value as the
    // lambda's result; Open below does the same with true.
    signOn.OutputQueue = [&](const QString& region) { return queues << region, QStringLiteral("Q"); };
    signOn.Open = [&](const QString& address) { return opened << address, true; };
    // Send writes the answer into the object it was given, which is where Run finds the address.
    signOn.Send = [](TJOFParams& p) { p.FResult = p.FIsSuccessful = true, p.FUrl = QStringLiteral("https://jof/x"); };
    EXPECT_EQ(signOn.Run().Address, QStringLiteral("https://jof/x"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://jof/x")});
    EXPECT_EQ(queues, QStringList{QStringLiteral("PROD")});

    signOn.Send = [](TJOFParams& p) { p.FExceptionMessages = QStringLiteral("Service down"); };
    // The answer has to be queued before Run, because the box comes up during the call. None
    // pending afterwards shows that a box took it.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Service down"));
    signOn.Run();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    // Still the one address from the first run: the failed sign-on opened nothing.
    EXPECT_EQ(opened.size(), 1);
    // The dialog service is one shared instance, so it is reset before another test uses it.
    TDialogService::Instance().Reset();
}

// Where no browser starts the clerk is told so, without the session's address.
TEST(JofSignOn, WithoutABrowserTheClerkIsTold)
{
    wstest::FakeCredentials credentials;
    wstest::ScriptedWeb web;
    TWebServiceGateway gateway(web, credentials);
    TJofSignOn signOn(nullptr, gateway);
    signOn.Context = [] { return Context(QStringLiteral("PROD")); };
    signOn.NewParams = [] { return TJOFParams{}; };
    signOn.OutputQueue = [](const QString&) { return QStringLiteral("Q"); };
    // The sign-on itself succeeds here; only the opening step fails, so the message must come from
    // there.
    signOn.Open = [](const QString&) { return false; };
    signOn.Send = [](TJOFParams& p) { p.FResult = p.FIsSuccessful = true, p.FUrl = QStringLiteral("https://jof/s/1F2E"); };
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("No web browser could be started to show the Jof sign-on"));
    signOn.Run();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "no box told the clerk";
    // With no box shown this loop would check nothing; the pending count above rules that out.
    // "1F2E" is the last part of the address that Send returned.
    for (const TDialogRecord& box : TDialogService::Instance().Shown())
        EXPECT_FALSE(box.text.contains(QStringLiteral("1F2E"))) << box.text.toStdString();
    TDialogService::Instance().Reset();
}

} // namespace
