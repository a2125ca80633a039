#pragma once
// Runs the benchmarks of a program whose code needs a Qt core application (SQL drivers, application paths).
#include <QCoreApplication>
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

} // namespace kyxbench
