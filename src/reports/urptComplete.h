#pragma once
// The complete report: the completed and voided transactions and the paid inquiries of a period, grouped by
// status, with the count of transactions and the total of the fees. Voided rows count as transactions but add
// no fees.
#include "reports/uActivityReport.h"

class TrptComplete : public TActivityReport
{
public:
    explicit TrptComplete(TdmReports& reports) : TActivityReport(reports) {}
    QString ClassName() const override { return QStringLiteral("TrptComplete"); }

    int CompletedCount() const { return m_cCount; }
    int InquiryCount() const { return m_pCount; }
    int VoidedCount() const { return m_vCount; }
    int TotalTransactions() const { return m_cCount + m_pCount + m_vCount; }
    kyx::Currency TotalAllFee() const { return m_totalAllFee; }

protected:
    void DoPreProcess() override;

private:
    QString BuildSql() const;
    void BuildLayout();
    void BuildPageHeader(kyx::report::Report& report);
    void BuildStatusGroup(kyx::report::Report& report);
    void BuildDetail(kyx::report::Report& report);
    void BuildSummary(kyx::report::Report& report);
    void CountRow();

    int m_cCount = 0, m_pCount = 0, m_vCount = 0;
    kyx::Currency m_totalAllFee;
    QString m_caption = QStringLiteral(" COMPLETED TRANSACTIONS");
};

void RegisterCompleteReport(TdmReports& reports);
