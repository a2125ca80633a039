#pragma once
// The frame of the dealer activity reports: the date filter of each branch of their UNION (a range of key 0
// to key 1, or everything since the workstation's last processed date when there are no keys), the company
// page header, money cells, and the cells the reports share (new plate, customer number, transaction type,
// owner name). Dates and names from the key list never reach the statement unchecked: dates are read and
// written back by us, field names must be plain identifiers and are quoted.
#include "platform/text/Currency.h"
#include "reports/DatasetSource.h"
#include "reports/ReportRow.h"
#include "reports/uCustomChildReport.h"

#include <QDate>
#include <optional>

class TActivityReport : public TCustomChildReport
{
public:
    using TCustomChildReport::TCustomChildReport;
    QString ClassName() const override { return QStringLiteral("TActivityReport"); }

    // The last processed date of the workstation; unset: the report module's context gives it.
    std::optional<QDate> FLastDateProcessed;

protected:
    bool HasKeys() const { return !FKeyList.isEmpty(); }
    QDate LastProcessed() const;
    // "(<field> >= 'from') and (<field> <= 'to')" with keys, "(<field> >= 'last processed')" without.
    QString DateFilter(const QString& field) const;
    // The completed and backed-out deals of the current table (with keys, of the archive too) in `columns`, their
    // dates in dateField: one union, not yet ordered.
    QString CompletedDeals(const QString& columns, const QString& dateField) const;
    // Those deals (rgColumns, dates in regField) and the paid inquiries in iqColumns, their dates in inqField.
    QString CompletedDealsAndPaidInquiries(const QString& rgColumns, const QString& regField, const QString& iqColumns,
                                           const QString& inqField) const;
    // A name from the key or sort list as a quoted identifier; throws for anything else.
    static QString CheckedField(const QString& name);
    // Binds the layout to the report query and sets the SQL.
    void UseQuery(const QString& sql);
    // The company lines of the page header.
    void AddCompanyHeader(kyx::report::Band& header, const QString& title, bool stateLine);
    // The cell prints its value only when it fits the cell's line; a wider one (a paid inquiry's requested name
    // of up to 45 characters in the WID cell) prints whole on a line of its own under the row, after the caption.
    static void AddOverflowLine(kyx::report::Band& detail, kyx::report::Control& cell, const QString& caption,
                                double widthMm);

    // Cells of the current row.
    QString Str(const QString& field) const;
    kyx::Currency Money(const QString& field) const;
    QString Table(TReportSource source) const { return RegistrationReportSourceName[source]; }
    QString InquiryTable() const;

    std::unique_ptr<TDatasetSource> FSource;
};

// Shared cells, from a row.
namespace activity
{
// Plate, or RepPlate when Plate is empty.
QString NewPlate(const TReportRow& row);
// LeaseName[, LeaseFirstName][ LeaseMiddleName], else OwnLocAddress1 + OwnLocAddress2; cut to 20.
QString LeaseOwnerName(const TReportRow& row);
// The owner as last, first middle (a bar-separated owner is taken apart); cut to 40.
QString CompleteOwnerName(const TReportRow& row);
QString Money(kyx::Currency amount);
// Whether the text fits one line of that width in that style, measured as the page is laid out (600 dpi).
bool FitsOneLine(const QString& text, const kyx::report::TextStyle& style, double widthMm);
} // namespace activity
