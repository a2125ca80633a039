#pragma once
// The base of every report: the keys, sort fields and SQL template that select its rows, the printer kind,
// the source tables and the destination, and the run protocol Process (prepare the SQL, open, test for rows,
// output). A report class sets its dataset, SQL and bands in DoPreProcess; the layout is its Report.
#include "framework/cKyxTypes.h"
#include "platform/report/Report.h"

#include <QStringList>
#include <memory>

class IReportContext;
class QWidget;
class TdmReports;
namespace kyx::db
{
class Dataset;
}

class TCustomChildReport
{
public:
    explicit TCustomChildReport(TdmReports& reports);
    virtual ~TCustomChildReport();

    // The class name, for messages and logs.
    virtual QString ClassName() const { return QStringLiteral("TCustomChildReport"); }

    TReportReturnStatus Process();

    void SetKeyList(const QStringList* value);
    void SetOrderBy(const QStringList* value);
    void SetSQL(const QStringList& value) { FSQL = value; }
    // Stores the printer kind; the printer itself is resolved only when something is printed.
    void SetReportPrinter(int kind) { FReportPrinter = kind; }
    // Enables exactly the band's controls whose tag bits all lie in mask.
    static void QRSetDisplay(kyx::report::Band& band, int mask) { band.SetDisplay(mask); }

    // The SQL that Process runs (after expansion) and its bound keys, for tests and diagnostics.
    QString ExpandedSQL() const { return FExpandedSQL; }

    TReportDestination FDestination = rdsNone;
    int FMaxPageNo = 1;
    int FIdxPageNo = 1;
    int FCopies = 1;
    QStringList FKeyList;
    QStringList FOrderBy;
    int FReportPrinter = 1;
    QString FReportPath;
    QStringList FSQL;
    TDealerInfo FDealerInfo;
    TReportSource FReportSource = rscCurrent;
    TReportSourceName FReportSourceName{};
    bool FisWID = false;
    QWidget* FPanel = nullptr;

    kyx::report::Report& Layout() { return FReport; }
    // The pages of the last run (also after a preview took them).
    std::shared_ptr<const kyx::report::PreparedReport> Pages() const { return FPages; }

protected:
    virtual void DoPreProcess() {}
    // Prepares the pages and sends them to FDestination.
    virtual void DoProcess();
    // Sends pages to the printer of a printer kind (asking before certificate forms go to another printer).
    static void PrintPages(TdmReports& reports, const kyx::report::PreparedReport& pages, int kind, int copies);
    // Report-level BeforePrint: a subclass's handler calls this after its own work.
    void QuickRepBeforePrint(bool& printReport);

    TdmReports& Reports() const { return FReports; }
    const IReportContext& Context() const;
    kyx::db::Dataset* FDataSet = nullptr;

private:
    void PrepareQuery();
    void Deliver();
    void DeliverToExport(const QString& extension);

    TdmReports& FReports;
    kyx::report::Report FReport;
    std::shared_ptr<const kyx::report::PreparedReport> FPages;
    QString FExpandedSQL;
};
