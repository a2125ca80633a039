#pragma once
// Runs the benchmarks of a program whose code needs a Qt core application (SQL drivers, application paths).
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace kyxbench
{

inline int RunWithQtApplication(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Runs the benchmarks against the host simulator started on a free loopback port with its demo data; the
// port it chose is stored in `port` before the first benchmark runs. Returns 1 when the simulator won't start.
inline int RunWithHostSimulator(int argc, char** argv, quint16& port)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString portFile = dir.filePath(QStringLiteral("port"));
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/hostsim"),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile,
               QStringLiteral("--demo"), QStringLiteral("--quiet")});
    if (!sim.waitForStarted(5000))
        return 1;
    for (int i = 0; i < 500 && port == 0; ++i) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            port = static_cast<quint16>(f.readAll().trimmed().toUInt());
        if (port == 0)
            QThread::msleep(10);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sim.kill();
    sim.waitForFinished(5000);
    return 0;
}

} // namespace kyxbench
