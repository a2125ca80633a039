// links: platform_vindecoder Qt6::Sql
// One VIN decoded from the public vPIC data (build/bin/vpic/vpic.lite.db, or KYX_VPIC_DB), as the local decoder
// does it for each VIN a clerk types.
#include "platform/vindecoder/VinDecoderLibrary.h"

#include "QtBenchmarkMain.h"
#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

using namespace kyx::vin;

namespace
{

QString DataFile()
{
    const QString env = qEnvironmentVariable("KYX_VPIC_DB");
    return env.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/vpic/vpic.lite.db"))
                         : env;
}

void Decode(benchmark::State& state, const char* vin)
{
    VinDecoderLibrary library(DataFile());
    if (!library.available()) {
        state.SkipWithError("no vPIC data");
        return;
    }
    TInBuf in;
    in.fill(' ');
    std::copy(vin, vin + 17, in.begin() + 8);
    TOutBuf out;
    for (auto _ : state) {
        library.microvin(in, out, 'B');
        benchmark::DoNotOptimize(out);
    }
}

void BM_DecodeCar(benchmark::State& state)
{
    Decode(state, "4T1BF1FK2CU500000");
}
BENCHMARK(BM_DecodeCar)->Unit(benchmark::kMillisecond);

void BM_DecodePickup(benchmark::State& state)
{
    Decode(state, "1FTFW1ET9DFC10312");
}
BENCHMARK(BM_DecodePickup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
