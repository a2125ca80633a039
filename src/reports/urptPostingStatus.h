#pragma once
// The dealer posting activity report: the accounting postings sent to the dealer system for one or more
// voucher dates, with their status, error messages and the total of the debit amounts. The accounting list
// screen runs it; it is not one of the dispatcher's kinds.
#include "reports/uCustomChildReport.h"
#include "reports/DatasetSource.h"

#include <cstdint>
#include <optional>

class TqrPostingStatus : public TCustomChildReport
{
public:
    // acctInterface: the company's accounting interface setting (2: the first column is "SO#").
    TqrPostingStatus(TdmReports& reports, const QStringList& voucherDates, int acctInterface);
    QString ClassName() const override { return QStringLiteral("TqrPostingStatus"); }

    std::int64_t GrandTotalCents() const { return m_grandTotal; }
    // The references of the rows whose debit amount could not be read (they count as 0).
    const QStringList& UnreadableRows() const { return m_unreadable; }

    // A debit amount as decimal money ("12.5" is 1250 cents, "100" is 10000, "-3.25" is -325); blanks around
    // it are allowed; an empty text is 0. Anything else (more than two decimals, letters, separators): nullopt.
    static std::optional<std::int64_t> ParseAmountCents(const QString& text);

protected:
    void DoPreProcess() override;

private:
    void BuildLayout();
    void BuildPageHeader(kyx::report::Report& report);
    void BuildDetail(kyx::report::Report& report);
    void BuildSummary(kyx::report::Report& report);
    void CountRow();
    QString Str(const QString& field) const;

    int m_acctInterface;
    std::int64_t m_grandTotal = 0;
    bool m_rowUnreadable = false;
    QStringList m_unreadable;
    std::unique_ptr<TDatasetSource> m_source;
};

// The accounting list's "Display": when a status row has one of the voucher dates, the report of those dates is
// previewed (printing on the report printer, kind 1) and true answered; otherwise nothing is shown and false.
bool DisplayPostingStatus(TdmReports& reports, const QStringList& voucherDates, int acctInterface);
