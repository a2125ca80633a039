#pragma once
// The temporary in-transit registration: page 1 the registration with the issuing agent, the applicants and the
// insurance, page 2 the credential with the in-transit PDF417. A WID certificate prints page 1 only. The
// identity numbers are deciphered for the page only; they go to no log and no export.
#include "reports/uPrintoutLayout.h"
#include "reports/urptPrintoutRules.h"
#include "reports/urptTwoPageCertificate.h"

class TCDVEncBase;

// The plain text of an enciphered column, read with the data dictionary's cipher; blank when it does not decipher
// (or there is no cipher and the text is enciphered).
QString DecipherForPrint(const QString& stored, const TCDVEncBase* dictionaryCipher);

class TrptITCertificates : public TTwoPageCertificate
{
public:
    explicit TrptITCertificates(TdmReports& reports);
    ~TrptITCertificates() override;
    QString ClassName() const override { return QStringLiteral("TrptITCertificates"); }
    virtual bool IsDupCert() const { return false; }

protected:
    void DoPreProcess() override;
    void BuildPage1(kyx::report::Band& band) override;
    void BuildPage2(kyx::report::Band& band) override;
    void DetailBeforePrint(kyx::report::Band& band, bool& print) override;
    // A duplicate of a local-plate deal is not printed from the host's copy.
    bool SkipReport(const TDatasetRow& row) const override;

private:
    TPrintoutEnv Env() const;

    printlayout::Values FValues1, FValues2;
};

class TrptITDuplicateCert : public TrptITCertificates
{
public:
    using TrptITCertificates::TrptITCertificates;
    QString ClassName() const override { return QStringLiteral("TrptITDuplicateCert"); }
    bool IsDuplicateCert() const override { return true; }
};

class TrptITDupCert : public TrptITCertificates
{
public:
    using TrptITCertificates::TrptITCertificates;
    QString ClassName() const override { return QStringLiteral("TrptITDupCert"); }
    bool IsDupCert() const override { return true; }
};

// The company's agent lines of a certificate: name and second name, the two address lines, the city line
// and the phone, from the company table of the current company.
struct TAgentLines {
    QString name, addr1, addr2, csz, phone;
};
TAgentLines CompanyAgentLines(TdmReports& reports);

// A plain "Hit Okay" box before a certificate is printed, when someone is there to press it.
void AskReadyToPrint(TdmReports& reports, const TReportRow& row, TReportDestination dest);
