// links: integration platform_vantrel Qt6::Network
// Recovering 100 deals from the simulated ADP web suite (hostsim on loopback): the whole run, and the program's
// own share of it (requests built, replies read, the ".adp" file made, scrambled and written) without the peer.
#include "integration/AWSRecovery.h"

#include "platform/text/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace
{
// Zero means that the simulator has not reported its port yet; main sets it before a benchmark
// runs.
quint16 g_awsPort = 0;
// Points to the folder owned by main, which outlives the benchmarks.
QTemporaryDir* g_dir = nullptr;

// One line per field of the output: number, type, width and tag. The part of the tag before the
// underscore matches the prefix under which a reply is read, so VIN from the deal reply fills
// Deal_VIN.
const QByteArray kTemplate = "Seq,Type,Width,Tag\r\n1,s,15,Deal_DealNo\r\n2,s,17,Deal_VIN\r\n3,N,12,Deal_CashPrice\r\n"
                             "4,s,1,Deal_Name\r\n5,S,35,Deal_Name1\r\n6,S,20,Deal_FirstName\r\n7,s,35,Owner_Address\r\n"
                             "8,s,35,LienHolder_Name1\r\n9,D,10,Deal_ContractDate\r\n10,s,10,Deal_Age\r\n"
                             "11,s,35,Dealer_HostItemID_01_Contents\r\n";

// Needs g_dir and g_awsPort to be set. It can be called again: existing folders are kept and the
// template is written over with the same bytes.
TAWSRecoverySetup Setup()
{
    QDir().mkpath(g_dir->filePath(QStringLiteral("xml")));
    QDir().mkpath(g_dir->filePath(QStringLiteral("import")));
    kyx::WriteFileSafely(g_dir->filePath(QStringLiteral("PA_ADP.CSV")), kTemplate);
    TAWSRecoverySetup setup;
    setup.Product = {QStringLiteral("QJW"), QStringLiteral("SIMSERVER"), QStringLiteral("51694ECB28"),
                     QStringLiteral("urn:example:eoapi")};
    setup.Host = QStringLiteral("127.0.0.1");
    setup.Port = g_awsPort;
    setup.TimeOutSeconds = 5;
    setup.Groups = {QStringLiteral("SALES")};
    setup.ExchangeDir = g_dir->filePath(QStringLiteral("xml"));
    setup.ImportDir = g_dir->filePath(QStringLiteral("import"));
    setup.TemplatePath = g_dir->filePath(QStringLiteral("PA_ADP.CSV"));
    // Dereferenced without a check, so the default setting has to yield a key.
    setup.Key = *AdpKeyFromSetting(DefaultAdpKeySetting());
    // A fixed day, so that values worked out from it are the same on every run.
    setup.Today = QDate(2026, 3, 10);
    return setup;
}

void BM_Recover100DealsFromThePeer(benchmark::State& state)
{
    const TAWSRecoverySetup setup = Setup();
    TVantrelDmsSocket socket;
    for (auto _ : state) {
        // Built anew for each iteration, because Send writes the outcome into the rows; old ones
        // would arrive already marked as recovered. The socket is shared by all iterations.
        QList<TAWSDealRow> rows;
        for (int i = 0; i < 100; ++i)
            rows << TAWSDealRow{QString::number(1000 + i)};
        TAWSRecovery recovery(setup, socket);
        if (!recovery.Send(rows) || rows.last().Status != aws::Recovered) {
            state.SkipWithError("the recovery did not complete");
            return;
        }
    }
    // 100 deals per iteration as a rate, inverted. The value is in seconds: 0.5 s per iteration
    // gives 0.005, which the console prints as 5m.
    state.counters["per_deal_ms"] =
        benchmark::Counter(100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Wall time, because the work is largely waiting for another process, which CPU time would leave
// out.
BENCHMARK(BM_Recover100DealsFromThePeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The replies a found deal brings, as the peer sends them.
QByteArray Reply(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Result>") + body + QStringLiteral("</Result>")).toUtf8();
}

// Takes the steps of a recovery with canned replies: five requests built and five replies read per
// deal, then one line made, scrambled and written. The replies are the same for all 100 deals; the
// number changes just the requests and the file name.
void BM_OwnShareOf100Deals(benchmark::State& state)
{
    const TAWSRecoverySetup setup = Setup();
    const QByteArray deal = Reply(QStringLiteral(
        "<VehicleSales><ErrorCode>0</ErrorCode><DealNo>1001</DealNo><VIN>1HGCM82633A004352</VIN><CashPrice>28450.00"
        "</CashPrice><CustNo>5001</CustNo><CoCustNo>5002</CoCustNo><FinanceSource>F77</FinanceSource>"
        "<Name1>SMITH JR, JOHN A</Name1><CoName1>SMITH, MARY</CoName1><ContractDate>2026-03-05</ContractDate>"
        "<Age>3</Age></VehicleSales>"));
    const QByteArray dealer = Reply(QStringLiteral("<PRIVLIBFinanceInsurance><HostItemID>01*DNA</HostItemID><Contents>"
                                                   "DEMO MOTORS</Contents></PRIVLIBFinanceInsurance>"));
    const QByteArray customer = Reply(QStringLiteral("<Customer><Name1>SMITH JR, JOHN A</Name1><Address>100 MARKET ST"
                                                     "</Address></Customer>"));
    QByteArray csv;
    // Read once ahead of the loop, so the time per deal has no share of it.
    kyx::ReadTextFileBytes(setup.TemplatePath, &csv, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const QString number = QString::number(1000 + i);
            // Empty for each deal; the five replies then add their tags to it.
            TAITagList tags;
            benchmark::DoNotOptimize(BuildXmlDealRequest(setup.Product, QStringLiteral("SALES"), number));
            ReadAWSReply(deal, QStringLiteral("Deal_"), false, tags);
            benchmark::DoNotOptimize(BuildXmlDealerRequest(setup.Product, QStringLiteral("SALES")));
            ReadAWSReply(dealer, QString(), true, tags);
            // The same customer reply is read three times, and the prefix keeps the tags apart:
            // Address becomes Owner_Address, CoOwner_Address and LienHolder_Address.
            for (const char* prefix : {"Owner_", "CoOwner_", "LienHolder_"}) {
                benchmark::DoNotOptimize(BuildXmlCustomerRequest(setup.Product, QStringLiteral("SALES"), number));
                ReadAWSReply(customer, QLatin1String(prefix), false, tags);
            }
            // Belongs between the last reply and the line: it works on the complete tags, and
            // BuildAdpLine reads what it leaves.
            UpdateAdpMetaData(tags, setup.Today, setup.ShortDateFormat);
            QString why;
            const QByteArray line = BuildAdpLine(csv, tags, why);
            // Later iterations replace the same 100 files, 1000.adp to 1099.adp, so the folder
            // doesn't grow. The cost of the safe write is part of the figure.
            kyx::WriteFileSafely(QDir(setup.ImportDir).filePath(number + QStringLiteral(".adp")), ScrambleAdp(line, setup.Key));
        }
    }
    state.counters["per_deal_ms"] =
        benchmark::Counter(100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OwnShareOf100Deals)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    const QString portFile = dir.filePath(QStringLiteral("aws.port"));
    // Declared after the folder and so destroyed before it; on the early return below, its
    // destructor ends the simulator.
    QProcess sim;
    // Port 0 lets the system choose a free port, which the simulator then writes to the port file.
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/hostsim"),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet"), QStringLiteral("--aws-port-file"),
               portFile});
    // Waits at most 500 x 10 ms = 5 s. A file that is missing or still empty reads as 0 and leads
    // to another try.
    for (int i = 0; i < 500 && g_awsPort == 0; ++i) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            g_awsPort = static_cast<quint16>(file.readAll().trimmed().toUInt());
        if (g_awsPort == 0)
            QThread::msleep(10);
    }
    if (g_awsPort == 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ended and waited for, 2 s at most, so that it is gone before the folder with its port file
    // is removed.
    sim.kill();
    sim.waitForFinished(2000);
    return 0;
}
