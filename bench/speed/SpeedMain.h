#pragma once
// What the figures of the speed program share: the simulated host (started once, on first use) and the row
// counts every table-size figure is measured at.
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <vector>

namespace kyxspeed
{

// The loopback port of the host simulator with its demo data, started on first call and stopped when the
// program ends; 0 when it will not start.
quint16 HostPort();

// The table sizes a figure is measured at: 10,000, 100,000 and 1,000,000 rows, or only those up to
// KYX_SPEED_MAX_ROWS when that is set (a quick run on a small machine).
std::vector<long> RowCounts();

// Registers a figure once at each of RowCounts() (its argument).
void AtRowCounts(benchmark::internal::Benchmark* figure);

// The middle value of a figure's samples (the upper one of an even count), 0 when there are none: unlike the mean,
// it leaves out a sample the machine happened to slow down.
double Median(std::vector<double> values);

} // namespace kyxspeed
