#pragma once
// The bank reconciliation report: every amount debited from the company's account in a range of debit dates,
// registrations (completed and backed out alike) and paid inquiries, with a total per debit date and a grand
// total, so the clerk can match the bank statement line by line.
#include "reports/uActivityReport.h"

class TrptRecon : public TActivityReport
{
public:
    explicit TrptRecon(TdmReports& reports) : TActivityReport(reports) {}
    QString ClassName() const override { return QStringLiteral("TrptRecon"); }

    kyx::Currency GrandTotal() const { return m_grand; }
    // The per-date totals in the order printed: debit date text and amount.
    const QList<QPair<QString, kyx::Currency>>& DateTotals() const { return m_dateTotals; }

protected:
    void DoPreProcess() override;

private:
    QString BuildSql() const;
    void BuildLayout();
    kyx::report::Band& BuildDebitDateGroup(kyx::report::Report& report);
    void BuildReconCells(kyx::report::Band& columns, kyx::report::Band& detail);
    void BuildDebitDateFooter(kyx::report::Report& report, kyx::report::Band& group);

    kyx::Currency m_sub, m_grand;
    QString m_groupDate;
    QList<QPair<QString, kyx::Currency>> m_dateTotals;
};

void RegisterReconReport(TdmReports& reports);
