// links: platform_ini
// Every settings read looks at the file (a `stat`; it is parsed again only when it changed) and every write goes
// through at once: how much does one access of a workstation INI of realistic size cost?
#include "platform/ini/IniFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

// A workstation INI of about a hundred keys and a few company sections.
QString makeIni(const QTemporaryDir& dir)
{
    kyx::IniFile ini(dir.filePath(QStringLiteral("XOCONFIG.INI")));
    for (int i = 0; i < 100; ++i)
        ini.writeString(u"APPLICATION", QStringLiteral("Setting%1").arg(i), QStringLiteral("value %1").arg(i));
    for (int c = 0; c < 5; ++c)
        for (int i = 0; i < 10; ++i)
            ini.writeString(QStringLiteral("C%1").arg(c), QStringLiteral("Key%1").arg(i), QStringLiteral("v"));
    return ini.fileName();
}

void BM_ReadOneSetting(benchmark::State& state)
{
    QTemporaryDir dir;
    const kyx::IniFile ini(makeIni(dir));
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.readInteger(u"APPLICATION", u"Setting99", 0));
}
BENCHMARK(BM_ReadOneSetting);

void BM_WriteOneSetting(benchmark::State& state)
{
    QTemporaryDir dir;
    kyx::IniFile ini(makeIni(dir));
    int n = 0;
    for (auto _ : state)
        ini.writeInteger(u"APPLICATION", u"Setting50", ++n);
}
BENCHMARK(BM_WriteOneSetting);

} // namespace

BENCHMARK_MAIN();
