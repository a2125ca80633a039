#pragma once
// The record of what the program block did, in order: units initialised, data modules created, the login,
// the daily run, the first view, and everything released on the way down. Tests read it; the program keeps
// it for the error log of a failed start.
#include <QString>
#include <QStringList>

void TraceStep(const QString& step);
QStringList& StartupTrace();
