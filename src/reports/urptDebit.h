#pragma once
// The debit summary: the registrations finished in a period and the paid inquiries charged with them, with the
// fees the state debits from the company's account, grouped by debit date with sub-totals and grand totals.
// The one-line form carries the same rows and totals on one line per row, for spreadsheets.
#include "reports/uActivityReport.h"

#include <array>
#include <functional>
#include <vector>

class TrptDebit : public TActivityReport
{
public:
    // The four sums: state and local fees, sales tax, online fees, EFT amount.
    enum Sum { PennDotFee, SalesTax, OnlineFee, EftAmount, SumCount };
    using Sums = std::array<kyx::Currency, SumCount>;

    explicit TrptDebit(TdmReports& reports, bool oneLine = false);
    QString ClassName() const override
    {
        return m_oneLine ? QStringLiteral("TrptDebitOneLine") : QStringLiteral("TrptDebit");
    }

    const Sums& GrandTotals() const { return m_grand; }
    // The statement of the run (after Process), for diagnostics.
    QString Statement() const { return FSQL.join(QLatin1Char('\n')); }
    QString Description() const;

protected:
    void DoPreProcess() override;

private:
    QString BuildSql() const;
    void BuildLayout();
    // A cell of the three-line detail: its column header, place and line, and what it prints.
    struct DebitCell {
        const char16_t* header;
        double x, width;
        int line;
        std::function<QString()> value;
    };
    std::vector<DebitCell> ThreeLineCells();
    void BuildThreeLineDetail(kyx::report::Band& detail, kyx::report::Band& columns);
    void BuildOneLineDetail(kyx::report::Band& detail, kyx::report::Band& columns);
    void AddSums(kyx::report::Band& band, const Sums& sums, bool oneLine);
    void CountRow();
    // The row's EFT amount: EFTAmount when Lien2Chg is "E", else nothing.
    kyx::Currency RowEft() const;

    bool m_oneLine;
    Sums m_sub{}, m_grand{};
    QString m_groupDate;
};

// Registers the debit summary and its one-line form with the dispatcher.
void RegisterDebitReports(TdmReports& reports);
