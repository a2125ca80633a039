#pragma once
// The documents of a corrected registration: page 1 the amended applicant summary, the owner, lessee and
// lienholder before the correction beside the corrected ones; page 2 the credential with the amended PDF417.
// A WID certificate prints page 1 only.
#include "reports/uPrintoutLayout.h"
#include "reports/urptTwoPageCertificate.h"

class TrptAmendedCertificates : public TTwoPageCertificate
{
public:
    explicit TrptAmendedCertificates(TdmReports& reports);
    ~TrptAmendedCertificates() override;
    QString ClassName() const override { return QStringLiteral("TrptAmendedCertificates"); }

protected:
    void DoPreProcess() override;
    void BuildPage1(kyx::report::Band& band) override;
    void BuildPage2(kyx::report::Band& band) override;
    void DetailBeforePrint(kyx::report::Band& band, bool& print) override;

private:
    void BuildAmendedHead(kyx::report::Band& band);
    double BuildAmendedTransaction(kyx::report::Band& band, double y);
    double BuildBeforeAndAfter(kyx::report::Band& band, double y);
    void BuildAmendedSignatures(kyx::report::Band& band, double y);

    printlayout::Values FValues1, FValues2;
};

class TrptDuplicateAmendedCert : public TrptAmendedCertificates
{
public:
    using TrptAmendedCertificates::TrptAmendedCertificates;
    QString ClassName() const override { return QStringLiteral("TrptDuplicateAmendedCert"); }
    bool IsDuplicateCert() const override { return true; }
};
