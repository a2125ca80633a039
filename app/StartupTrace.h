#pragma once
// The record of what the program block did, in order: units initialised, data modules created, the login,
// the daily run, the first view, and everything released on the way down. Tests read it; the program keeps
// it for the error log of a failed start.
//
// With KYX_START_TIMES set (to anything but empty or 0) each step is also written to stderr as it is reached:
// "start: <ms since the program began> +<ms since the step before> <step>", so that a slow start shows where its
// time goes.
#include <QString>
#include <QStringList>

void TraceStep(const QString& step);
QStringList& StartupTrace();
// Starts the clock the timed steps are measured from (the first step starts it otherwise).
void StartTraceClock();
