// The user-agreement service's client: the envelope it sends, what it makes of answers (a fault, an answer
// without its result, a list), where its address comes from, and a service that cannot be reached.
#include "platform/pelkrin/UserAgreementSoap.h"
#include "processing/webservice/uUserAgreement.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kyx::UserAgreementSoap;

namespace
{

// Wraps a body in a SOAP 1.1 envelope. The body goes in as it stands, so a case must supply
// well-formed XML with its special characters already escaped.
QByteArray Answer(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// Values are passed without names and matched to the operation's parameters by position, so
// swapping two of them would send valid XML with the wrong meaning. Distinct values make such a
// swap visible.
TEST(UserAgreementSoap, EnvelopeNamesEachParameterInOrderAndEscapesValues)
{
    const QByteArray envelope = UserAgreementSoap::Envelope(
        QStringLiteral("CreateEx"), {QStringLiteral("PA"), QStringLiteral("CLERK1"), QStringLiteral("DEMO01"),
                                     QStringLiteral("HW1"), QStringLiteral("NMVTIS Inquiry2"), QStringLiteral("3.0"),
                                     QStringLiteral("O'NEIL <&> \"JR\""), QStringLiteral("D1"), QStringLiteral("12/13/2026")});
    // In the user name <, &, > and the double quotes are escaped, while the apostrophe may stand
    // as it is in element text.
    EXPECT_TRUE(envelope.contains("<CreateEx xmlns=\"XOQ.UA.WebServices\"><jurisdiction>PA</jurisdiction>"
                                  "<userId>CLERK1</userId><cmf>DEMO01</cmf><hardwareId>HW1</hardwareId>"
                                  "<contractName>NMVTIS Inquiry2</contractName><contractRevision>3.0</contractRevision>"
                                  "<username>O'NEIL &lt;&amp;&gt; &quot;JR&quot;</username><din>D1</din>"
                                  "<contractDate>12/13/2026</contractDate></CreateEx>"))
        << envelope.constData();
    // With no values given, the elements are still sent, empty and in order. The names are all
    // lower case here (contractrevision) but not in CreateEx (contractRevision); XML names are
    // case-sensitive, so making them uniform would change the request.
    const QByteArray select = UserAgreementSoap::Envelope(QStringLiteral("SelectEx"), {});
    EXPECT_TRUE(select.contains("<hardwareId></hardwareId><contractrevision></contractrevision><begindate></begindate>"
                                "<enddate></enddate></SelectEx>"));
}

TEST(UserAgreementSoap, TextAnswers)
{
    struct Case {
        QByteArray body;
        bool ok;
        const char* text;
    };
    // ok means that a result was found, not that it was favourable: NOT ACCEPTED is a valid
    // answer. A CreateEx result does not answer a Read, and the word SUCCESS inside a fault or as
    // bare text does not count either.
    const Case cases[] = {
        {Answer("<ReadResponse xmlns=\"XOQ.UA.WebServices\"><ReadResult>SUCCESS</ReadResult></ReadResponse>"), true,
         "SUCCESS"},
        {Answer("<ReadResponse xmlns=\"XOQ.UA.WebServices\"><ReadResult>NOT ACCEPTED</ReadResult></ReadResponse>"),
         true, "NOT ACCEPTED"},
        // No result: never read as an answer, least of all as "SUCCESS".
        {Answer("<ReadResponse xmlns=\"XOQ.UA.WebServices\"></ReadResponse>"), false, ""},
        {Answer("<CreateExResponse><CreateExResult>SUCCESS</CreateExResult></CreateExResponse>"), false, ""},
        {Answer("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>SUCCESS</faultstring></soap:Fault>"), false,
         ""},
        {"SUCCESS", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const kyx::UserAgreementText answer = UserAgreementSoap::ParseText(QStringLiteral("Read"), c.body);
        EXPECT_EQ(answer.ok, c.ok) << c.body.constData();
        EXPECT_EQ(answer.text, QString::fromLatin1(c.text)) << c.body.constData();
        // An error text is present exactly when the answer is not ok, so callers can show it
        // without a further check.
        EXPECT_EQ(answer.error.isEmpty(), c.ok) << c.body.constData();
    }
}

// A selection needs its Results element as well as the list before it counts as an answer.
TEST(UserAgreementSoap, SelectionAnswers)
{
    const kyx::UserAgreementSelection list = UserAgreementSoap::ParseSelection(
        Answer("<SelectExResponse xmlns=\"XOQ.UA.WebServices\"><SelectExResult><ListAgreement>"
               "<UserAgreementCreateRequest><UserId>CLERK1</UserId><UserName>ANN O&apos;NEIL, JR</UserName>"
               "<ContractDate>12/13/2026</ContractDate></UserAgreementCreateRequest>"
               "<UserAgreementCreateRequest><UserId>CLERK2</UserId></UserAgreementCreateRequest>"
               "</ListAgreement><Results>SUCCESS</Results></SelectExResult></SelectExResponse>"));
    ASSERT_TRUE(list.ok) << list.error.toStdString();
    EXPECT_EQ(list.results, QStringLiteral("SUCCESS"));
    // Stops the test unless both entries are there, because the next lines index into the list.
    ASSERT_EQ(list.items.size(), 2);
    EXPECT_EQ(list.items[0].value(QStringLiteral("UserName")), QStringLiteral("ANN O'NEIL, JR"));
    // The second entry has only a user id; a field that was not sent reads as empty text and does
    // not spoil the entry.
    EXPECT_EQ(list.items[1].value(QStringLiteral("HardwareId")), QString());
    // An empty list without Results is an error, so it cannot be taken for a truthful answer that
    // there are no agreements.
    const kyx::UserAgreementSelection noResults = UserAgreementSoap::ParseSelection(
        Answer("<SelectExResponse><SelectExResult><ListAgreement/></SelectExResult></SelectExResponse>"));
    EXPECT_FALSE(noResults.ok);
}

// The region chooses the key in the [URL] section: PROD reads its own key, while TEST and QA both
// read TEST.
TEST(UserAgreementAddress, ByRegionWithoutFallingBack)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("UAWS.ini"));
    {
        // The inner block closes the file, and so writes it to disk, before the address is read
        // from it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[URL]\r\nPROD=\r\nTEST=https://ua-test.example.com/UserAgreement.asmx\r\n");
    }
    QString error;
    EXPECT_EQ(UserAgreementAddress(ini, QStringLiteral("TEST"), &error),
              QStringLiteral("https://ua-test.example.com/UserAgreement.asmx"));
    EXPECT_EQ(UserAgreementAddress(ini, QStringLiteral("QA"), &error),
              QStringLiteral("https://ua-test.example.com/UserAgreement.asmx"));
    EXPECT_TRUE(error.isEmpty());
    // An empty production address is a configuration error, never the test service.
    EXPECT_TRUE(UserAgreementAddress(ini, QStringLiteral("PROD"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("PROD"))) << error.toStdString();
    // Cleared so that the message compared below can only come from the missing file and not from
    // the PROD lookup.
    error.clear();
    EXPECT_TRUE(UserAgreementAddress(dir.filePath(QStringLiteral("missing.ini")), QStringLiteral("TEST"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("No address is set for the user agreement service in %1 (section [URL], key TEST).")
                         .arg(dir.filePath(QStringLiteral("missing.ini"))));
}

// A port that nothing listens on.
quint16 ClosedPort()
{
    // Port 0 lets the system pick a free port. The server is destroyed on return, which closes the
    // port again, so a connection to it is refused at once.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

TEST(UserAgreementService, UnreachableServiceWarnsItsCallerAndCountsAsNothing)
{
    const QString address = QStringLiteral("http://127.0.0.1:%1/UserAgreement.asmx").arg(ClosedPort());
    QStringList warnings, logged;
    // Both lists are captured by reference and must outlive the service. The address comes from a
    // callback, which lets the second service below report a missing setting instead.
    TUserAgreementService service([address](QString*) { return address; }, 2000,
                                  [&warnings](const QString& t) { warnings << t; },
                                  [&logged](const QString& t) { logged << t; });
    TAgreementParty party{QStringLiteral("PA"), QStringLiteral("CLERK1"), QStringLiteral("DEMO01"),
                          QStringLiteral("HW1"),  QStringLiteral("C"),      QStringLiteral("1"),
                          QStringLiteral("ANN"),  QStringLiteral("D1")};
    // No value means the status is unknown, which the caller must keep apart from an agreement
    // that was not accepted.
    EXPECT_EQ(service.Status(party, NMVTIS_AGREEMENT_WARNING), std::nullopt);
    EXPECT_FALSE(service.Record(party, QDate(2026, 12, 13), CONFID_AGREEMENT_WARNING));
    // The service shows the warning each caller passed in, in call order, and not a fixed text of
    // its own. Both failures are logged as well.
    EXPECT_EQ(warnings, (QStringList{NMVTIS_AGREEMENT_WARNING, CONFID_AGREEMENT_WARNING}));
    EXPECT_EQ(logged.size(), 2);
    QString message;
    // The list calls take no warning text; they hand their failure back through the message
    // pointer.
    EXPECT_EQ(service.confidAgreementList({}, &message), std::nullopt);
    EXPECT_EQ(message, AGREEMENT_LIST_ERROR);
    // Not configured: nothing was tried, so the clerk is shown the missing setting, never the connection.
    TUserAgreementService unconfigured([](QString* why) { *why = QStringLiteral("no address"); return QString(); }, 2000,
                                       [&warnings](const QString& t) { warnings << t; },
                                       [&logged](const QString& t) { logged << t; });
    EXPECT_EQ(unconfigured.Status(party, CONFID_AGREEMENT_WARNING), std::nullopt);
    EXPECT_EQ(logged.last(), QStringLiteral("no address"));
    EXPECT_EQ(warnings.last(), QStringLiteral("no address"));
    // Recording follows the same rule as the status: the reason from the address callback replaces
    // the warning passed in.
    EXPECT_FALSE(unconfigured.Record(party, QDate(2026, 12, 13), NMVTIS_AGREEMENT_WARNING));
    EXPECT_EQ(warnings.last(), QStringLiteral("no address"));
    EXPECT_EQ(unconfigured.nmvtisAgreementList({}, &message), std::nullopt);
    EXPECT_EQ(message, QStringLiteral("no address"));
}

// A plain http address on another host is turned down before anything is sent.
TEST(UserAgreementService, CredentialsNeverTravelInClearToAnotherMachine)
{
    QStringList logged;
    TUserAgreementService service([](QString*) { return QStringLiteral("http://ua.example.com/UserAgreement.asmx"); },
                                  2000, {}, [&logged](const QString& t) { logged << t; });
    // An empty party and warning are enough, since the refusal depends on the address alone.
    EXPECT_EQ(service.Status({}, {}), std::nullopt);
    ASSERT_EQ(logged.size(), 1);
    // The log entry has to name https, so whoever reads it knows what to change in the address.
    EXPECT_TRUE(logged[0].contains(QStringLiteral("https"))) << logged[0].toStdString();
}

} // namespace
