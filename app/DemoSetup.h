#pragma once
// The --demo switch: on a workstation with no company yet, sets up a demo company and a demo user so that
// the program can be tried without the welcome dialog and without a host account. Nothing else changes.
#include <QString>

class TCustomKYXApplication;

inline const QString kDemoSwitch = QStringLiteral("--demo");
inline const QString kDemoUserId = QStringLiteral("DEMO");
inline const QString kDemoCompanyName = QStringLiteral("Demo Motors");

void SetUpDemoCompany(TCustomKYXApplication& app);
