// links: processing Lib platform_vantrel platform_db platform_ui Qt6::Network
// The clerk's marked registrations sent in one session against the simulated host on loopback: per deal, the
// pre-buffer, the completing record built from a copy, the answer written back, and the bookkeeping of the run.
// host_bench's single round trip is the host's own share of each deal.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "Lib/encryption/CDVEncBase.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/records/udmProcessRegt.h"

#include "QtBenchmarkMain.h"
#include "support/FieldCsvDictionary.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kyx;

namespace
{

// Zero until main has gone through RunWithHostSimulator; the benchmark copies it into its
// VantrelConfig, so the port has to be known before the benchmark body runs.
quint16 g_port = 0;

// Takes the certificates without printing them: the report engine is measured by report_bench.
class TNullReports : public IReportService
{
public:
    void setReportSource(TReportSource) override {}
    TReportReturnStatus executeReport(TReportType, const QStringList&, const QStringList*, TReportDestination, int, int,
                                      int, QWidget*) override
    {
        // Success whatever the report type, keys or destination, so a deal is not held up by its
        // certificate.
        return rsSuccessful;
    }
    TDealerInfo dealerInfo() const override { return {}; }
};

// Needs dbCompany already open on the session. The field list is read relative to the executable,
// so the program has to sit in a folder beside bin.
void createTables(db::Session& session)
{
    const TDDCsvFile csv = DDReadCsvFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ddFields.csv"));
    const TDDDictionary dictionary = kyxtest::dictionaryFromFieldCsv(csv);
    // Two layouts serve four files: Regt.db and RegtPg.db get the same fields and indexes, as do
    // the two inquiry files. Only the first entry spells out std::pair, because the element type
    // is deduced from it and the other braces convert to it.
    for (const auto& [logical, file] : {std::pair{"Regt", "Regt.db"}, {"Regt", "RegtPg.db"}, {"Inquiry", "Inquiry.db"},
                                        {"Inquiry", "InquiryArch.db"}}) {
        const TDDTableLayout layout = dictionary.Layout(QLatin1String(logical), QString());
        db::CreateTable(session, db::Session::dbCompany, QLatin1String(file), layout.Fields, layout.Indexes);
    }
}

void BM_ProcessMarkedRegistrations(benchmark::State& state)
{
    const int deals = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    db::Session session;
    session.OpenDatabase(db::Session::dbCompany, dir.path());
    createTables(session);
    // Declared before process, which is given its address: locals are destroyed in reverse order,
    // so the encryptor outlives the table that uses it. The same holds for dir, which the
    // CompanyFolder callback captures by reference.
    TCDVEncBase encryptor;
    encryptor.SetKey(QByteArray(32, '\x5a'));
    TdmProcess process(&session);
    process.tblRegT->SetEncBase(&encryptor);
    process.tblRegT->Open();
    process.CompanyFolder = [&dir] { return dir.path(); };
    VantrelConfig config;
    config.port = g_port;
    Vantrel library(config);
    TdmHost host(&library);
    process.Host = &host;
    // One session is opened before the loop and shared by all iterations, so its setup is not part
    // of the measured time.
    if (host.InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended) != vtSuccess) {
        state.SkipWithError("no session with hostsim");
        return;
    }
    TNullReports reports;
    TRegtRunHooks hooks;
    hooks.Reports = &reports;
    // Kept outside the loop so that control numbers never repeat: the first iteration of 100 deals
    // uses 20000000 to 20000099, the second starts at 20000100. Rows of earlier iterations are not
    // deleted here.
    int next = 20000000;
    for (auto _ : state) {
        // Appending the deals is preparation; the clock runs again just before processRegt.
        state.PauseTiming();
        QStringList controls;
        for (int i = 0; i < deals; ++i) {
            const QString control = QString::number(next++);
            db::Dataset& t = *process.tblRegT;
            t.Append();
            TDatasetFields row(t);
            const std::pair<const char*, QString> values[] = {
                {"StateCode", QStringLiteral("PA01")},   {"CompanyCode", QStringLiteral("DEMO01")},
                {"Own1FirstName", QStringLiteral("JOHN")}, {"Own1LastName", QStringLiteral("PUBLIC")},
                {"Own1Type", QStringLiteral("I")},       {"Control", control},
                {"VehVIN", QStringLiteral("1HGCM82633A004352")}, {"PlateTagCode", QStringLiteral("MA")},
                {"Own1Sex", QStringLiteral("Y")},        {"TransactionStatus", QStringLiteral("O")},
                {"InsAgent", QStringLiteral("KEYSTONE MUTUAL INSURANCES CO GROUP")},
            };
            for (const auto& [name, value] : values)
                row.setEditText(QString::fromLatin1(name), value);
            t.Post();
            controls << control;
        }
        state.ResumeTiming();
        QStringList told;
        processRegt(process, controls, hooks, &told);
        // The list is counted after the run has had it: any size other than the number of deals
        // ends the benchmark as an error, with the messages gathered in told as its text.
        if (controls.size() != deals) {
            state.SkipWithError(("not every deal completed: " + told.join(QStringLiteral("; ")).toStdString()).c_str());
            return;
        }
    }
}
// Three iterations of 100 deals send 300 in all. The reported time is for a whole batch, so divide
// it by 100 for one deal.
BENCHMARK(BM_ProcessMarkedRegistrations)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithHostSimulator(argc, argv, g_port);
}
