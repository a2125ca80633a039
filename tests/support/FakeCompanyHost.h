#pragma once
// A workstation for the company object without an application: the data folder, state, active company and the
// few settings the company reads, held in plain members. Header-only; needs no test framework (benchmarks use it).
#include "framework/cCompany.h"

#include <QString>
#include <QStringList>

namespace kyxtest
{
struct FakeCompanyHost : ICompanyHost {
    QString dataPath;
    QString state = QStringLiteral("PA");
    int active = 0;
    bool dailyTimeForgotten = false;
    bool printDealData = false;
    bool oneControlNo = false;
    QStringList special = kDefaultSpecialStoreCodes;

    QString DataPath() const override { return dataPath; }
    QString StateCode() const override { return state; }
    int ActiveCompanyId() const override { return active; }
    void SetActiveCompanyId(int id) override { active = id; }
    void ForgetNextDailyProcessingTime() override { dailyTimeForgotten = true; }
    bool PrintDealData() const override { return printDealData; }
    void SetPrintDealData(bool value) override { printDealData = value; }
    bool UseOneControlNo() const override { return oneControlNo; }
    QStringList SpecialStoreCodes() const override { return special; }
};
} // namespace kyxtest
