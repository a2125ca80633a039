// links: integration processing Lib platform_db
// The buffer road without the dialog: 1,000 deals from FBuffer.txt into new registration rows (each row durable,
// its id drawn under the write lock), then the validation pass over them. Reported per deal.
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

// Times the import of a generated text buffer into an empty company, and the validation of what
// was imported. Each pass sets up its own directory, session, tables and data modules with the
// benchmark's timer paused, writes the buffer file, then runs DoImport and ValidateImported one
// after the other, since the second works on the rows the first made. A separate clock adds up the
// two phases, and the totals are divided by the number of deals at the end.
constexpr int kDeals = 1000;

// Needs a running Qt application, because the path to the field list is taken from the program's
// own directory.
TDDDictionary ShippedDictionary()
{
    const TDDCsvFile csv =
        DDReadCsvFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ddFields.csv"));
    return kyxtest::dictionaryFromFieldCsv(csv);
}

QByteArray BufferText()
{
    QByteArray text;
    // The first arg fills every %1 and the second the %2. Deal 1 gets control 100001, name
    // SMITH100001, id D100001 and VIN 1HGCM82633A000001, so no two deals share any of these. A
    // pair whose value contains blanks is quoted as a whole, name included.
    for (int i = 1; i <= kDeals; ++i) {
        text += QStringLiteral("imp_Control=%1,imp_DealType=R,imp_Buyer1LastName=SMITH%1,imp_Buyer1FirstName=JOHN,"
                               "imp_Buyer1Id=D%1,\"imp_BuyerAddress1=12 MAIN ST\",imp_BuyerZip=17101,"
                               "imp_BuyerCity=HARRISBURG,imp_VehVIN=1HGCM82633A%2,imp_VehOdomReading=12345,"
                               "imp_PurchaseDate=03/01/2026,imp_PurchasePrice=15000.50,imp_Lien1Code=F1,"
                               "\"imp_Lien1LastName=BANK ONE\",imp_Lien1ZIP=10001\r\n")
                    .arg(100000 + i)
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .toLatin1();
    }
    return text;
}

void BM_ImportBufferWithoutDialog(benchmark::State& state)
{
    const TDDDictionary dictionary = ShippedDictionary();
    const QByteArray buffer = BufferText();
    double importMs = 0, validateMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Session session;
        session.OpenDatabase(Session::dbCompany, dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("TBLS")));
        session.OpenDatabase(Session::dbTbls, dir.filePath(QStringLiteral("TBLS")));
        kyx::db::CreateTable(session, Session::dbTbls, QStringLiteral("ZipCodes.db"),
                             {kyx::db::FieldDef{QStringLiteral("zipcode"), kyx::db::ftString, 5, false},
                              kyx::db::FieldDef{QStringLiteral("state"), kyx::db::ftString, 2, false}},
                             {{QStringLiteral("ixZip"), QStringLiteral("zipcode"), {}}});
        // Covers the two ZIP codes the buffer uses, 17101 for the buyer and 10001 for the lien; a
        // new ZIP in BufferText needs a row here as well.
        session.ExecSQL(QStringLiteral("insert into ZipCodes (zipcode, state) values ('17101', 'PA'), ('10001', 'NY')"),
                        {}, Session::dbTbls);
        for (const char* table : {"Regt.db", "RegtPg.db"}) {
            const TDDTableLayout layout = dictionary.Layout(QStringLiteral("Regt"), QString());
            kyx::db::CreateTable(session, Session::dbCompany, QString::fromLatin1(table), layout.Fields,
                                 layout.Indexes);
        }
        // One encryptor with one key serves the table objects of both modules. They are given its
        // address, so it is declared ahead of them and outlives them.
        TCDVEncBase encryptor;
        encryptor.SetKey(QByteArray(32, '\x33'));
        auto process = std::make_unique<TdmProcess>(&session);
        process->tblRegT->SetEncBase(&encryptor);
        auto import = std::make_unique<TdmdImport>(process.get(), &session);
        import->tblRegt->SetEncBase(&encryptor);
        // The SettingsSource lambda captures this by reference, so it has to stay alive as long as
        // import can call it; import is reset before the pass ends.
        TImportSettings settings;
        settings.ImportExtension.clear(); // no plug-in call: the buffer is there already
        settings.CompanyPath = dir.path() + QStringLiteral("/");
        settings.ImportPath = dir.path() + QStringLiteral("/IMPORT/");
        settings.ShowImportedRecords = false;
        import->SettingsSource = [&] { return settings;
    };
    import->LogLine = [](const QString&){};
    QFile file(dir.filePath(QStringLiteral("FBuffer.txt")));
    if (!file.open(QIODevice::WriteOnly))
        state.SkipWithError("cannot write the buffer");
    file.write(buffer);
    file.close();
    state.ResumeTiming();

    // The benchmark's timer gives one figure for the whole pass, so this clock is restarted
    // between the phases to tell them apart.
    QElapsedTimer clock;
    clock.start();
    const int imported = import->DoImport();
    importMs += double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    QString first;
    const int validated = import->Deals()->ValidateImported(first);
    validateMs += double(clock.nsecsElapsed()) / 1e6;

    state.PauseTiming();
    // The averages below divide by kDeals, so they would mean nothing if either phase had handled
    // fewer deals.
    if (imported != kDeals || validated != kDeals)
        state.SkipWithError("not every deal was imported and validated");
    import.reset();
    // Comes after import has gone, because import was given a raw pointer to process.
    process.reset();
    state.ResumeTiming();
}
// Three passes of 1,000 deals make 3,000, so an importMs of 1500 would be reported as 0.5 ms per
// deal.
const double runs = double(state.iterations()) * kDeals;
state.counters["import_ms_per_deal"] = importMs / runs;
state.counters["validate_ms_per_deal"] = validateMs / runs;
state.counters["total_ms_per_deal"] = (importMs + validateMs) / runs;
} // namespace
// The count is fixed because the library would otherwise choose it, and every pass creates a whole
// set of tables.
BENCHMARK(BM_ImportBufferWithoutDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
