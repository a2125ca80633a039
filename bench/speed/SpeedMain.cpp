// links: Qt6::Widgets
// One program for every speed figure, each printed beside its baseline measured in the same run (plain SQLite
// on the same file, a `stat`, a raw TCP echo, an empty Qt window's start), so that a change shows its cost at
// once. The figures live in the other files of this folder; the window system defaults to offscreen.
#include "SpeedMain.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace kyxspeed
{
namespace
{

struct Simulator
{
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    ~Simulator()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

std::unique_ptr<Simulator>& TheSimulator()
{
    static std::unique_ptr<Simulator> sim;
    return sim;
}

} // namespace

quint16 HostPort()
{
    auto& sim = TheSimulator();
    if (sim)
        return sim->port;
    sim = std::make_unique<Simulator>();
    const QString portFile = sim->dir.filePath(QStringLiteral("port"));
    sim->process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/hostsim"),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile,
                        QStringLiteral("--demo"), QStringLiteral("--quiet")});
    if (!sim->process.waitForStarted(5000))
        return 0;
    for (int i = 0; i < 500 && sim->port == 0; ++i) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            sim->port = static_cast<quint16>(f.readAll().trimmed().toUInt());
        if (sim->port == 0)
            QThread::msleep(10);
    }
    return sim->port;
}

std::vector<long> RowCounts()
{
    bool ok = false;
    const long cap = qEnvironmentVariableIntValue("KYX_SPEED_MAX_ROWS", &ok);
    std::vector<long> counts;
    for (long n : {10000L, 100000L, 1000000L})
        if (!ok || n <= cap)
            counts.push_back(n);
    return counts;
}

void AtRowCounts(benchmark::internal::Benchmark* figure)
{
    for (long rows : RowCounts())
        figure->Arg(rows);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace kyxspeed

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kyxspeed::TheSimulator().reset();
    return 0;
}
