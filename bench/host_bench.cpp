// links: processing platform_vantrel platform_db Qt6::Network
// One registration row through the host session and the simulated host on loopback: build the record from the
// row, exchange it, parse the answer aside, write it into the row and post it.
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/uDMHost.h"

#include "QtBenchmarkMain.h"
#include <benchmark/benchmark.h>

using namespace kyx;

namespace
{

// Handed by main to RunWithHostSimulator and read when the benchmark sets up its connection.
quint16 g_port = 0;

db::FieldDefList registrationFields()
{
    db::FieldDefList fields{{QStringLiteral("Id"), db::ftInteger, 0, false}};
    for (const TRec& e : TParse::Layout(rtTitle)) {
        const QString name = QString::fromLatin1(e.FName);
        // Section9 is tested by name first, so it is a memo whatever its conversion is. Only
        // fields that match none of the conversions become text, 80 wide.
        if (name == QLatin1String("Section9") || e.FType == ctENC || e.FType == ctEncDate)
            fields.append({name, db::ftMemo, 0, false});
        else if (e.FType == ctDate)
            fields.append({name, db::ftDate, 0, false});
        else if (e.FType == ctCWT || e.FType == ctCNT)
            fields.append({name, db::ftCurrency, 0, false});
        else if (e.FType == ctInt)
            fields.append({name, db::ftInteger, 0, false});
        else
            fields.append({name, db::ftString, 80, false});
    }
    return fields;
}

void BM_RegistrationRowRoundTrip(benchmark::State& state)
{
    QTemporaryDir dir;
    db::Session session;
    session.OpenDatabase(db::Session::dbCompany, dir.path());
    db::CreateTable(session, db::Session::dbCompany, QStringLiteral("Regt.db"), registrationFields(),
                    {{QString(), QStringLiteral("Id"), db::ixPrimary | db::ixUnique}});
    db::Table regt(&session, db::Session::dbCompany, QStringLiteral("Regt.db"));
    regt.Open();
    regt.Append();
    // Wraps the table's current record, so the setText calls below fill the row being appended and
    // must come between Append and Post.
    TDatasetFields row(regt);
    // Thirteen fields of the registration and the table's own key, Id; the other columns are left
    // without a value.
    const std::pair<const char*, const char*> values[] = {
        {"Id", "1"},           {"StateCode", "PA01"},   {"CompanyCode", "DEMO01"},
        {"UserID", "CLERK1"},  {"TransType", "PRLM"},   {"Own1FirstName", "JOHN"},
        {"Own1LastName", "PUBLIC"}, {"Own1Type", "I"},  {"Control", "10000001"},
        {"VehVIN", "1HGCM82633A004352"}, {"PlateExpDate", "2026-05-31"}, {"PlateType", "PC"},
        {"Warranty", "20000"}, {"Section9", "~~~~A;O1|||~"},
    };
    for (const auto& [name, value] : values)
        row.setText(QString::fromLatin1(name), QString::fromLatin1(value));
    regt.Post();

    VantrelConfig config;
    // The port must be in the configuration before the library object is made from it.
    config.port = g_port;
    Vantrel library(config);
    TdmHost host(&library);
    // The session is opened once, before the loop, so connecting is not part of the measured time.
    if (host.InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended) != vtSuccess) {
        state.SkipWithError("no session with hostsim");
        return;
    }
    for (auto _ : state) {
        QString error;
        // The same table is source and target: the answer goes into the row that was sent, and the
        // next round sends that row as the answer left it. Any result but vtGoodPacket ends the
        // benchmark with the session's error text.
        if (host.SendRecord(error, &regt, &regt, rtTitle, rtTitle) != vtGoodPacket) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    host.CloseCommSession();
}
BENCHMARK(BM_RegistrationRowRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithHostSimulator(argc, argv, g_port);
}
