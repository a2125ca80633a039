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

} // namespace kyxspeed
