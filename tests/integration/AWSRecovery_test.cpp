// The recovery loop against the simulated web-suite peer (hostsim, a separate process): the groups tried, the
// requests sent, the ".adp" files written, and every way a deal can end.
#include "integration/AWSRecovery.h"

#include "hostsim/HostSimProcess.h"
#include "platform/text/SafeFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{
// The rows fix the order of the fields in the ".adp" line, so the line expected for deal 1001 must
// change with them. The fifth column is a note for the reader.
const QByteArray kTemplate = "Seq,Type,Width,Tag,Meaning\r\n"
                             "1,s,15,Deal_DealNo,Deal number\r\n"
                             "2,s,17,Deal_VIN,VIN\r\n"
                             "3,N,12,Deal_CashPrice,Cash price\r\n"
                             "4,s,1,Deal_Name,Buyer type\r\n"
                             "5,S,35,Deal_Name1,Buyer last name\r\n"
                             "6,S,20,Deal_FirstName,Buyer first name\r\n"
                             "7,s,35,Owner_Address,Buyer street\r\n"
                             "8,s,35,LienHolder_Name1,Lienholder\r\n"
                             "9,s,35,Lessor_Name1,Lessor\r\n"
                             "10,D,10,Deal_ContractDate,Sale date\r\n"
                             "11,s,10,Deal_Age,Deal date\r\n"
                             "12,s,35,Dealer_HostItemID_01_Contents,Dealer\r\n"
                             "13,s,20,Deal_Model,Model\r\n";

// Each test gets its own folder, peer process and socket. The order of the members matters: the
// peer's arguments need the folder, and the port is known only after the peer has started. In
// reverse order, the peer is gone before its folder is removed.
struct Recovery {
    kyxtest::ScratchDir dir;
    kyxtest::HostSimProcess sim{{QStringLiteral("--aws-port-file"), dir.file(QStringLiteral("aws.port")),
                                 QStringLiteral("--aws-log"), dir.file(QStringLiteral("aws.log"))}};
    // The peer picks its port and writes it to a file, so this waits for the file before anything
    // tries to connect.
    quint16 port = static_cast<quint16>(kyxtest::HostSimProcess::waitForPortFile(dir.file(QStringLiteral("aws.port"))).toUInt());
    TVantrelDmsSocket socket;
    QStringList log, shown;
    TAWSRecoverySetup setup;

    Recovery()
    {
        QDir().mkpath(dir.file(QStringLiteral("xml")));
        QDir().mkpath(dir.file(QStringLiteral("import")));
        dir.write(QStringLiteral("PA_ADP.CSV"), kTemplate);
        setup.Product = {QStringLiteral("QJW"), QStringLiteral("SIMSERVER"), QStringLiteral("51694ECB28"),
                         QStringLiteral("urn:example:eoapi")};
        setup.Host = QStringLiteral("127.0.0.1");
        setup.Port = port;
        // A deal the peer does not answer costs the full time limit, so it is kept short.
        setup.TimeOutSeconds = 1;
        // SERVICE comes first although deal 1001 is in SALES, so that the search has to go on
        // after a group without the deal.
        setup.Groups = {QStringLiteral("SERVICE"), QStringLiteral("SALES")};
        setup.ExchangeDir = dir.file(QStringLiteral("xml"));
        setup.ImportDir = dir.file(QStringLiteral("import"));
        setup.TemplatePath = dir.file(QStringLiteral("PA_ADP.CSV"));
        // The value is taken without a check; the scrambling test of the documents asserts that
        // the default setting gives a key.
        setup.Key = *AdpKeyFromSetting(DefaultAdpKeySetting());
        setup.Today = QDate(2026, 3, 10);
        // The callbacks hold the address of this object, so a Recovery must stay where it was
        // built and not be copied.
        setup.Log = [this](const QString& line) { log << line; };
        setup.Show = [this](const QString& line) { shown << line; };
    }
    // The rows start with just a deal number and come back with the status filled in. A new
    // TAWSRecovery is made for each call, so changes a test makes to setup take effect and the
    // request count covers this call alone.
    QList<TAWSDealRow> send(const QStringList& deals, int* requests = nullptr, bool* connected = nullptr)
    {
        QList<TAWSDealRow> rows;
        for (const QString& d : deals)
            rows << TAWSDealRow{d};
        TAWSRecovery recovery(setup, socket);
        const bool ok = recovery.Send(rows);
        if (requests)
            *requests = recovery.RequestCount();
        if (connected)
            *connected = ok;
        return rows;
    }
    QStringList peerLog() const
    {
        // The peer ends its lines with a line feed; skipping empty parts keeps the last one from
        // adding an extra entry.
        return QString::fromUtf8(dir.read(QStringLiteral("aws.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString adp(const QString& deal) const
    {
        // Scrambling a second time with the same key gives back the plain line.
        return QString::fromLatin1(ScrambleAdp(dir.read(QStringLiteral("import/") + deal + QStringLiteral(".adp")), setup.Key));
    }
};
} // namespace

TEST(AWSRecovery, ADealFoundInTheSecondGroupIsWrittenScrambled)
{
    Recovery r;
    int requests = 0;
    const auto rows = r.send({QStringLiteral("1001")}, &requests);
    EXPECT_EQ(rows.first().Status, aws::Recovered);
    EXPECT_EQ(requests, 6); // two groups, the dealer, owner, co-owner and lienholder
    const QStringList peer = r.peerLog();
    // The indexes below need six entries, so the test stops here if there are fewer.
    ASSERT_EQ(peer.size(), 6) << peer.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(peer.at(0), QStringLiteral("GetSet VehicleSales SERVICE WITH ID = \"1001\" ||1"));
    EXPECT_EQ(peer.at(1), QStringLiteral("GetSet VehicleSales SALES WITH ID = \"1001\" ||1"));
    // Once SALES has answered with the deal, the remaining requests go to that group and SERVICE
    // is not asked again.
    EXPECT_EQ(peer.at(2), QStringLiteral("GetSet PRIVLIBFinanceInsurance SALES 'DNA'"));
    EXPECT_EQ(peer.at(3), QStringLiteral("Get Customer SALES 4*5001"));
    EXPECT_EQ(peer.at(4), QStringLiteral("Get Customer SALES 4*5002"));
    EXPECT_EQ(peer.at(5), QStringLiteral("Get Customer SALES 3*F77"));
    // The fields follow the template: the price has lost its point, the buyer's name is split with
    // type I, and the deal date 03/07/2026 is three days before Today. This deal has no lessor, so
    // that field is empty.
    EXPECT_EQ(r.adp(QStringLiteral("1001")),
              QStringLiteral(R"("1001","1HGCM82633A004352","2845000","I","SMITH JR","JOHN","100 MARKET ST",)"
                             R"("KEYSTONE AUTO FINANCE F77","","03/05/2026","03/07/2026","DEMO MOTORS","ACCORD  EX-L")"));
    // A plain line would begin with a quote and 100, so equal first bytes would mean the file was
    // written unscrambled.
    EXPECT_NE(r.dir.read(QStringLiteral("import/1001.adp")).left(4), QByteArray("\"100"));
    // Nothing on disk holds the product server's password.
    for (const QString& name : QDir(r.setup.ExchangeDir).entryList(QDir::Files))
        EXPECT_FALSE(r.dir.read(QStringLiteral("xml/") + name).contains("<Password>")) << name.toStdString();
    // A request contains the password, so the last one must not stay in the exchange folder, while
    // replies are kept there.
    EXPECT_FALSE(QFile::exists(QDir(r.setup.ExchangeDir).filePath(QStringLiteral("XML_Last_Request.xml"))));
    EXPECT_TRUE(QFile::exists(QDir(r.setup.ExchangeDir).filePath(QStringLiteral("XML_LienHolder_Reply.xml"))));
}

TEST(AWSRecovery, ALeaseReusesTheLienholderReply)
{
    Recovery r;
    // With a single group no request is spent on searching, which leaves the count to the parties
    // of the deal.
    r.setup.Groups = {QStringLiteral("SALES")};
    int requests = 0;
    const auto rows = r.send({QStringLiteral("9001")}, &requests);
    EXPECT_EQ(rows.first().Status, aws::Recovered);
    EXPECT_EQ(requests, 5) << "the deal, then four requests, not five";
    // Lienholder and lessor are neighbouring fields of the template, so the same name must appear
    // twice in a row.
    EXPECT_TRUE(r.adp(QStringLiteral("9001")).contains(QStringLiteral(R"("KEYSTONE AUTO FINANCE F77","KEYSTONE AUTO FINANCE F77")")));
    // The lessor's file is a byte-for-byte copy of the lienholder's reply, under the extension
    // txt.
    EXPECT_EQ(r.dir.read(QStringLiteral("xml/XML_Lessor_Reply.txt")), r.dir.read(QStringLiteral("xml/XML_LienHolder_Reply.xml")));
}

TEST(AWSRecovery, EveryWayADealCanEnd)
{
    // All deals go out in one call, with a good one last, so that each failure before it has the
    // chance to disturb the connection or the loop.
    Recovery r;
    const auto rows = r.send({QStringLiteral("ABC"), QStringLiteral("ERR1"), QStringLiteral("12/3"),
                              QStringLiteral("SILENT1"), QStringLiteral("JUNK1"), QStringLiteral("1002")});
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.at(0).Status, aws::NotFound);
    EXPECT_EQ(rows.at(1).Status, aws::Problem);
    // The number is refused as typed and not cleaned to 123, which could be somebody else's deal.
    EXPECT_EQ(rows.at(2).Status, aws::BadNumber);
    EXPECT_EQ(rows.at(3).Status, aws::Problem);
    EXPECT_EQ(rows.at(4).Status, aws::Recovered) << "a long reply that is no XML: its size alone decides";
    EXPECT_EQ(rows.at(5).Status, aws::Recovered) << "a silent deal does not spoil the next one";
    for (const QString& line : r.peerLog())
        EXPECT_FALSE(line.contains(QStringLiteral("12/3"))) << "a bad deal number is never sent";
    EXPECT_TRUE(r.log.join(QLatin1Char('|')).contains(QStringLiteral("Timeout while waiting for XML reply.")));
    EXPECT_TRUE(r.shown.contains(QStringLiteral("XML Scanner could not initialized ")));
    EXPECT_FALSE(QFile::exists(r.dir.file(QStringLiteral("import/ABC.adp"))));
    EXPECT_TRUE(QFile::exists(r.dir.file(QStringLiteral("import/1002.adp"))));
}

TEST(AWSRecovery, NoGroupsNoConnectionAndABrokenTemplate)
{
    Recovery r;
    r.setup.Groups.clear();
    // Without groups there is nothing to ask, yet each row still gets a status of its own.
    auto rows = r.send({QStringLiteral("1001"), QStringLiteral("1002")});
    EXPECT_EQ(rows.at(0).Status, aws::NoGroups);
    EXPECT_EQ(rows.at(1).Status, aws::NoGroups);

    r.setup.Groups = {QStringLiteral("SALES")};
    // The row lacks its width and tag, so the deal is found but no line can be built from it.
    r.dir.write(QStringLiteral("PA_ADP.CSV"), "Seq,Type,Width,Tag\r\n1,s\r\n");
    rows = r.send({QStringLiteral("1003")});
    EXPECT_EQ(rows.first().Status, aws::NotWritten);
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    EXPECT_TRUE(QDir(r.setup.ImportDir).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file";

    r.setup.Port = kyxtest::HostSimProcess::deadPort();
    // Preset to the opposite of the expected answer, so the check proves that Send reported the
    // failure.
    bool connected = true;
    rows = r.send({QStringLiteral("1004")}, nullptr, &connected);
    EXPECT_FALSE(connected);
    // When the connection fails the row keeps the status it was created with, so it can be told
    // from a deal that was tried.
    EXPECT_EQ(rows.first().Status, QStringLiteral("Unsent"));
    EXPECT_TRUE(r.shown.contains(QStringLiteral("Could not connect to Host DMS IP Address 127.0.0.1")));
}
