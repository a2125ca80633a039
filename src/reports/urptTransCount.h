#pragma once
// The transaction count and transaction detail reports: the finished transactions of a range of processing
// dates grouped by transaction type, each group with its count; paid inquiries form their own group. The
// detail form adds the debit date, stock number and customer number. Both need a date range.
#include "reports/uActivityReport.h"

#include <functional>
#include <vector>

class TrptTransCount : public TActivityReport
{
public:
    explicit TrptTransCount(TdmReports& reports, bool detail = false) : TActivityReport(reports), m_detail(detail) {}
    QString ClassName() const override
    {
        return m_detail ? QStringLiteral("TrptTransDetail") : QStringLiteral("TrptTransCount");
    }

    // Each printed group: its transaction name and count.
    const QList<QPair<QString, int>>& GroupCounts() const { return m_groups; }
    QString Description() const;

protected:
    void DoPreProcess() override;

private:
    QString BuildSql() const;
    void BuildLayout();
    // A column: its header, width and what it prints; the columns stand side by side.
    struct TransCell {
        const char16_t* header;
        double width;
        std::function<QString()> value;
    };
    std::vector<TransCell> TransCells();
    void BuildTransCells(kyx::report::Band& columns, kyx::report::Band& detail);
    QString TransName() const;

    bool m_detail;
    int FTotal = 0;
    QString m_groupName;
    QList<QPair<QString, int>> m_groups;
};

namespace activity
{
// Owner type "L": the two time-address fields, else the two location-address fields; cut to 20.
QString TransOwnerName(const TReportRow& row);
} // namespace activity

void RegisterTransCountReports(TdmReports& reports);
