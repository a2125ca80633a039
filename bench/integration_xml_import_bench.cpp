// links: integration processing Lib platform_db
// The XML road without the dialog: a CSV DMS file of 1,000 deals through the map-file translator and a style
// sheet into RegtImport, then every staged deal into a new registration row, then the validation pass over
// them. Reported per deal.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "Lib/encryption/CDVEncBase.h"
#include "QtBenchmarkMain.h"
#include "integration/udmdImport.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "processing/records/udmProcess.h"
#include "support/FieldCsvDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using kyx::db::Session;

namespace
{

// Times the import of a generated CSV file by way of a field map and a style sheet, and then the
// validation of the new rows. Each pass builds a fresh directory, database and pair of data
// modules with the benchmark's timer paused, and writes the map, the style sheet and the CSV file
// where the settings point. ImportXML does the translating, staging and copying in one call, so
// these share one figure; ValidateImported then works on its result and is clocked apart.
constexpr int kDeals = 1000;

// The ten fields stand in the order of the ten columns DmsFile writes, though the names differ:
// the column Last is Own1LastName here. A column added or moved there must be changed here too.
// HeaderLines=1 accounts for the title line.
const QByteArray kMap = "FieldDelimiter=,\nHeaderLines=1\nField=Control\nField=Own1LastName\nField=Own1FirstName\n"
                        "Field=OwnAddress1\nField=OwnZIP\nField=VehVIN\nField=VehOdom\nField=Lien1Amount\n"
                        "Field=Lien1Date\nField=Lien1LastName\n";

// Wraps each Records/Record in a REGT element under DEALS and copies its child elements unchanged,
// so the element names that go in are also the ones that come out.
const QByteArray kStyle = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><DEALS><xsl:for-each select="Records/Record"><REGT><xsl:copy-of select="*"/></REGT></xsl:for-each></DEALS></xsl:template>
</xsl:stylesheet>
)";

TDDDictionary ShippedDictionary()
{
    const TDDCsvFile csv =
        DDReadCsvFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ddFields.csv"));
    return kyxtest::dictionaryFromFieldCsv(csv);
}

QByteArray DmsFile()
{
    QByteArray text = "Control,Last,First,Address,Zip,VIN,Odometer,Amount,Date,Bank\r\n";
    // The name holds a comma, as in "SMITH, 100001", and is quoted for that reason; without the
    // quotes the row would split into eleven columns instead of ten.
    for (int i = 1; i <= kDeals; ++i)
        text += QStringLiteral("%1,\"SMITH, %1\",JOHN,12 MAIN ST,17101,1HGCM82633A%2,12345,15000.50,03012026,BANK ONE\r\n")
                    .arg(100000 + i)
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .toLatin1();
    return text;
}

// Replaces the content of an existing file. A failed open is not reported here; it can only show
// later, in the check of the deal counts.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void BM_XmlRoadWithoutDialog(benchmark::State& state)
{
    const TDDDictionary dictionary = ShippedDictionary();
    const QByteArray dms = DmsFile();
    double importMs = 0, validateMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Session session;
        session.OpenDatabase(Session::dbCompany, dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("TBLS")));
        // Must exist before the CSV file is written, since QFile creates a file but not its
        // directory.
        QDir().mkpath(dir.filePath(QStringLiteral("dms")));
        session.OpenDatabase(Session::dbTbls, dir.filePath(QStringLiteral("TBLS")));
        kyx::db::CreateTable(session, Session::dbTbls, QStringLiteral("ZipCodes.db"),
                             {kyx::db::FieldDef{QStringLiteral("zipcode"), kyx::db::ftString, 5, false},
                              kyx::db::FieldDef{QStringLiteral("state"), kyx::db::ftString, 2, false}},
                             {{QStringLiteral("ixZip"), QStringLiteral("zipcode"), {}}});
        // 17101 is the one ZIP in the generated file, and its state agrees with the StateCode set
        // below.
        session.ExecSQL(QStringLiteral("insert into ZipCodes (zipcode, state) values ('17101', 'PA')"), {}, Session::dbTbls);
        // RegtImport, where the deals are staged, has the same Regt layout as the tables for the
        // final rows.
        for (const char* table : {"Regt.db", "RegtPg.db", "RegtImport.db"}) {
            const TDDTableLayout layout = dictionary.Layout(QStringLiteral("Regt"), QString());
            kyx::db::CreateTable(session, Session::dbCompany, QString::fromLatin1(table), layout.Fields, layout.Indexes);
        }
        // Declared before the modules, which receive its address, so that it is destroyed after
        // them.
        TCDVEncBase encryptor;
        encryptor.SetKey(QByteArray(32, '\x33'));
        auto process = std::make_unique<TdmProcess>(&session);
        process->tblRegT->SetEncBase(&encryptor);
        auto import = std::make_unique<TdmdImport>(process.get(), &session);
        import->tblRegt->SetEncBase(&encryptor);
        // Read through a lambda that holds a reference, so it must outlive import; the explicit
        // reset at the end of the pass sees to that.
        TImportSettings settings;
        settings.ImportExtension = QStringLiteral("CSV");
        settings.ImportDir = dir.filePath(QStringLiteral("dms")) + QStringLiteral("/");
        settings.ImportXMLFile = dir.filePath(QStringLiteral("deals.map"));
        settings.ImportXSLTFile = dir.filePath(QStringLiteral("deals.xsl"));
        settings.CompanyPath = dir.path() + QStringLiteral("/");
        settings.StateCode = QStringLiteral("PA");
        settings.ActiveCompanyId = 1;
        settings.ShowImportedRecords = false;
        import->SettingsSource = [&] { return settings; };
        import->LogLine = [](const QString&) {};
        Write(settings.ImportXMLFile, kMap);
        Write(settings.ImportXSLTFile, kStyle);
        Write(settings.ImportDir + QStringLiteral("deals.csv"), dms);
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const int imported = import->ImportXML();
        importMs += double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        QString first;
        const int validated = import->Deals()->ValidateImported(first);
        validateMs += double(clock.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        // Either count falling short marks the run as failed, because the averages assume that all
        // 1,000 deals went through both phases.
        if (imported != kDeals || validated != kDeals)
            state.SkipWithError("not every deal was imported and validated");
        import.reset();
        process.reset();
        state.ResumeTiming();
    }
    // With three passes this is 3,000, so 6000 ms of import would be shown as 2 ms per deal.
    const double runs = double(state.iterations()) * kDeals;
    state.counters["stage_and_copy_ms_per_deal"] = importMs / runs;
    state.counters["validate_ms_per_deal"] = validateMs / runs;
    state.counters["total_ms_per_deal"] = (importMs + validateMs) / runs;
}
BENCHMARK(BM_XmlRoadWithoutDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The dictionary path comes from applicationDirPath, which needs a Qt application, so the
// library's plain main would not do.
int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
