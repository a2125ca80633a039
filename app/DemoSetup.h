#pragma once
// The --demo switch: on a workstation with no company yet, sets up a demo company and a demo user so that
// the program can be tried without the welcome dialog and without a host account. Nothing else changes.
#include <QString>

class TCustomKYXApplication;

inline const QString kDemoSwitch = QStringLiteral("--demo");
// The simulated host's demo company and its clerk (tools/hostsim --demo).
inline const QString kDemoUserId = QStringLiteral("CLERK1");
inline const QString kDemoCompanyCode = QStringLiteral("DEMO01");
inline const QString kDemoCompanyName = QStringLiteral("DEMO MOTORS");

void SetUpDemoCompany(TCustomKYXApplication& app);
