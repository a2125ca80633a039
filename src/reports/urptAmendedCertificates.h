#pragma once
// The documents of a corrected registration: page 1 the amended applicant summary, the owner, lessee and
// lienholder before the correction beside the corrected ones; page 2 the credential with the amended PDF417.
// A WID certificate prints page 1 only.
#include "reports/DatasetSource.h"
#include "reports/uCustomChildReport.h"
#include "reports/uPrintoutLayout.h"
#include "reports/urptCertificateRules.h"

#include <memory>

class TrptAmendedCertificates : public TCustomChildReport
{
public:
    explicit TrptAmendedCertificates(TdmReports& reports);
    ~TrptAmendedCertificates() override;
    QString ClassName() const override { return QStringLiteral("TrptAmendedCertificates"); }
    virtual bool IsDuplicateCert() const { return false; }

protected:
    void DoPreProcess() override;

private:
    void BuildPage1(kyx::report::Band& band);
    double BuildBeforeAndAfter(kyx::report::Band& band, double y);
    void BuildPage2(kyx::report::Band& band);
    void ReportBeforePrint(bool& print);
    void DetailBeforePrint(kyx::report::Band& band, bool& print);

    QString Name, Addr1, Addr2, CSZ;
    TRegCertStyle FStyle = rcTitleReg;
    printlayout::Values FValues1, FValues2;
    std::unique_ptr<TDatasetSource> FSource;
};

class TrptDuplicateAmendedCert : public TrptAmendedCertificates
{
public:
    using TrptAmendedCertificates::TrptAmendedCertificates;
    QString ClassName() const override { return QStringLiteral("TrptDuplicateAmendedCert"); }
    bool IsDuplicateCert() const override { return true; }
};
