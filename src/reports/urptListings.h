#pragma once
// The printouts of the registration list and of the host's answers: the MV-1005 data page, the full printout,
// the pull ticket, the inquiry reports, the licence verification report, the registration list and the two
// agreement acceptance lists.
#include "reports/DatasetSource.h"
#include "reports/uCustomChildReport.h"
#include "reports/uPrintoutLayout.h"
#include "reports/urptPrintoutRules.h"

#include <memory>

// A report over the rows of the dispatcher's query: its template, its source names and one value set per row.
class TRowReport : public TCustomChildReport
{
public:
    using TCustomChildReport::TCustomChildReport;

protected:
    void UseQuery(const QStringList& sql, const TReportSourceName& names);
    TPrintoutEnv Env() const;
    printlayout::Values FValues;
    std::unique_ptr<TDatasetSource> FSource;
};

// The state's MV-1005 form is not part of this build: a plain page of its six values stands in for it.
class TrptMV1005 : public TRowReport
{
public:
    explicit TrptMV1005(TdmReports& reports);
    QString ClassName() const override { return QStringLiteral("TrptMV1005"); }

protected:
    void DoPreProcess() override;
};

class TrptFull : public TRowReport
{
public:
    explicit TrptFull(TdmReports& reports);
    QString ClassName() const override { return QStringLiteral("TrptFull"); }

protected:
    void DoPreProcess() override;

private:
    double BuildOwners(kyx::report::Band& band, double y);
    double BuildLiens(kyx::report::Band& band, double y);
    double BuildVehicle(kyx::report::Band& band, double y);
    double BuildRegistration(kyx::report::Band& band, double y);
    void BuildRegistrationMoney(kyx::report::Band& band, double top);
};

class Trptpullticket : public TRowReport
{
public:
    explicit Trptpullticket(TdmReports& reports);
    QString ClassName() const override { return QStringLiteral("Trptpullticket"); }

protected:
    void DoPreProcess() override;

private:
    double BuildVehicle(kyx::report::Band& band, double y);
    double BuildFees(kyx::report::Band& band, double y);
    double BuildFeeColumns(kyx::report::Band& band, double y);
    void BuildMessageBands();
};

// The answered title inquiries; the printable ones go to the printer, the others to the window.
class TrptInquiry : public TRowReport
{
public:
    explicit TrptInquiry(TdmReports& reports);
    QString ClassName() const override { return QStringLiteral("TrptInquiry"); }

protected:
    void DoPreProcess() override;

private:
    void BuildHeader(kyx::report::Band& band);
    void BuildOwner(kyx::report::Band& band);
    void BuildTitle(kyx::report::Band& band);
    void BuildLiensAndStops();
    void Fill();
};

class TrptInquiryPrintable : public TrptInquiry
{
public:
    using TrptInquiry::TrptInquiry;
    QString ClassName() const override { return QStringLiteral("TrptInquiryPrintable"); }

protected:
    void DoPreProcess() override;
};

class TrptInquiryNonPrintable : public TrptInquiry
{
public:
    using TrptInquiry::TrptInquiry;
    QString ClassName() const override { return QStringLiteral("TrptInquiryNonPrintable"); }

protected:
    void DoPreProcess() override;
};

// One band per verified reference.
class TrptDLDV : public TRowReport
{
public:
    explicit TrptDLDV(TdmReports& reports);
    QString ClassName() const override { return QStringLiteral("TrptDLDV"); }

protected:
    void DoPreProcess() override;
};

class TrptList : public TRowReport
{
public:
    explicit TrptList(TdmReports& reports);
    QString ClassName() const override { return QStringLiteral("TrptList"); }

protected:
    void DoPreProcess() override;

private:
    QStringList FColumns;
};

// Who accepted an agreement: one row per line of the key list, each line name=value items in comma text.
class TrptAcceptanceList : public TCustomChildReport
{
public:
    TrptAcceptanceList(TdmReports& reports, const QString& title);

protected:
    void DoPreProcess() override;

private:
    int iRecordIndex = 0;
    QStringList FLine;
    TDealerInfo FDealer;
};

class TrptUserConfidAgreementDetail : public TrptAcceptanceList
{
public:
    explicit TrptUserConfidAgreementDetail(TdmReports& reports)
        : TrptAcceptanceList(reports, QStringLiteral("USER CONFIDENTIAL AGREEMENT REPORT"))
    {
    }
    QString ClassName() const override { return QStringLiteral("TrptUserConfidAgreementDetail"); }
};

class TrptUserNMVTISAgreementDetail : public TrptAcceptanceList
{
public:
    explicit TrptUserNMVTISAgreementDetail(TdmReports& reports)
        : TrptAcceptanceList(reports, QStringLiteral("USER NMVTIS AGREEMENT REPORT"))
    {
    }
    QString ClassName() const override { return QStringLiteral("TrptUserNMVTISAgreementDetail"); }
};

// Prints an acceptance list from the service's rows (rtpConfidAgreementDetail or rtpNMVTISAgreementDetail).
TReportReturnStatus PrintAcceptanceList(TdmReports& reports, TReportType type, const QList<TAgreementAcceptance>& rows,
                                        TReportDestination dest, QWidget* host = nullptr);

// Registers the printouts with the dispatcher.
void RegisterPrintoutReports(TdmReports& reports);
