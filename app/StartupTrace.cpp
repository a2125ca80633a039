#include "StartupTrace.h"

QStringList& StartupTrace()
{
    static QStringList steps;
    return steps;
}

void TraceStep(const QString& step)
{
    StartupTrace().append(step);
}
