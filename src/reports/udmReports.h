#pragma once
// The report dispatcher (data module dmReports): maps each report kind to its report class, printer kind and file
// name, runs the report for the keys and destination the caller gives, and reports how it went. Report errors
// are logged with their cause; the clerk sees a box only when someone is there to close it.
#include "framework/cServices.h"
#include "platform/report/PreviewHost.h"
#include "reports/cKYXPrinters.h"
#include "reports/udmXOQReports.h"

#include <QStringList>
#include <functional>
#include <memory>

class TCustomChildReport;
class QWidget;

class TdmReports : public TdmXOQReports, public IReportService
{
public:
    // printerIniFileName: the printer INI the reports print by and the Options screen writes (empty: the one of
    // the context's data root).
    explicit TdmReports(kyx::db::Session* session, std::unique_ptr<IReportContext> context = nullptr,
                        const TdmDataDictionary* dictionary = nullptr, const QString& printerIniFileName = QString(),
                        QObject* parent = nullptr);
    ~TdmReports() override;

    // The workstation's printer settings per printer kind.
    const TKYXPrinters& Printers() const { return FPrinters; }

    // ---- the dispatcher ----
    TReportReturnStatus ExecuteReport(TReportType type, const QStringList* keyList, const QStringList* orderBy,
                                      TReportDestination dest, int copies, int idxPageNo, int maxPageNo, QWidget* host);
    TReportReturnStatus ExecuteReport(TReportType type, const QStringList* keyList, const QStringList* orderBy,
                                      TReportDestination dest);
    // The bundles' form: the texts and the orientation are accepted and not used.
    TReportReturnStatus ExecuteReport(TReportType type, TReportDestination dest, const QString& fileName,
                                      const QString& fromDate, const QString& toDate, TReportOrient orient);
    // Plays a saved prepared-report file back to the window (docked into host) or the report printer.
    void ExecuteNDR(const QString& fileName, TReportDestination dest, QWidget* host);

    void SetReportSource(TReportSource source) { FRptSource = source; }
    // "regt.db" and "inquiry.db" (exactly) are the current tables; any other name is the archive.
    void SetReportSource(const QString& source);
    TReportSource ReportSource() const { return FRptSource; }
    void SetAIAccountingDate(const QString& date) { FAIAccountingDate = date; }

    // The daily pass runs unattended: no box may wait for a click; what would be shown is logged.
    void SetUnattended(bool unattended) { FUnattended = unattended; }
    bool Unattended() const { return FUnattended; }
    // The folder printed reports save to with rdsFile (the bundles' folder).
    void SetBundlePath(const QString& path) { FBundlePath = path; }
    QString BundlePath() const { return FBundlePath; }

    // ---- shared services ----
    QString GetLookupDescription(TLookupType type, const QString& value) override;
    QString GetLookupBrands(const QString& brandText);
    QString GetPlateTagCodePrintDesc(const QString& code, int maxLength);
    bool SetSQLForPostingSummary(const QStringList& voucherDates);
    bool SetSQLForPendingTransactions(const QString& fromDate, const QString& throughDate, bool salvageCompany);

    // ---- IReportService ----
    void setReportSource(TReportSource source) override { SetReportSource(source); }
    TReportReturnStatus executeReport(TReportType type, const QStringList& keys, const QStringList* orderBy,
                                      TReportDestination destination, int copies = 1, int pageIdx = 1, int pageMax = 1,
                                      QWidget* parent = nullptr) override;
    TDealerInfo dealerInfo() const override;
    bool hasReport(TReportType type) const override;

    // ---- report classes ----
    using ReportFactory = std::function<std::unique_ptr<TCustomChildReport>(TdmReports& reports)>;
    // Registers (or replaces) the class a kind runs; the certificate classes are registered at creation.
    void RegisterReport(TReportType type, ReportFactory factory);
    // The one-line debit summary (spreadsheets, when the workstation asks for it) and the inquiry family: the
    // report of archived inquiries for the window, else the printable and the non-printable ones.
    void RegisterDebitOneLine(ReportFactory factory) { FDebitOneLine = std::move(factory); }
    void RegisterInquiryReports(ReportFactory archived, ReportFactory printable, ReportFactory nonPrintable);
    // The "Print Format" choice of the interactive debit summary: 0 default, 1 PDF, 2 Excel; nullopt: Cancel.
    using FormatChooser = std::function<std::optional<int>()>;
    void SetFormatChooser(FormatChooser chooser) { FFormatChooser = std::move(chooser); }
    // The window reports sent to rdsWindow open in (none: such a report fails and says so).
    void SetPreviewHost(kyx::report::PreviewHost preview) { FPreview = std::move(preview); }
    const kyx::report::PreviewHost& Preview() const { return FPreview; }

    // Shows (or, unattended, logs) a message of a report run.
    void Notify(const QString& message, TMsgDlgType type) const;
    // The error path of every run: logs the cause and tells the clerk when one is there.
    void ReportError(const QString& reportName, const QString& cause) const;
    // Opens an exported file in the desktop's program for it (replaceable for tests); false when nothing opened
    // it, and the clerk is then told where the file was saved.
    using FileOpener = std::function<bool(const QString& fileName)>;
    void SetFileOpener(FileOpener opener) { FOpenFile = std::move(opener); }
    void OpenFile(const QString& fileName) const;
    // An export of a report: handed to the desktop like OpenFile, and the clerk is told in every case where it was
    // saved and that it is deleted after a day (it carries customers' names and numbers).
    void ShowExport(const QString& fileName) const;

private:
    TReportReturnStatus DoRunReport(TReportType type, const ReportFactory& factory, const QStringList* keyList,
                                    const QStringList* orderBy, TReportDestination dest, int copies, int idxPageNo,
                                    int maxPageNo, QWidget* host, bool isWID);
    TReportReturnStatus RunFactory(TReportType type, const QString& className, const ReportFactory& factory,
                                   const QStringList* keyList, const QStringList* orderBy, TReportDestination dest,
                                   int copies, int idxPageNo, int maxPageNo, QWidget* host);
    TReportReturnStatus RunInquiry(const QStringList* keyList, const QStringList* orderBy, TReportDestination dest,
                                   int copies, int idxPageNo, int maxPageNo, QWidget* host);
    void NotBuilt(TReportType type, const QString& className, TReportDestination dest) const;
    void PurgeOldExports() const;

    TReportSource FRptSource = rscCurrent;
    QString FAIAccountingDate;
    QString FBundlePath;
    bool FUnattended = false;
    std::map<TReportType, ReportFactory> FFactories;
    FormatChooser FFormatChooser;
    kyx::report::PreviewHost FPreview;
    ReportFactory FDebitOneLine, FInquiry, FInquiryPrintable, FInquiryNonPrintable;
    FileOpener FOpenFile;
    TKYXPrinters FPrinters;
};

