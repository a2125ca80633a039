#pragma once
// The registration certificate of an accepted title and registration: page 1 the applicant summary statement,
// page 2 the registration credential with the PDF417. What prints per record follows its style, through the
// tag masks of the controls. The layout is a plain one on letter paper: the state form's background and exact
// positions are not part of this build.
#include "reports/urptTwoPageCertificate.h"

#include <functional>

class TrptCertificates : public TTwoPageCertificate
{
public:
    explicit TrptCertificates(TdmReports& reports);
    ~TrptCertificates() override;
    QString ClassName() const override { return QStringLiteral("TrptCertificates"); }

    virtual bool IsDupCert() const { return false; }

    TRegCertStyle Style() const { return FStyle; }

protected:
    void DoPreProcess() override;
    void BuildPage1(kyx::report::Band& band) override;
    void BuildPage2(kyx::report::Band& band) override;
    void DetailBeforePrint(kyx::report::Band& band, bool& print) override;
    // Page 2 prints for every style but the title-only one.
    void Page2BeforePrint(kyx::report::Band& band, bool& print) override;
    // A duplicate of a local-plate deal is not printed from the host's copy.
    bool SkipReport(const TDatasetRow& row) const override;

private:
    // Page 1's sections: each starts at y and returns where the next one starts.
    double BuildPage1Head(kyx::report::Band& band);
    double BuildPage1Transaction(kyx::report::Band& band, double y);
    double BuildPage1Vehicle(kyx::report::Band& band, double y);
    double BuildPage1Owner(kyx::report::Band& band, double y);
    double BuildPage1InsuranceAndLiens(kyx::report::Band& band, double y);
    double BuildPage1TaxAndFees(kyx::report::Band& band, double y);
    double BuildPage1Registration(kyx::report::Band& band, double y);
    void BuildPage1Foot(kyx::report::Band& band, double y);
    double BuildPage1Notices(kyx::report::Band& band, double y);
    void BuildPage1Signatures(kyx::report::Band& band, double y);
    // A page-1 value read when the page prints.
    std::function<QString()> Page1Value(const char* key) const;
    TCertificateEnv Env() const;
    bool LienIsElt(const QString& lienCode) const;
    QString Value1(const QString& key) const { return FValues1.value(key); }
    QString Value2(const QString& key) const { return FValues2.value(key); }

    QString PTC;
    double FCoOwnerApplicantY = 0, FCoOwnerNotaryY = 0;
    QMap<QString, QString> FValues1, FValues2;
};

class TrptDuplicateCert : public TrptCertificates
{
public:
    using TrptCertificates::TrptCertificates;
    QString ClassName() const override { return QStringLiteral("TrptDuplicateCert"); }
    bool IsDuplicateCert() const override { return true; }
};

class TrptDupCert : public TrptCertificates
{
public:
    using TrptCertificates::TrptCertificates;
    QString ClassName() const override { return QStringLiteral("TrptDupCert"); }
    bool IsDupCert() const override { return true; }
};

// Registers the certificate classes with the dispatcher.
void RegisterCertificateReports(TdmReports& reports);
