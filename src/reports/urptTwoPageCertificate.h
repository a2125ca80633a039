#pragma once
// What the certificates share: two pages per deal, page 1 on the detail band "Detail" and page 2 on its own
// sub-detail band "DetailPage2", each starting a new page; the rows from the registration query; placed on the
// form by the workstation's certificate adjustments; a WID certificate names the agent from the row itself.
#include "reports/DatasetSource.h"
#include "reports/uCustomChildReport.h"
#include "reports/urptCertificateRules.h"

#include <memory>

class TTwoPageCertificate : public TCustomChildReport
{
public:
    ~TTwoPageCertificate() override;
    // The duplicate family is told apart by class, as the base classes test it.
    virtual bool IsDuplicateCert() const { return false; }

protected:
    explicit TTwoPageCertificate(TdmReports& reports);
    // Builds both pages under the report's title; the certificate's constructor calls it.
    void BuildTwoPages(const QString& title);
    virtual void BuildPage1(kyx::report::Band& band) = 0;
    virtual void BuildPage2(kyx::report::Band& band) = 0;
    virtual void DetailBeforePrint(kyx::report::Band& band, bool& print) = 0;
    // Page 2 shows the controls of the deal's style and prints for every certificate but a WID one.
    virtual void Page2BeforePrint(kyx::report::Band& band, bool& print);
    // Whether the report is not printed for this row (the first row of the run).
    virtual bool SkipReport(const TDatasetRow& row) const
    {
        Q_UNUSED(row)
        return false;
    }
    // The registration query gives the rows; FSQL is the certificate's own.
    void UseRegistrationRows();
    kyx::report::Band& Page2();

    QString Name, Addr1, Addr2, CSZ;
    TRegCertStyle FStyle = rcTitleReg;

private:
    void ReportBeforePrint(bool& print);

    std::unique_ptr<TDatasetSource> FSource;
};
