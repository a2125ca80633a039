// links: framework platform_db
// Drawing control numbers from the company table: each draw reads the stored number and writes its successor
// inside one durable write transaction (so that workstations sharing the table never take the same number).
#include "framework/cCompany.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "QtBenchmarkMain.h"
#include "support/FakeCompanyHost.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kyx::db;

namespace
{

void BM_DrawControlNumbers(benchmark::State& state)
{
    QTemporaryDir dir;
    Session session;
    session.OpenDatabase(Session::dbData, dir.path());
    FieldDefList fields{{QStringLiteral("Id"), ftSmallint, 0, false}};
    for (const char* name :
         {"CompType", "XOQCode", "DMVCode", "DMVLicense", "Name1",   "Name2", "Address1", "Address2",
          "City",     "County",  "State",   "ZIP",        "Contact", "Phone", "PhoneFax", "PhoneModem",
          "MaxPrice", "CompM1",  "CompM2",  "CompM3",     "CompL1",  "CompS8"})
        fields << FieldDef{QString::fromLatin1(name), ftString, 30, false};
    for (const char* name : {"UseAutoControl", "UseInqAutoControl", "OvernightDone"})
        fields << FieldDef{QString::fromLatin1(name), ftBoolean, 0, false};
    CreateTable(session, Session::dbData, QStringLiteral("Company.db"), fields,
                {{QString(), QStringLiteral("Id"), ixPrimary}});
    session.ExecSQL(QStringLiteral("insert into Company (Id, Name1, CompM1) values (1, 'Bench', 'A0000000')"));
    kyxtest::FakeCompanyHost host;
    host.dataPath = dir.path() + QStringLiteral("/");
    TCompany company(host, &session);
    company.SetId(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(company.IncControlNumber());
    state.counters["last"] = double(company.ControlNumber().size());
}
BENCHMARK(BM_DrawControlNumbers)->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
