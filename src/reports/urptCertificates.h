#pragma once
// The registration certificate of an accepted title and registration: page 1 the applicant summary statement,
// page 2 the registration credential with the PDF417. What prints per record follows its style, through the
// tag masks of the controls. The layout is a plain one on letter paper: the state form's background and exact
// positions are not part of this build.
#include "reports/DatasetSource.h"
#include "reports/uCustomChildReport.h"
#include "reports/urptCertificateRules.h"

#include <memory>

class TrptCertificates : public TCustomChildReport
{
public:
    explicit TrptCertificates(TdmReports& reports);
    ~TrptCertificates() override;
    QString ClassName() const override { return QStringLiteral("TrptCertificates"); }

    // The duplicate family is told apart by class, as the base classes test it.
    virtual bool IsDuplicateCert() const { return false; }
    virtual bool IsDupCert() const { return false; }

    TRegCertStyle Style() const { return FStyle; }

protected:
    void DoPreProcess() override;

private:
    void BuildLayout();
    void BuildPage1(kyx::report::Band& band);
    void BuildPage1Foot(kyx::report::Band& band, double y);
    void BuildPage2(kyx::report::Band& band);
    void ReportBeforePrint(bool& print);
    void DetailBeforePrint(kyx::report::Band& band, bool& print);
    void DetailPage2BeforePrint(kyx::report::Band& band, bool& print);
    TCertificateEnv Env() const;
    bool LienIsElt(const QString& lienCode) const;
    QString Value1(const QString& key) const { return FValues1.value(key); }
    QString Value2(const QString& key) const { return FValues2.value(key); }

    QString Name, Addr1, Addr2, CSZ;
    QString PTC;
    double FCoOwnerApplicantY = 0, FCoOwnerNotaryY = 0;
    TRegCertStyle FStyle = rcTitleReg;
    QMap<QString, QString> FValues1, FValues2;
    std::unique_ptr<TDatasetSource> FSource;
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
