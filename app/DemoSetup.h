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

// The file in the data root that holds a demo installation's support key as hex.
inline const QString kDemoSupportKeyFile = QStringLiteral("DemoSupportKey.txt");

// A demo installation has no support desk that holds its key, so it makes its own: once, at random, kept sealed
// in the workstation settings like any support key, and written as hex to keyFile, from which the installation's
// administrator computes the code of the day with the supportcode tool. A workstation that holds a key keeps it
// (keyFile is then left as it is). False with the reason in why when no key could be stored.
bool SetUpDemoSupportKey(const QString& keyFile, QString* why = nullptr);
