#pragma once
// Daily-pass steps that each succeed at once and do nothing, for tests of how the pass is claimed, dated and run
// by several workstations: a test overrides only the steps it looks at.
#include "admin/daily/Overnight.h"

namespace kyxtest
{

struct QuietOvernightSteps : IOvernightSteps {
    bool KillAll() override { return true; }
    QList<TOvernightCompany> Companies() override { return {}; }
    int CurrentCompanyId() override { return 0; }
    void MakeCurrent(int) override {}
    bool IsDone(int) override { return false; }
    void SetDone(int, bool) override {}
    void Cleanup() override {}
    bool Backup(const TOvernightCompany&, const QString&) override { return true; }
    bool FixAll(const TOvernightCompany&) override { return true; }
    bool OpenHostSession(const TOvernightCompany&) override { return true; }
    void CloseHostSession() override {}
    std::optional<QStringList> RecoverList(const QDate&, const QDate&, QChar) override { return QStringList(); }
    bool RegistrationComplete(const QString&) override { return true; }
    QStringList KnownInquiryReferences() override { return {}; }
    void Recover(const QStringList&, bool) override {}
    void LogPurge() override {}
    bool BundleReports(const TOvernightCompany&, const QDate&, bool) override { return true; }
    void DataMaintenance(const QString&) override {}
    bool FilePurge(const TOvernightCompany&) override { return true; }
    bool PostingWanted() override { return false; }
    bool Post(const QString&) override { return true; }
};

} // namespace kyxtest
