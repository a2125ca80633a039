#pragma once
// The tag agent's daily complete report: every fee of the completed registrations of a period, with a
// sub-total per DIN (the registration's Cost) and grand totals. Rows are read in DIN order, then by customer
// number, so that each DIN forms exactly one group.
#include "reports/uActivityReport.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

class TrptDailyComplete : public TActivityReport
{
public:
    // The money sums of a group and of the run.
    enum Sum { OnlineFee, Fees, StateLocalFee, SalesTax, EftAmount, MsgFees, TotalAmount, SumCount };
    struct Totals {
        int count = 0;
        std::array<kyx::Currency, SumCount> sums{};
    };

    explicit TrptDailyComplete(TdmReports& reports) : TActivityReport(reports) {}
    QString ClassName() const override { return QStringLiteral("TrptDailyComplete"); }

    const Totals& GrandTotals() const { return m_grand; }
    // Each printed group: its DIN, the customer number its footer names, and its totals.
    struct Group {
        QString din, customer;
        Totals totals;
    };
    const QList<Group>& Groups() const { return m_groups; }
    QString Description() const;

protected:
    void DoPreProcess() override;

private:
    QString BuildSql() const;
    void BuildLayout();
    void BuildDinFooter(kyx::report::Report& report, kyx::report::Band& group);
    void BuildGrandTotals(kyx::report::Report& report);
    // A cell of the detail band: its column header, place and line, and what it prints.
    struct DetailCell {
        const char16_t* header;
        double x, width;
        int line;
        std::function<QString()> value;
    };
    std::function<QString()> FieldText(const char* field);
    std::function<QString()> FieldsSum(std::initializer_list<const char*> fields);
    std::vector<DetailCell> DetailCells();
    void BuildDetail(kyx::report::Band& detail, kyx::report::Band& columns);
    void AddSums(kyx::report::Band& band, const Totals& totals);
    void CountRow();

    Totals m_sub, m_grand;
    QString m_groupDin, m_groupCustomer;
    QList<Group> m_groups;
};

void RegisterDailyCompleteReport(TdmReports& reports);
