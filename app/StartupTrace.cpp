/*
 * Keeps the start's steps in one process-wide list and, if KYX_START_TIMES is set, prints their
 * times to stderr.
 */
#include "StartupTrace.h"

#include <QElapsedTimer>
#include <QtGlobal>
#include <cstdio>

namespace
{

bool Wanted(const QString& setting)
{
    return !setting.isEmpty() && setting != QLatin1String("0");
}

struct TTraceClock {
    QElapsedTimer clock;
    qint64 lastNs = 0;
    bool timed = Wanted(qEnvironmentVariable("KYX_START_TIMES"));
};

TTraceClock& Clock()
{
    static TTraceClock clock;
    // Whichever call comes first starts the clock, so without an earlier StartTraceClock() times
    // count from the first step.
    if (!clock.clock.isValid())
        clock.clock.start();
    return clock;
}

} // namespace

QStringList& StartupTrace()
{
    static QStringList steps;
    return steps;
}

void StartTraceClock()
{
    Clock();
}

void TraceStep(const QString& step)
{
    StartupTrace().append(step);
    TTraceClock& clock = Clock();
    if (!clock.timed)
        return;
    const qint64 now = clock.clock.nsecsElapsed();
    // Milliseconds since the clock's start, then since the previous step: steps at 5 and 12 ms
    // give "12.0 +7.0" for the second.
    std::fprintf(stderr, "start: %.1f +%.1f %s\n", double(now) / 1e6, double(now - clock.lastNs) / 1e6,
                 step.toLocal8Bit().constData());
    std::fflush(stderr);
    clock.lastNs = now;
}
