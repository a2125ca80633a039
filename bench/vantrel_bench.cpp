// links: platform_vantrel Qt6::Network
// One registration record through the simulated host on loopback: send, host answer, receive.
#include "platform/vantrel/Vantrel.h"

#include "QtBenchmarkMain.h"
#include <benchmark/benchmark.h>

using namespace kyx;

namespace
{

// A preliminary registration record of the demo company's vehicle on record.
const char Record[] = "PA01$DEMO01$$CLERK1$$PRLM^$JOHN$$PUBLIC$I^^^$$10000001$$$$$$$$$$$$500000$$$$$2000000^"
                      "$$$$1HGCM82633A004352^$20260531$$$$$$$$$$$$PC^^~~~~A;O1|||~%";

quint16 g_port = 0;

void BM_LoopbackRoundTrip(benchmark::State& state)
{
    VantrelConfig config;
    config.port = g_port;
    Vantrel library(config);
    if (library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), QStringLiteral("1.0"),
                                       QStringLiteral("DEMO01")) != vtSuccess) {
        state.SkipWithError("no session with hostsim");
        return;
    }
    const QByteArray record(Record);
    for (auto _ : state) {
        VantrelAnswer answer = library.VantrelXoqHostSendRcv(record, QStringLiteral("DEMO01"), QStringLiteral("T01"));
        if (answer.result != vtGoodPacket) {
            state.SkipWithError("exchange failed");
            return;
        }
        benchmark::DoNotOptimize(answer);
    }
    library.VantrelXoqHostClose();
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithHostSimulator(argc, argv, g_port);
}
