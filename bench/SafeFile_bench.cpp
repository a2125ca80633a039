// links: platform_text
// The cost of one safe in-place write (temporary file, checked flush, sync, rename) of a workstation INI's size,
// against the unchecked QSaveFile write it replaced.
#include "platform/text/SafeFile.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

const QByteArray kIni = QByteArray("[APPLICATION]\r\n") + QByteArray(4000, 'k') + "\r\n";

void BM_WriteFileSafely(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("XOCONFIG.INI"));
    for (auto _ : state)
        benchmark::DoNotOptimize(kyx::WriteFileSafely(path, kIni));
}
BENCHMARK(BM_WriteFileSafely)->Unit(benchmark::kMicrosecond);

void BM_UncheckedSaveFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("XOCONFIG.INI"));
    for (auto _ : state) {
        QSaveFile file(path);
        benchmark::DoNotOptimize(file.open(QIODevice::WriteOnly) && file.write(kIni) == kIni.size() && file.commit());
    }
}
BENCHMARK(BM_UncheckedSaveFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
