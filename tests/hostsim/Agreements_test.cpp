// The agreement and deal services against the simulator as a separate process: the confidentiality and NMVTIS
// agreements (accepted before, accepted now, cancelled, service down), the acceptance list with a hostile name,
// the Jof deal check, and the NMVTIS report with one reprint on "D009".
#include "HostSimProcess.h"
#include "platform/pelkrin/Pelkrin.h"
#include "platform/ui/DialogService.h"
#include "processing/webservice/HostCredentials.h"
#include "processing/webservice/JofDeal.h"
#include "processing/webservice/uUserAgreement.h"
#include "processing/webservice/upmAuthenticationWS.h"
#include "screens/rules/NmvtisInquiry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kyx;
using kyxtest::HostSimProcess;

namespace
{

// Runs the user agreement, deal and report services over real loopback HTTP. The fixture starts a
// simulator of its own for each test, waits for the two port files, and builds the service
// addresses from what they hold. Agreement tests build a service with service() and need no
// session, while the deal and report tests call logOn() first so that the gateway has credentials
// and cached user data. Failed agreement calls reach the tests through the warnings list, which
// stays empty as long as the service answers.
const QString Version = QStringLiteral("1.0.0.1");
// The quotes, backslash, markup characters and comma each break a format that pastes text in
// unescaped. The name has to come back equal to this text, so escaping twice would fail a test as
// surely as not escaping.
const QString Hostile = QStringLiteral("ANN O'NEIL \"JR\" \\ <&>, III");

class Agreements : public ::testing::Test
{
protected:
    Agreements()
        : sim({QStringLiteral("--ua-port-file"), dir.file(QStringLiteral("ua.port")), QStringLiteral("--web-port-file"),
               dir.file(QStringLiteral("web.port"))}),
          host(sim.config()), credentials(host)
    {
        // The simulator is another process, so its port is known once its file has content;
        // waitForPortFile polls for up to five seconds and returns an empty string on failure.
        uaAddress = QStringLiteral("http://127.0.0.1:%1/UserAgreement.asmx")
                        .arg(HostSimProcess::waitForPortFile(dir.file(QStringLiteral("ua.port"))));
        webUrl = QStringLiteral("http://127.0.0.1:") + HostSimProcess::waitForPortFile(dir.file(QStringLiteral("web.port")));
        web.configure({webUrl, 3000});
        // The dialog service is one object for the whole test program. It is reset here and again
        // in the destructor, so that nothing set by one test reaches the next.
        TDialogService::Instance().Reset();
    }
    ~Agreements() override { TDialogService::Instance().Reset(); }

    void logOn()
    {
        ASSERT_TRUE(host.VantrelPreAuthenticate(QStringLiteral("DEMO01"), QStringLiteral("CLERK1"),
                                                QStringLiteral("demo"), Version, {}));
        // cache refers to the gateway's own cache, so what is set here is what webServices works
        // with. The user, company, state and password repeat those of the logon above.
        cache.ResetValues(Version, QStringLiteral("CLERK1"), QStringLiteral("PA"), QStringLiteral("DEMO01"), {}, 0, {},
                          QStringLiteral("demo"), {});
    }

    TUserAgreementService service(const QString& address)
    {
        // The address is captured by value because the returned service outlives the argument.
        // Warnings go to the fixture's list, where a test can count them, and the second callback
        // drops its text.
        return TUserAgreementService([address](QString*) { return address; }, 3000,
                                     [this](const QString& t) { warnings << t; }, [](const QString&) {});
    }

    static TAgreementParty party(const char* user = "CLERK1")
    {
        // The user is the one part a test can vary; company, state, document and revision stay
        // equal, so a different status for CLERK2 can come from the user alone.
        return {QStringLiteral("PA"), QString::fromLatin1(user), QStringLiteral("DEMO01"), QStringLiteral("HW-1"),
                QStringLiteral("User Confidentiality Agreement"), QStringLiteral("2.0"), {}, QStringLiteral("D1234")};
    }

    // Members are built in this order and depend on it: sim takes file names from dir, host takes
    // its settings from sim, credentials refers to host, and webServices needs both web and
    // credentials.
    kyxtest::ScratchDir dir;
    HostSimProcess sim;
    Vantrel host;
    VantrelCredentials credentials;
    QString uaAddress, webUrl;
    Pelkrin web;
    TWebServiceGateway webServices{web, credentials};
    TCacheValues& cache = webServices.Cache();
    QStringList warnings;
};

TEST_F(Agreements, ConfidentialityAgreementIsAskedRecordedAndThenKnown)
{
    TUserAgreementService ua = service(uaAddress);
    EXPECT_NE(ua.Status(party(), CONFID_AGREEMENT_WARNING), QStringLiteral("SUCCESS"));
    // Cancelled (or "No"): nothing is recorded.
    EXPECT_FALSE(ProcessUserConfidAgreement(ua, party(), QDate(2026, 12, 13), [] { return std::nullopt; }));
    // The status is asked again because the return value alone would not show whether a cancelled
    // window had still left a record at the service.
    EXPECT_NE(ua.Status(party(), CONFID_AGREEMENT_WARNING), QStringLiteral("SUCCESS"));
    // Accepted now: recorded under the typed name.
    EXPECT_TRUE(ProcessUserConfidAgreement(ua, party(), QDate(2026, 12, 13), [] { return std::optional(Hostile); }));
    EXPECT_EQ(ua.Status(party(), CONFID_AGREEMENT_WARNING), QStringLiteral("SUCCESS"));
    // Another user of the company has not accepted.
    EXPECT_NE(ua.Status(party("CLERK2"), CONFID_AGREEMENT_WARNING), QStringLiteral("SUCCESS"));
    // "Not accepted" is an ordinary answer. A warning here would mean that a call had failed.
    EXPECT_TRUE(warnings.isEmpty());

    TAgreementListQuery query;
    query.cmf = QStringLiteral("DEMO01");
    query.jurisdiction = QStringLiteral("PA");
    query.contractRev = QStringLiteral("2.0");
    query.beginDate = QDate(2026, 12, 1);
    query.endDate = QDate(2026, 12, 31);
    const auto rows = ua.confidAgreementList(query);
    ASSERT_TRUE(rows.has_value());
    // One row, although the flow ran twice and the status was asked several times: the cancelled
    // attempt and the status questions leave no entry.
    ASSERT_EQ(rows->size(), 1);
    const TAgreementAcceptance& row = rows->first();
    EXPECT_EQ(row.userName, Hostile);
    EXPECT_EQ(row.userId, QStringLiteral("CLERK1"));
    EXPECT_EQ(row.hardwareId, QStringLiteral("HW-1"));
    EXPECT_EQ(row.compDin, QStringLiteral("D1234"));
    EXPECT_EQ(row.acceptDate, QStringLiteral("12/13/2026"));
    // The acceptance of 12/13/2026 lies outside January 2027, so the same query gives an empty
    // list. That is still an answer, unlike the missing value which rows is checked for above.
    query.beginDate = QDate(2027, 1, 1);
    query.endDate = QDate(2027, 1, 31);
    EXPECT_TRUE(ua.confidAgreementList(query)->isEmpty());
}

TEST_F(Agreements, NmvtisAgreementFlows)
{
    TUserAgreementService ua = service(uaAddress);
    // asked counts how often the flow turns to the user, which tells an acceptance found at the
    // service from one typed just now.
    int asked = 0;
    const auto cancel = [&asked] { ++asked; return std::optional<QString>(); };
    const auto accept = [&asked] { ++asked; return std::optional(QStringLiteral("ANN OWNER")); };
    EXPECT_FALSE(AgreedToNmvtisAgreement(ua, party(), QDate(2026, 12, 13), cancel));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(AgreedToNmvtisAgreement(ua, party(), QDate(2026, 12, 13), accept));
    EXPECT_EQ(asked, 2);
    // Accepted before: the window is not shown again.
    EXPECT_TRUE(AgreedToNmvtisAgreement(ua, party(), QDate(2026, 12, 14), accept));
    // The last call came with a date one day later and an accepting callback, yet the count stays
    // at 2, so an acceptance holds beyond its own day.
    EXPECT_EQ(asked, 2);
    // The NMVTIS acceptance is no confidentiality acceptance.
    EXPECT_NE(ua.Status(party(), CONFID_AGREEMENT_WARNING), QStringLiteral("SUCCESS"));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(Agreements, ServiceDownIsNeverAnAcceptance)
{
    // Nothing is expected to listen on loopback port 1, so the connection is refused at once
    // instead of running into the three second time-out.
    TUserAgreementService down = service(QStringLiteral("http://127.0.0.1:1/UserAgreement.asmx"));
    int asked = 0;
    QString refusal;
    EXPECT_FALSE(AgreedToNmvtisAgreement(down, party(), QDate(2026, 12, 13), [&asked] {
        ++asked;
        return std::optional(QStringLiteral("ANN OWNER"));
    }, &refusal));
    // The user is still asked and types a name, but the flow returns false because the acceptance
    // could not be recorded. One run leaves the same warning twice, and the reason is in refusal.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(warnings, (QStringList{NMVTIS_AGREEMENT_WARNING, NMVTIS_AGREEMENT_WARNING}));
    // Nothing was recorded meanwhile at the real service.
    EXPECT_NE(service(uaAddress).Status(party(), CONFID_AGREEMENT_WARNING), QStringLiteral("SUCCESS"));
}

TEST_F(Agreements, JofDealIsCheckedByTheService)
{
    logOn();
    QHash<QString, QString> row{{QStringLiteral("Control"), QStringLiteral("10000042")},
                                {QStringLiteral("VehVIN"), QStringLiteral("1HGCM82633A004352")},
                                {QStringLiteral("Own1Type"), QStringLiteral("I")},
                                {QStringLiteral("Own1LastName"), Hostile},
                                {QStringLiteral("Warranty"), QStringLiteral("15000.00")},
                                {QStringLiteral("NotaryDate"), QStringLiteral("20261210")}};
    TJofDealContext context;
    context.Link.UserId = QStringLiteral("CLERK1");
    context.Link.StateCode = QStringLiteral("PA");
    context.Link.XOQCode = QStringLiteral("DEMO01");
    context.Link.DefaultEnterpriseId = QStringLiteral("KYXGEN");
    // The lookup reads row by reference, so a later change to row shows in the next fill. A column
    // the row lacks gives an empty string.
    const TJofColumn column = [&row](const QString& name) { return row.value(name); };
    TJOFParams sent = webServices.NewJOFParams();
    FillJofDealParams(sent, context, column);
    webServices.SendToJOFCall(sent);
    EXPECT_TRUE(sent.FIsSuccessful) << sent.FErrorMessage.toStdString();
    EXPECT_TRUE(sent.FUrl.contains(QStringLiteral("/jof/deal/10000042/"))) << sent.FUrl.toStdString();
    // A deal without its VIN, and a record that is no JSON, are refused with the reason and no address.
    row.insert(QStringLiteral("VehVIN"), QString());
    TJOFParams noVin = webServices.NewJOFParams();
    FillJofDealParams(noVin, context, column);
    webServices.SendToJOFCall(noVin);
    EXPECT_FALSE(noVin.FIsSuccessful);
    EXPECT_TRUE(noVin.FUrl.isEmpty());
    EXPECT_TRUE(noVin.FErrorMessage.contains(QStringLiteral("VIN EMPTY"))) << noVin.FErrorMessage.toStdString();
    // row still lacks its VIN here. The record text is replaced after the fill so that the broken
    // JSON is what gets sent: a second string follows "A" with no comma between them.
    TJOFParams garbled = webServices.NewJOFParams();
    FillJofDealParams(garbled, context, column);
    garbled.FTransactionFields = QStringLiteral("{ \"CustNo\":\"A\"\"B\" }");
    webServices.SendToJOFCall(garbled);
    EXPECT_FALSE(garbled.FResult);
    EXPECT_TRUE(garbled.FUrl.isEmpty());
    EXPECT_FALSE(JofDealOutcome(garbled).Error.isEmpty());
}

TEST_F(Agreements, NmvtisReportAfterOneReprintIsArchived)
{
    logOn();
    {
        // A client of its own sets the fault, apart from the one under test. With a count of 1 the
        // first report request meets "D009" and the next one is answered normally, hence exactly
        // one reprint below.
        Pelkrin control({webUrl, 2000});
        ASSERT_TRUE(control.post(QStringLiteral("control/fault"),
                                 {{QStringLiteral("Mode"), QStringLiteral("d009")}, {QStringLiteral("Count"), QStringLiteral("1")}},
                                 TWebHead{})
                        .result.ok);
    }
    TNmvtisRequest request;
    request.vin = QStringLiteral("1HGCM82633A004352");
    request.cmf = QStringLiteral("DEMO01");
    request.userId = QStringLiteral("CLERK1");
    request.stateCode = QStringLiteral("PA");
    request.version = Version;
    int reprints = 0;
    // RunNmvtisInquiry reaches the web services through these three functions. They pass straight
    // on to the gateway, and reprint also counts, so the test sees the retry without changing it.
    TNmvtisGateway gateway;
    gateway.newParams = [this](const TNmvtisRequest& r) {
        return webServices.NewNMVTISParams(r.cmf, r.version, r.stateCode, r.userId, r.hardwareId);
    };
    gateway.run = [this](TNMVTISParams& p, const QString& folder) { webServices.RunInquiry(p, folder); };
    gateway.reprint = [this, &reprints](TNMVTISParams& p, const QString& folder) {
        ++reprints;
        webServices.ReprintInquiry(p, folder);
    };
    const QString archive = dir.file(QStringLiteral("NMVTIS"));
    const TNmvtisOutcome outcome = RunNmvtisInquiry(request, gateway, archive, QDateTime::currentDateTime());
    EXPECT_EQ(reprints, 1);
    ASSERT_FALSE(outcome.reportPath.isEmpty()) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.reportPath.startsWith(archive));
    QFile pdf(outcome.reportPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The checks search the raw bytes, which works as long as the simulator writes the report's
    // text uncompressed.
    const QByteArray content = pdf.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    EXPECT_TRUE(content.contains("SIMULATED NMVTIS REPORT"));
    EXPECT_TRUE(content.contains("1HGCM82633A004352"));
}

} // namespace
