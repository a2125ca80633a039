// The web-service gateway and library against the simulated web services: tickets from the simulated host,
// an expired ticket, a service that is down or slow, and each call's answer files.
#include "HostSimProcess.h"
#include "Lib/vehicle/uVEVorizovezod.h"
#include "platform/pelkrin/Pelkrin.h"
#include "platform/ui/DialogService.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace kyx;
using kyxtest::HostSimProcess;

namespace
{

const QString VersionWebServices = QStringLiteral("1.0.0.1");

// The simulated host with its web services, the program's libraries pointed at them and a clerk logged on.
class WebSim : public ::testing::Test
{
protected:
    // The simulated host is started with the name of a file for its web port. Only when that port
    // is known can the web library be pointed at it, and only after the log-on will the host issue
    // the tickets that the web calls need.
    WebSim()
        : sim({QStringLiteral("--web-port-file"), dir.file(QStringLiteral("web.port")), QStringLiteral("--vpic"),
               QDir(kyxtest::programDir()).filePath(QStringLiteral("vpic/vpic.lite.db"))}),
          host(sim.config()), credentials(host)
    {
        baseUrl = QStringLiteral("http://127.0.0.1:") + HostSimProcess::waitForPortFile(dir.file(QStringLiteral("web.port")));
        // The 2000 is the time limit in milliseconds; the delay of the late case further down has
        // to stay above it.
        web.configure({baseUrl, 2000});
        // The dialog service is shared by the whole process, so queued answers and shown dialogs
        // are cleared both here and in the destructor.
        TDialogService::Instance().Reset();
        // An EXPECT, because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(host.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("CLERK1"),
                                                QStringLiteral("demo"), VersionWebServices, {}));
        // The same clerk and company as in the log-on above. They must agree, since the sign-on
        // refuses a ticket that was issued to another user.
        cache.ResetValues(VersionWebServices, QStringLiteral("CLERK1"), QStringLiteral("PA"), QStringLiteral("DEMO01"),
                          {}, 0, {}, QStringLiteral("demo"), {});
    }
    ~WebSim() override { TDialogService::Instance().Reset(); }

    // Makes the web services misbehave for the next count calls.
    void fault(const QString& mode, int count = 1, int delayMs = 0)
    {
        // Uses its own connection to baseUrl, so it reaches the simulation wherever a test has
        // pointed the member web.
        Pelkrin control({baseUrl, 2000});
        QList<QPair<QString, QString>> form{{QStringLiteral("Mode"), mode},
                                           {QStringLiteral("Count"), QString::number(count)}};
        if (delayMs > 0)
            form.append({QStringLiteral("DelayMs"), QString::number(delayMs)});
        ASSERT_TRUE(control.post(QStringLiteral("control/fault"), form, TWebHead{}).result.ok);
    }

    // Decodes one VIN through the gateway, which writes its results into the record it is given.
    // Each call starts from a new record, so a field left empty cannot hold a value of an earlier
    // VIN.
    TVinParams decode(const QString& vin)
    {
        TVinParams p = webServices.NewVinParams();
        p.FVIN = vin;
        webServices.GetVinInfo(p);
        return p;
    }

    // The members are built in this order and each needs the ones before it: sim is given a path
    // in dir, host the configuration of sim, credentials the host. cache is only a reference into
    // webServices and must come after it.
    kyxtest::ScratchDir dir;
    HostSimProcess sim;
    Vantrel host;
    VantrelCredentials credentials;
    QString baseUrl;
    Pelkrin web;
    TWebServiceGateway webServices{web, credentials};
    TCacheValues& cache = webServices.Cache();
};

} // namespace

TEST_F(WebSim, DecodesAVinWithATicketFromTheHost)
{
    const TVinParams p = decode(QStringLiteral("1HGCM82633A004352"));
    EXPECT_EQ(p.FStatus, "0");
    EXPECT_TRUE(p.FResult);
    EXPECT_TRUE(p.FVantrelTicket.startsWith(QLatin1String("POLK-")));
    EXPECT_EQ(p.FMake, "HONDA");
    EXPECT_EQ(p.FModelYear, "2003");
    EXPECT_EQ(p.FVehicleType, "P");
    EXPECT_TRUE(p.FVINError.isEmpty());
    // The ticket is kept in the cache after the call, where a later call finds it.
    EXPECT_EQ(cache.VantrelTicket(), p.FVantrelTicket);
}

TEST_F(WebSim, ExpiredTicketIsRenewedOnceFromTheHost)
{
    // The first try goes out with this ticket and is refused as expired. The gateway then fetches
    // a new one from the host and tries again, so the caller sees only the success.
    cache.SetVantrelTicket(QStringLiteral("POLK-STALE")); // a ticket of an earlier run
    const TVinParams p = decode(QStringLiteral("1HGCM82633A004352"));
    EXPECT_EQ(p.FStatus, "0");
    EXPECT_NE(p.FVantrelTicket, "POLK-STALE");
    EXPECT_EQ(cache.VantrelTicket(), p.FVantrelTicket);

    // Expired on both tries: a failure, told to the clerk.
    fault(QStringLiteral("expire"), 2);
    // Queues the clerk's OK for a dialog with this text. That no answer is pending at the end
    // shows that the dialog did come up.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Web Service VIN Request was unsuccessful"));
    const TVinParams q = decode(QStringLiteral("4T1BF1FK2CU500000"));
    EXPECT_EQ(q.FStatus, "1");
    EXPECT_FALSE(q.FResult);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

TEST_F(WebSim, ServiceDownSlowOrGoneIsAFailureWithItsReason)
{
    // The late case waits 3000 ms against a limit of 2000. The reason is the part of the text that
    // the dialog shown to the clerk must contain.
    const struct {
        const char* mode;
        int count, delayMs;
        const char* reason;
    } cases[] = {
        {"down", 1, 0, "HTTP 503"},
        {"late", 1, 3000, "did not answer in time"},
        {"drop", 2, 0, "cannot be reached"}, // the HTTP layer itself resends once on a closed connection
        {"garbage", 1, 0, "unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fault(QString::fromLatin1(c.mode), c.count, c.delayMs);
        // Clears what an earlier case may have left, so that the pending count below speaks for
        // this case alone.
        TDialogService::Instance().Reset();
        TDialogService::Instance().QueueAnswer(mrOk, QString::fromLatin1(c.reason));
        const TVinParams p = decode(QStringLiteral("1HGCM82633A004352"));
        EXPECT_EQ(p.FStatus, "1");
        EXPECT_FALSE(p.FResult);
        EXPECT_TRUE(p.FMake.isEmpty());
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    }
    // Nothing listening at all.
    web.configure({QStringLiteral("http://127.0.0.1:%1").arg(HostSimProcess::deadPort()), 2000});
    TDialogService::Instance().Reset();
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("cannot be reached"));
    EXPECT_EQ(decode(QStringLiteral("1HGCM82633A004352")).FStatus, "1");
}

TEST_F(WebSim, IneffectiveCredentialsSwitchTheFacadeToTheLocalDecoder)
{
    // Tells the local decoder where its database is. The variable belongs to the whole process and
    // is removed at the end, so that later tests do not see it.
    qputenv("KYX_VPIC_DB", QDir(kyxtest::programDir()).filePath(QStringLiteral("vpic/vpic.lite.db")).toLocal8Bit());
    TVINExplosion local;
    TXoqVINExplosion webDecoder;
    TActiveVinExplosion facade(&local, &webDecoder, &webServices.VinService());
    facade.SetVIN(QStringLiteral("1HGCM82633A004352"));
    EXPECT_EQ(facade.ActiveExploder(), veVevorizovezod);
    EXPECT_EQ(facade.Make(), "HONDA");
    EXPECT_TRUE(facade.CompletelyValid());
    // A single refusal of the credentials is enough: within the same SetVIN the facade changes to
    // the local decoder and decodes the VIN there.
    fault(QStringLiteral("ineffective"));
    facade.SetVIN(QStringLiteral("4T1BF1FK2CU500000"));
    EXPECT_EQ(facade.ActiveExploder(), vePolk);
    EXPECT_EQ(facade.Make(), "TOYOT"); // this VIN's data, from the local decoder
    // The change is silent, unlike the service failures above, which are each told to the clerk.
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
    qunsetenv("KYX_VPIC_DB");
}

TEST_F(WebSim, DealImportJournalAndNmvtisAnswerFiles)
{
    TDUQParams duq = webServices.NewDUQParams();
    // Values travel exactly, also with characters that mean something in a form.
    duq.FdealIdsOrStockNumbers = QStringLiteral("D100,X200,D+3 &=\u00fc");
    webServices.DoDUQDealImport(duq);
    EXPECT_EQ(duq.FStatus, "0");
    // Three were asked for and two found. X200 goes to the exception list with its reason after a
    // bar, so the third deal stands at index 1. This is an ASSERT because the lines below index
    // into the list.
    ASSERT_EQ(duq.FResultList.size(), 2);
    // A plain value such as D100 stands bare in the list, while the one with a space and special
    // characters is put in quotes.
    EXPECT_TRUE(duq.FResultList.at(0).contains(QStringLiteral(",DealNumber=D100,"))) << duq.FResultList.at(0).toStdString();
    EXPECT_TRUE(duq.FResultList.at(1).contains(QStringLiteral(",DealNumber=\"D+3 &=\u00fc\",")));
    EXPECT_TRUE(duq.FResultList.at(0).startsWith(QStringLiteral("Source=\"HOSTSIM SIMULATED DEAL\"")));
    EXPECT_EQ(duq.FDealExceptionList, QStringList{"X200|DEAL NOT FOUND (SIMULATED)"});

    const QString request = dir.write(QStringLiteral("je.xml"), "<JE><Amount>12.00</Amount></JE>");
    // The journal travels by file: the gateway reads the request from one path and writes the
    // answer to the other.
    TJEXParams jex = webServices.NewJEXParams();
    jex.FXMLPathNameRequest = request;
    jex.FXMLPathNameResponse = dir.file(QStringLiteral("je-response.xml"));
    webServices.DoJEXPostRnR(jex);
    EXPECT_EQ(jex.FStatus, "0");
    EXPECT_TRUE(dir.read(QStringLiteral("je-response.xml")).contains("POSTED"));

    TNMVTISParams nmvtis =
        webServices.NewNMVTISParams(QStringLiteral("DEMO01"), VersionWebServices, QStringLiteral("PA"),
                                    QStringLiteral("CLERK1"), QStringLiteral("HW"));
    nmvtis.FVIN = QStringLiteral("1HGCM82633A004352");
    QTemporaryDir work;
    // The inquiry is given a folder and not a file name; it puts its PDF there under the fixed
    // name NMVTIS_PDF_FILE.
    webServices.RunInquiry(nmvtis, work.path());
    EXPECT_TRUE(nmvtis.FResult);
    QFile pdf(QDir(work.path()).filePath(NMVTIS_PDF_FILE));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().contains("SIMULATED - no NMVTIS data"));
}

TEST_F(WebSim, JofSignOnGivesAnAddress)
{
    TJOFParams jof = webServices.NewJOFParams();
    jof.FDirectJOF = true;
    webServices.SSOInJOFCall(jof);
    EXPECT_EQ(jof.FStatus, "0");
    EXPECT_TRUE(jof.FIsSuccessful);
    // Only the start of the address is checked, since the port is different from run to run.
    EXPECT_TRUE(jof.FUrl.startsWith(QLatin1String("http://127.0.0.1:")));
}

// The main window signs on through SendToJOF with no deal; a deal sent from a screen must still carry one.
TEST_F(WebSim, JofSendWithoutDealIsASignOnOnlyWhenDirect)
{
    // Both cases send no deal and differ in the flag alone. Without it the empty deal is passed on
    // and comes back with NOT A JSON OBJECT among the exception messages.
    const struct {
        bool direct;
        bool signedOn;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        TJOFParams jof = webServices.NewJOFParams();
        jof.FDirectJOF = c.direct;
        webServices.SendToJOFCall(jof);
        EXPECT_EQ(jof.FIsSuccessful, c.signedOn) << c.direct;
        EXPECT_EQ(jof.FUrl.contains(QLatin1String("/jof/session/")), c.signedOn) << c.direct;
        EXPECT_EQ(jof.FExceptionMessages.contains(QLatin1String("NOT A JSON OBJECT")), !c.signedOn) << c.direct;
    }
}

// The sign-on opens a dealer's account: a ticket issued to one clerk does not sign on another.
TEST_F(WebSim, JofSignOnOnlyForTheUserTheTicketWasIssuedTo)
{
    // Issued under the fixture's log-on, so it belongs to CLERK1 of DEMO01.
    const QString ticket = host.VantrelGetTicket(QStringLiteral("NMVTIS"));
    ASSERT_FALSE(ticket.isEmpty());
    const struct {
        const char *cmf, *user;
        bool signedOn;
    } cases[] = {{"DEMO01", "CLERK1", true}, {"demo01", "clerk1", true}, {"DEMO01", "CLERK2", false},
                 {"DEMO02", "CLERK1", false}, {"", "", false}};
    // Goes straight to the web library with a bare record, because the gateway would fill in the
    // user from its cache. Upper and lower case do not matter, but the company and the clerk must
    // both match, and an empty user matches nobody.
    for (const auto& c : cases) {
        TJOFParams jof;
        jof.FVantrelTicket = ticket;
        jof.FCMF = QLatin1String(c.cmf);
        jof.FUserId = QLatin1String(c.user);
        web.SSOInJOF(jof);
        EXPECT_EQ(jof.FIsSuccessful, c.signedOn) << c.cmf << '/' << c.user;
        EXPECT_EQ(jof.FUrl.isEmpty(), !c.signedOn);
    }
}

// Plain http is accepted for this machine only, which the tests above depend on. The ftp case
// shows that a local address is not enough when the scheme is another one.
TEST(Pelkrin, CredentialsTravelOnlyOverHttpsOrToThisMachine)
{
    const struct {
        const char* url;
        const char* reason;
    } cases[] = {
        {"", "not configured"},
        {"http://ws.example.com/kyx", "does not use https"},
        {"ftp://127.0.0.1/", "does not use https"},
        {"not an address", "not a valid address"},
    };
    for (const auto& c : cases) {
        Pelkrin library({QString::fromLatin1(c.url), 1000});
        TVinParams p;
        const WebCallResult r = library.Vevorizovezod(p);
        EXPECT_FALSE(r.ok) << c.url;
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.reason))) << r.error.toStdString();
    }
}

TEST(Pelkrin, RecordsListTheirFieldsInDeclaredOrder)
{
    QStringList names;
    TVinParams p;
    p.visitFields([&names](const char* name, auto&, WebFieldDir) { names << QString::fromLatin1(name); });
    // The first 8 fields come before the record's own, which start with FUserId at index 8. The
    // JOF record below also counts 8 in front. A field added to or removed from either record
    // changes the count here.
    EXPECT_EQ(names.size(), 8 + 36);
    EXPECT_EQ(names.mid(0, 3), (QStringList{"FTestRegion", "FShowXML", "FUseProxyServer"}));
    EXPECT_EQ(names.mid(8, 5), (QStringList{"FUserId", "FCMF", "FPassword", "FVantrelTicket", "FVantrelToken"}));
    EXPECT_EQ(names.last(), "FResult");
    QStringList jof;
    TJOFParams j;
    j.visitFields([&jof](const char* name, auto&, WebFieldDir) { jof << QString::fromLatin1(name); });
    EXPECT_EQ(jof.size(), 8 + 29 + 3);
}
