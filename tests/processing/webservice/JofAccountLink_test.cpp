// The Jof account link: the request the clerk's entries and the company's facts make, and what the clerk is
// told for each outcome of the sign-on.
#include "processing/webservice/JofAccountLink.h"

#include "WebFakes.h"
#include "platform/ui/DialogService.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace
{

// Only the dealer system and the region vary. The store and enterprise ids (STORE3, ENT7) differ
// from the company code and default enterprise (DEMO01, DEFENT), so an expected value shows which
// source the request took it from.
TJofLinkContext company(const char* dms, const char* region)
{
    TJofLinkContext c;
    c.UserId = QStringLiteral("CLERK1");
    c.ProdVer = QStringLiteral("19.0.3");
    c.CommVer = QStringLiteral("5.1");
    c.Region = QString::fromLatin1(region);
    c.StateCode = QStringLiteral("PA");
    c.XOQCode = QStringLiteral("DEMO01");
    c.DMS = QString::fromLatin1(dms);
    c.EnterpriseId = QStringLiteral("ENT7");
    c.StoreId = QStringLiteral("STORE3");
    c.DefaultEnterpriseId = QStringLiteral("DEFENT");
    return c;
}

TEST(JofAccountLink, RequestFields)
{
    struct Case {
        const char *dms, *region, *sentDms, *store, *enterprise, *testRegion;
    } cases[] = {
        {"", "PROD", "Gen", "DEMO01", "DEFENT", "0"},   // no dealer system: defaults
        {"  ", "TEST", "Gen", "DEMO01", "DEFENT", "1"}, // blanks count as none
        {"REY", "PROD", "REY", "STORE3", "ENT7", "0"},
        {"REY", "", "REY", "STORE3", "ENT7", "1"},      // region unknown: not production
    };
    // The outer blanks are deliberate: trimming any of the three entries on the way into the
    // request would fail the checks at the end of the loop.
    const TJofLinkEntry entry{QStringLiteral(" Acme Motors "), QStringLiteral(" jdoe"), QStringLiteral("pw ")};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dms) + "/" + c.region);
        // A fresh request for each row, so a field the fill leaves alone cannot pass on a value
        // from the row before.
        TJOFParams p;
        FillJofLinkParams(p, company(c.dms, c.region), entry);
        EXPECT_EQ(p.FDMS, QLatin1String(c.sentDms));
        EXPECT_EQ(p.FStoreId, QLatin1String(c.store));
        EXPECT_EQ(p.FEnterpriseId, QLatin1String(c.enterprise));
        EXPECT_EQ(p.FTestRegion, QLatin1String(c.testRegion));
        EXPECT_EQ(p.FUserId, "CLERK1");
        EXPECT_EQ(p.FVersion, "19.0.3");
        EXPECT_EQ(p.FcommVersion, "5.1");
        EXPECT_EQ(p.FShowXML, "0");
        // The context holds PA, yet the state code expected here is "1"; PA itself appears in the
        // two composed ids below.
        EXPECT_EQ(p.FStateCode, "1");
        EXPECT_EQ(p.FCMF, "DEMO01");
        EXPECT_EQ(p.FCustomerType, "XOQ");
        // State, underscore, company code, then the user id with no separator: PA + _ + DEMO01 +
        // CLERK1. The dealer id is the same text without the user.
        EXPECT_EQ(p.FJOFUserId, "PA_DEMO01CLERK1");
        EXPECT_EQ(p.FDealerId, "PA_DEMO01");
        // sent as typed
        EXPECT_EQ(p.FJofCustomerName, " Acme Motors ");
        EXPECT_EQ(p.FJofUserName, " jdoe");
        EXPECT_EQ(p.FJofPassword, "pw ");
    }
}

TEST(JofAccountLink, OutcomesToldToTheClerk)
{
    struct Case {
        const char* name;
        TJofLinkEntry entry;
        // Two separate verdicts: result is whether the call went through, successful is whether
        // the sign-on was accepted. Linking needs both, and each has its own source for the
        // message.
        bool result, successful;
        const char *errorMessage, *exceptionMessages;
        bool called, linked;
        const char* told;
    } cases[] = {
        {"blank user name", {"Acme", "   ", "pw"}, true, true, "", "", false, false, "mandatory to proceed"},
        {"empty password", {"Acme", "jdoe", ""}, true, true, "", "", false, false, "mandatory to proceed"},
        {"blank customer", {" ", "jdoe", "pw"}, true, true, "", "", false, false, "mandatory to proceed"},
        {"linked", {"Acme", "jdoe", "pw"}, true, true, "", "", true, true, "Linkage has been established!"},
        {"call failed", {"Acme", "jdoe", "pw"}, false, false, "", "SERVICE IS DOWN", true, false, "SERVICE IS DOWN"},
        {"call failed silently", {"Acme", "jdoe", "pw"}, false, false, "", "", true, false,
         "Unable to establish the link with JOF"},
        {"refused with reason", {"Acme", "jdoe", "pw"}, true, false, "BAD PASSWORD", "", true, false, "BAD PASSWORD"},
        {"refused", {"Acme", "jdoe", "pw"}, true, false, "  ", "", true, false,
         "Unable to establish the link with JOF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog service is one shared instance, so what an earlier row or test left behind
        // would upset the two counts checked below.
        TDialogService::Instance().Reset();
        TDialogService::Instance().QueueAnswer(mrOk, QString::fromLatin1(c.told));
        bool called = false;
        wstest::FakeCredentials credentials;
        wstest::ScriptedWeb web;
        TWebServiceGateway gateway(web, credentials);
        TJofAccountLink link(nullptr, gateway);
        // The three hooks stand in for the real request, context and sign-on, and must be set
        // before Link runs.
        link.NewParams = [] { return TJOFParams{}; };
        link.Context = [] { return company("", "PROD"); };
        // Captures by reference, which holds because the link lives no longer than this pass of
        // the loop. It records that the call was made and writes the row's outcome into the
        // request, where Link reads it.
        link.SignOn = [&](TJOFParams& p) {
            called = true;
            EXPECT_EQ(p.FJofUserName, c.entry.UserName);
            p.FResult = c.result;
            p.FIsSuccessful = c.successful;
            p.FErrorMessage = QString::fromLatin1(c.errorMessage);
            p.FExceptionMessages = QString::fromLatin1(c.exceptionMessages);
        };
        EXPECT_EQ(link.Link(c.entry), c.linked);
        // The rows with a blank entry must stop before the sign-on.
        EXPECT_EQ(called, c.called);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        // Exactly one dialog per attempt, success included: the clerk is neither left without an
        // answer nor told twice.
        EXPECT_EQ(TDialogService::Instance().Shown().size(), 1);
    }
    // The resets in the loop come before each row, so the last row's dialog is cleared here for
    // later tests.
    TDialogService::Instance().Reset();
}

} // namespace
