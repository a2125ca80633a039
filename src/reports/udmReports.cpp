/*
 * Runs reports by kind: the kind picks a factory, the factory makes a report object, and that
 * object is loaded with keys, order, destination, printer and source before it processes itself.
 * Requests narrow from ExecuteReport, which settles inquiries and the debit format, through
 * RunFactory, which answers for an absent factory, to DoRunReport, which turns standard exceptions
 * into a failed status. The source, bundle path and unattended flag are object state read during a
 * run, so they must be set before it. ExecuteNDR stands apart: it replays saved pages and throws
 * on failure. The rest tells the clerk or the log what happened and prepares the queries that
 * reports read.
 */
#include "reports/udmReports.h"

#include "platform/ui/DesktopHandOver.h"

#include "framework/cCustomKyxAppl.h"
#include "platform/db/Query.h"
#include "platform/report/PreviewHost.h"
#include "platform/report/PrintSpooler.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/ui/DesktopHandOver.h"
#include "platform/ui/DialogService.h"
#include "reports/cKYXPrinters.h"
#include "reports/uCustomChildReport.h"
#include "reports/uReportFormat.h"
#include "reports/urptConfidAgreement.h"
#include "reports/urptCertificates.h"
#include "reports/urptComplete.h"
#include "reports/urptDailyComplete.h"
#include "reports/urptRecon.h"
#include "reports/urptTransCount.h"
#include "reports/urptDebit.h"
#include "reports/urptListings.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>


namespace
{

// Counted back from the current time: with 1, a file last written two days ago goes and one
// written an hour ago stays. ShowExport tells the clerk "a day" in fixed text, so both must change
// together.
constexpr int kExportKeepDays = 1;

// The hourglass for the length of a run, where there is a screen to show it on.
class BusyCursor
{
public:
    // The cast gives null for a console application and also when no application object exists,
    // and QGuiApplication's cursor calls are then skipped.
    BusyCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        // Qt keeps override cursors on a stack, so runs may nest: each object pushes one cursor
        // and its destructor pops that one, also when an exception unwinds the run.
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would pop a cursor it had not pushed and upset the stack for whoever is still busy.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    // Decided once at construction, so that push and pop agree even if the application object
    // changes in between.
    bool m_shown;
};

// The answer reaches the report as FisWID. These kinds share a class name with their plain
// counterparts, so the flag is what tells the two apart inside a report.
bool IsWidKind(TReportType type)
{
    return type == rtpCertificateWID || type == rtpITCertificateWID || type == rtpAmendedCertificateWID;
}

// Kinds without a report class: nothing runs.
bool HasNoClass(TReportType type)
{
    // The last two tests rely on the numeric order of the enumeration, with rtpNone as lower and
    // rtpDLDV as upper bound. A kind added after rtpDLDV is refused here until the upper bound
    // moves. The check also keeps such values away from the file name and printer look-ups in
    // DoRunReport.
    return type == rtpNone || type == rtpSummary || type == rtpVoidCertificate || type == rtpDone || type < rtpNone ||
           type > rtpDLDV;
}

// The class a kind runs, by name, for the message when it is not available in this build.
QString ClassNameOf(TReportType type)
{
    static const std::map<TReportType, const char*> names{{rtpComplete, "TrptComplete"},
                                                          {rtpDebitSummary, "TrptDebit"},
                                                          {rtpReconciliation, "TrptRecon"},
                                                          {rtpTransCount, "TrptTransCount"},
                                                          {rtpDailyComplete, "TrptDailyComplete"},
                                                          {rtpInquiry, "TrptInquiry"},
                                                          {rtpCertificate, "TrptCertificates"},
                                                          {rtpCertificateWID, "TrptCertificates"},
                                                          {rtpITCertificate, "TrptITCertificates"},
                                                          {rtpITCertificateWID, "TrptITCertificates"},
                                                          {rtpAmendedCertificate, "TrptAmendedCertificates"},
                                                          {rtpAmendedCertificateWID, "TrptAmendedCertificates"},
                                                          {rtpDuplicate, "TrptDuplicateCert"},
                                                          {rtpITDuplicate, "TrptITDuplicateCert"},
                                                          {rtpDuplicateAmendedCert, "TrptDuplicateAmendedCert"},
                                                          {rtpDupCert, "TrptDupCert"},
                                                          {rtpITDupCert, "TrptITDupCert"},
                                                          {rptMV_1005, "TrptMV1005"},
                                                          {rtpFullReport, "TrptFull"},
                                                          {rtpPullTicket, "Trptpullticket"},
                                                          {rtpListReport, "TrptList"},
                                                          {rtpTransDetail, "TrptTransDetail"},
                                                          {rtpConfidentailAgreement, "TrtpConfidAgreement"},
                                                          {rtpConfidAgreementDetail, "TrptUserConfidAgreementDetail"},
                                                          {rtpNMVTISAgreementDetail, "TrptUserNMVTISAgreementDetail"},
                                                          {rtpDLDV, "TrptDLDV"}};
    // A kind missing from the table gives an empty name; NotBuilt and ReportError then log under
    // this module's object name instead.
    const auto found = names.find(type);
    return found == names.end() ? QString() : QString::fromLatin1(found->second);
}

// What the clerk calls the paper of a kind.
QString ClerkNameOf(TReportType type)
{
    static const std::map<TReportType, const char*> names{{rtpComplete, "complete report"},
                                                          {rtpDebitSummary, "debit summary"},
                                                          {rtpReconciliation, "bank reconciliation report"},
                                                          {rtpTransCount, "transaction count report"},
                                                          {rtpDailyComplete, "daily complete report"},
                                                          {rtpInquiry, "inquiry report"},
                                                          {rtpCertificate, "registration certificate"},
                                                          {rtpCertificateWID, "registration certificate"},
                                                          {rtpITCertificate, "in-transit certificate"},
                                                          {rtpITCertificateWID, "in-transit certificate"},
                                                          {rtpAmendedCertificate, "amended certificate"},
                                                          {rtpAmendedCertificateWID, "amended certificate"},
                                                          {rtpDuplicate, "duplicate registration card"},
                                                          {rtpITDuplicate, "duplicate in-transit card"},
                                                          {rtpDuplicateAmendedCert, "duplicate amended certificate"},
                                                          {rtpDupCert, "duplicate certificate"},
                                                          {rtpITDupCert, "duplicate in-transit certificate"},
                                                          {rptMV_1005, "MV-1005 form"},
                                                          {rtpFullReport, "full transaction printout"},
                                                          {rtpPullTicket, "pull ticket"},
                                                          {rtpListReport, "registration list"},
                                                          {rtpTransDetail, "transaction detail report"},
                                                          {rtpConfidentailAgreement, "confidentiality agreement"},
                                                          {rtpConfidAgreementDetail, "confidentiality agreement list"},
                                                          {rtpNMVTISAgreementDetail, "NMVTIS agreement list"},
                                                          {rtpDLDV, "driver licence verification report"}};
    // The fallback keeps the sentence in NotBuilt readable for a kind without an entry: "The
    // report is not available in this version".
    const auto found = names.find(type);
    return found == names.end() ? QStringLiteral("report") : QString::fromLatin1(found->second);
}

// What did not happen to a paper that this build cannot make, in the destination's words.
QString NotMadeText(TReportDestination dest)
{
    // Whatever is neither printer nor window counts as a file, so PDF, spreadsheet and bundle
    // output all read "saved".
    switch (dest) {
    case rdsPrinter:
        return QStringLiteral("printed");
    case rdsWindow:
        return QStringLiteral("shown");
    default:
        return QStringLiteral("saved");
    }
}

} // namespace

// The base class takes over the context first, and the parameter is empty after that move; the
// printer file name must therefore be asked of Context(), not of the parameter. A given INI name
// wins over the one derived from the data root and program prefix.
TdmReports::TdmReports(kyx::db::Session* session, std::unique_ptr<IReportContext> context,
                       const TdmDataDictionary* dictionary, const QString& printerIniFileName, QObject* parent)
    : TdmXOQReports(QStringLiteral("dmReports"), session, std::move(context), dictionary, parent),
      FPrinters(!printerIniFileName.isEmpty() ? printerIniFileName
                                              : PrinterIniFileName(Context().DataRoot(), Context().ProgramPrefix()))
{
    // Each call receives this object while it is still being constructed, with its members already
    // initialised. A later registration for the same kind replaces an earlier one.
    RegisterCertificateReports(*this);
    RegisterDebitReports(*this);
    RegisterCompleteReport(*this);
    RegisterPrintoutReports(*this);
    RegisterConfidAgreementReport(*this);
    RegisterReconReport(*this);
    RegisterDailyCompleteReport(*this);
    RegisterTransCountReports(*this);
    // The default opener hands the file to the desktop; fromLocalFile turns the path into a proper
    // file URL, so blanks and drive letters survive. SetFileOpener can replace it afterwards.
    FOpenFile = [](const QString& fileName) { return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); };
    // The clean-up runs here and at no other point, so an export outlives its day until the next
    // time this module is created.
    PurgeOldExports();
}

TdmReports::~TdmReports() = default;

void TdmReports::RegisterReport(TReportType type, ReportFactory factory)
{
    // An empty factory may be stored too: the kind then counts as not available, both for
    // hasReport and for a run.
    FFactories[type] = std::move(factory);
}

void TdmReports::SetReportSource(const QString& source)
{
    // The comparison is case-sensitive, so "REGT.DB" selects the archive.
    const bool current = source == QLatin1String("regt.db") || source == QLatin1String("inquiry.db");
    FRptSource = current ? rscCurrent : rscArchive;
}

// ---- running ---------------------------------------------------------------------------------------------

TReportReturnStatus TdmReports::ExecuteReport(TReportType type, const QStringList* keyList, const QStringList* orderBy,
                                              TReportDestination dest, int copies, int idxPageNo, int maxPageNo,
                                              QWidget* host)
{
    // Tested before anything is shown or logged: a kind without a class ends quietly with rsNone,
    // whereas a kind whose factory is absent is announced and gives rsFailed.
    if (HasNoClass(type))
        return rsNone;
    // Inquiries have factories of their own outside FFactories, chosen by source and destination.
    if (type == rtpInquiry)
        return RunInquiry(keyList, orderBy, dest, copies, idxPageNo, maxPageNo, host);
    // The host widget marks an interactive call. Without one, as in the two shorter overloads, no
    // format is asked for and the caller's destination stands.
    if (type == rtpDebitSummary && host != nullptr) {
        // With no chooser set the answer is 0, which leaves the destination as the caller gave it.
        const std::optional<int> choice = FFormatChooser ? FFormatChooser() : std::optional<int>(0);
        // Cancel ends the request before any report object exists; it counts as nothing run, not
        // as a failure.
        if (!choice)
            return rsNone;
        // The choice overrides the caller: a request for rdsWindow answered with 2 goes on as
        // rdsXLS. Any answer other than 1 and 2 keeps the original destination.
        if (*choice == 1)
            dest = rdsPDF;
        else if (*choice == 2)
            dest = rdsXLS;
        // Looks at the final destination, so it also holds when the caller asked for rdsXLS and
        // the answer was 0. If no one-line factory is registered the run fails with a notice; it
        // does not fall back to the ordinary debit summary.
        if (dest == rdsXLS && Context().SingleLineDebitSummary())
            return RunFactory(type, QStringLiteral("TrptDebitOneLine"), FDebitOneLine, keyList, orderBy, dest, copies,
                              idxPageNo, maxPageNo, host);
    }
    // A missing entry is passed on as an empty factory instead of ending here, so that RunFactory
    // is the one place that announces an unavailable report.
    const auto factory = FFactories.find(type);
    return RunFactory(type, ClassNameOf(type), factory == FFactories.end() ? ReportFactory() : factory->second, keyList,
                      orderBy, dest, copies, idxPageNo, maxPageNo, host);
}

// Gate before every run. The class name is passed separately from the kind because one kind can
// have several classes, as inquiries and the debit summary do, and the log should name the one
// that is absent.
TReportReturnStatus TdmReports::RunFactory(TReportType type, const QString& className, const ReportFactory& factory,
                                           const QStringList* keyList, const QStringList* orderBy,
                                           TReportDestination dest, int copies, int idxPageNo, int maxPageNo,
                                           QWidget* host)
{
    if (!factory) {
        NotBuilt(type, className, dest);
        return rsFailed;
    }
    return DoRunReport(type, factory, keyList, orderBy, dest, copies, idxPageNo, maxPageNo, host, IsWidKind(type));
}

TReportReturnStatus TdmReports::ExecuteReport(TReportType type, const QStringList* keyList, const QStringList* orderBy,
                                              TReportDestination dest)
{
    // One copy, page 1 of 1 and no host, which also means that the debit summary asks no format
    // question.
    return ExecuteReport(type, keyList, orderBy, dest, 1, 1, 1, nullptr);
}

TReportReturnStatus TdmReports::ExecuteReport(TReportType type, TReportDestination dest, const QString& /*fileName*/,
                                              const QString& /*fromDate*/, const QString& /*toDate*/,
                                              TReportOrient /*orient*/)
{
    // The bundles need the status to tell a failed bundle from a saved one.
    return ExecuteReport(type, nullptr, nullptr, dest, 1, 1, 1, nullptr);
}

void TdmReports::RegisterInquiryReports(ReportFactory archived, ReportFactory printable, ReportFactory nonPrintable)
{
    // All three are replaced together; an empty argument withdraws that report, and hasReport then
    // answers false for inquiries.
    FInquiry = std::move(archived);
    FInquiryPrintable = std::move(printable);
    FInquiryNonPrintable = std::move(nonPrintable);
}

// Each inquiry report class chooses its own destination; the second run's status is the answer.
TReportReturnStatus TdmReports::RunInquiry(const QStringList* keyList, const QStringList* orderBy,
                                           TReportDestination dest, int copies, int idxPageNo, int maxPageNo,
                                           QWidget* host)
{
    // Only archived inquiries shown in the window use the single report. An archived inquiry sent
    // to the printer, or a current one sent to the window, takes the pair below.
    if (FRptSource == rscArchive && dest == rdsWindow)
        return RunFactory(rtpInquiry, QStringLiteral("TrptInquiry"), FInquiry, keyList, orderBy, dest, copies,
                          idxPageNo, maxPageNo, host);
    // Runs first and does not decide whether the second one runs. A failure here shows only
    // through the box or the log, not in the returned status.
    RunFactory(rtpInquiry, QStringLiteral("TrptInquiryPrintable"), FInquiryPrintable, keyList, orderBy, dest, copies,
               idxPageNo, maxPageNo, host);
    return RunFactory(rtpInquiry, QStringLiteral("TrptInquiryNonPrintable"), FInquiryNonPrintable, keyList, orderBy,
                      dest, copies, idxPageNo, maxPageNo, host);
}

TReportReturnStatus TdmReports::DoRunReport(TReportType type, const ReportFactory& factory, const QStringList* keyList,
                                            const QStringList* orderBy, TReportDestination dest, int copies,
                                            int idxPageNo, int maxPageNo, QWidget* host, bool isWID)
{
    // Declared outside the try block, so the cursor is restored on the normal and the failing path
    // alike.
    BusyCursor busy;
    TReportReturnStatus status = rsFailed;
    // Covers creation, setup and processing, so a factory that throws is handled like a report
    // that fails midway. Exceptions not derived from std::exception pass through to the caller.
    try {
        // The report lives only inside this block; when something throws, it is destroyed before
        // the handler logs the cause.
        std::unique_ptr<TCustomChildReport> report = factory(*this);
        report->FMaxPageNo = maxPageNo;
        report->FIdxPageNo = idxPageNo;
        report->FDestination = dest;
        // Key list and order may be null, as the shorter overloads pass them. Both belong to the
        // caller and stay valid for the whole run, since the report is gone before this method
        // returns.
        report->SetKeyList(keyList);
        report->SetOrderBy(orderBy);
        // Plain concatenation that adds no separator between folder and name. It is set for every
        // destination, not just for files.
        report->FReportPath = FBundlePath + DefaultFileName[type];
        report->SetReportPrinter(DefaultPinter[type]);
        report->FCopies = copies;
        // Read at this moment and not reset afterwards, so a source chosen for one report also
        // applies to the next until someone sets it again.
        report->FReportSource = FRptSource;
        report->FisWID = isWID;
        report->FPanel = host;
        status = report->Process();
    } catch (const std::exception& e) {
        ReportError(ClassNameOf(type), QString::fromLocal8Bit(e.what()));
        status = rsFailed;
    }
    return status;
}

void TdmReports::ExecuteNDR(const QString& fileName, TReportDestination dest, QWidget* host)
{
    // Without a host nothing is loaded, shown or printed, whatever the destination is.
    if (host == nullptr)
        return;
    BusyCursor busy;
    QString error;
    // A file that cannot be loaded is raised as an exception with the loader's text. Unlike the
    // ExecuteReport path, nothing here logs or shows it, so the caller has to catch.
    const auto pages = kyx::report::PreparedReport::Load(fileName, &error);
    if (!pages)
        throw std::runtime_error(error.toStdString());
    // The preview can outlive this call and print later, so the pages are held by shared ownership
    // and not as a local object.
    auto shared = std::make_shared<const kyx::report::PreparedReport>(*pages);
    const TKYXPrinterSetting printer = FPrinters.KYXPrinter(1);
    // The printer and its slot are settled now and copied into the job. A print started later from
    // the preview uses them even if the settings have changed meanwhile.
    const QString queue = printer.ResolvePrinter();
    const kyx::report::PrintJob job{queue, 1, printer.InputSlot(queue)};
    // Captures by value for the same reason: references to locals would dangle once this method
    // returns. The preview learns only success or failure from it, not the error text.
    auto print = [shared, job] {
        QString printError;
        return kyx::report::Spooler().Submit(*shared, job, &printError);
    };
    // The window is the one special case; every other destination goes to the spooler.
    if (dest == rdsWindow) {
        // A result of 0 means that no window was opened, which is raised as an error so that the
        // request does not end unnoticed.
        if (FPreview.Show({shared, host, print}) == 0)
            throw std::runtime_error("No preview window is available to show the report.");
        return;
    }
    if (!kyx::report::Spooler().Submit(*shared, job, &error))
        throw std::runtime_error(error.toStdString());
}

// A paper this build cannot make: the clerk reads one plain line that names it, the log keeps one line with the
// class. Whoever runs several papers goes on with the others.
void TdmReports::NotBuilt(TReportType type, const QString& className, TReportDestination dest) const
{
    // For rtpPullTicket sent to rdsPrinter this reads "The pull ticket is not available in this
    // version; it was not printed."
    const QString text = QStringLiteral("The %1 is not available in this version; it was not %2.")
                             .arg(ClerkNameOf(type), NotMadeText(dest));
    Context().LogError(text, className.isEmpty() ? objectName() : className);
    if (!FUnattended)
        TDialogService::Instance().MessageBox({QString(), text, mtInformation, mbOK, nullptr});
}

bool TdmReports::hasReport(TReportType type) const
{
    if (HasNoClass(type))
        return false;
    // Requires the whole family, although a single request uses one or two of them, because the
    // source and destination are not known at this point.
    if (type == rtpInquiry)
        return FInquiry && FInquiryPrintable && FInquiryNonPrintable;
    // Uses find and not the index operator, which would add an empty entry and is not possible in
    // a const method. An entry holding an empty factory counts as no report.
    const auto found = FFactories.find(type);
    return found != FFactories.end() && bool(found->second);
}

// ---- IReportService --------------------------------------------------------------------------------------

TReportReturnStatus TdmReports::executeReport(TReportType type, const QStringList& keys, const QStringList* orderBy,
                                              TReportDestination destination, int copies, int pageIdx, int pageMax,
                                              QWidget* parent)
{
    // The interface takes the keys by reference, so on this path the key list pointer is never
    // null, though the list may be empty.
    return ExecuteReport(type, &keys, orderBy, destination, copies, pageIdx, pageMax, parent);
}

TDealerInfo TdmReports::dealerInfo() const
{
    // The interface method is const, while GetDealerInfo rebinds and reopens the company query;
    // the cast bridges the two. The dealer is read afresh on each call, for the context's own
    // company code.
    return const_cast<TdmReports*>(this)->GetDealerInfo(Context().CompanyXoqCode());
}

// ---- messages --------------------------------------------------------------------------------------------

void TdmReports::Notify(const QString& message, TMsgDlgType type) const
{
    // The message goes either to the log or to the box, never to both; ReportError, in contrast,
    // logs in both modes.
    if (FUnattended) {
        Context().LogError(message, objectName());
        return;
    }
    TDialogService::Instance().MessageBox({QString(), message, type, mbOK, nullptr});
}

void TdmReports::ReportError(const QString& reportName, const QString& cause) const
{
    // Logged before the box opens, so the cause is on record while the clerk is still reading. The
    // log gets the bare cause, and the heading sentence is added for the box only.
    Context().LogError(cause, reportName.isEmpty() ? objectName() : reportName);
    if (!FUnattended)
        TDialogService::Instance().MessageBox(
            {QString(), QStringLiteral("Exception occurred during report generation!\n\n") + cause, mtError, mbOK,
             nullptr});
}

void TdmReports::OpenFile(const QString& fileName) const
{
    // The order matters: the opener is called only as the last operand, so an unattended run
    // starts no program. With no opener set the method ends silently; the clerk gets a message
    // only when an opener was tried and failed.
    if (FUnattended || !FOpenFile || FOpenFile(fileName))
        return;
    Notify(FileNotShownText(fileName), mtInformation);
}

void TdmReports::ShowExport(const QString& fileName) const
{
    // An unattended run neither opens the file nor logs where it is.
    if (FUnattended)
        return;
    // Evaluating the condition is what opens the file, so this happens before the message appears.
    // A missing opener is treated like a failed one, unlike in OpenFile.
    const QString saved = FOpenFile && FOpenFile(fileName)
                              ? QStringLiteral("The report was saved as %1.").arg(QDir::toNativeSeparators(fileName))
                              : FileNotShownText(fileName);
    Notify(saved + QStringLiteral(" The file is kept for a day only: copy it elsewhere to keep it."), mtInformation);
}

// Exported files carry customers' names and numbers; they are kept only long enough to be looked at.
void TdmReports::PurgeOldExports() const
{
    // Taken once before the loop, so that all files are measured against the same moment.
    const QDateTime limit = QDateTime::currentDateTime().addDays(-kExportKeepDays);
    // The name prefix and the files-only filter limit what may be deleted; an export saved under
    // another prefix would stay for good. A file that cannot be removed is passed over and tried
    // again at the next creation.
    for (const QFileInfo& file : kyx::entriesStartingWith(Context().ExportFolder(), QLatin1String("~debit"), QDir::Files))
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
}

// ---- shared services -------------------------------------------------------------------------------------

QString TdmReports::GetLookupDescription(TLookupType type, const QString& value)
{
    // A brand value can hold several codes, which the single-value look-up of the base class
    // cannot resolve. Both brand kinds are therefore diverted, and the other kinds go on to the
    // base class.
    if (type == ltVehBrand || type == ltbrand)
        return GetLookupBrands(value);
    return TdmXOQReports::GetLookupDescription(type, value);
}

QString TdmReports::GetLookupBrands(const QString& brandText)
{
    const QStringList codes = rptfmt::BrandCodes(brandText);
    // Returns before any SQL is built: with no codes the list would be "in ()", which is not valid
    // SQL.
    if (codes.isEmpty())
        return {};
    // One parameter per code: three codes give ":C0,:C1,:C2". The codes themselves are bound below
    // and never become part of the SQL text.
    QStringList marks;
    for (int i = 0; i < codes.size(); ++i)
        marks << QStringLiteral(":C%1").arg(i);
    // The same query object serves GetLookupValue, so whatever it held is lost here. The results
    // are copied into strings before it is closed.
    kyx::db::Query& q = qryLookup();
    q.Close();
    q.SetSQL(QStringLiteral("select distinct * from Lookup where TableName = 'TITLEBRANDS' and Code in (%1) "
                            "order by SortOrder")
                 .arg(marks.join(QLatin1Char(','))));
    for (int i = 0; i < codes.size(); ++i)
        q.ParamByName(QStringLiteral("C%1").arg(i))->SetAsString(codes[i]);
    q.Open();
    QStringList descriptions;
    // At most four rows are used, the first four in SortOrder; further brands are dropped without
    // notice.
    for (q.First(); !q.Eof() && descriptions.size() < 4; q.Next())
        descriptions << q.FieldByName(QStringLiteral("Description"))->AsString();
    q.Close();
    // The semicolon is the only separator in the result, so commas inside a description become
    // semicolons as well and double quotes disappear. Rows "A, B" and "C" give "A; B;C", which
    // means that four rows can yield more than four pieces.
    return descriptions.join(QLatin1Char(';')).replace(QLatin1Char(','), QLatin1Char(';')).remove(QLatin1Char('"'));
}

QString TdmReports::GetPlateTagCodePrintDesc(const QString& code, int maxLength)
{
    // The look-up goes in as a callback, so the formatting function needs no query of its own. A
    // code that is not in the table comes back unchanged from the look-up and is formatted as it
    // is.
    return rptfmt::PlateTagCodePrintDesc(code, maxLength,
                                         [this](const QString& c) { return GetLookupDescription(ltPlateTagCode, c); });
}

bool TdmReports::SetSQLForPostingSummary(const QStringList& voucherDates)
{
    // Builds one comparison per date: two dates give "VoucherDate = :D0 or VoucherDate = :D1".
    QStringList marks;
    for (int i = 0; i < voucherDates.size(); ++i)
        marks << QStringLiteral("VoucherDate = :D%1").arg(i);
    kyx::db::Query& q = Query();
    q.Close();
    // No dates must select nothing, not everything; "0 = 1" keeps the statement valid and yields
    // an empty result, so the method returns false.
    q.SetSQL(QStringLiteral("Select * from AIPostStatus.db Where %1 order by VoucherDate, TransactionDate")
                 .arg(marks.isEmpty() ? QStringLiteral("0 = 1") : marks.join(QStringLiteral(" or "))));
    for (int i = 0; i < voucherDates.size(); ++i)
        q.ParamByName(QStringLiteral("D%1").arg(i))->SetAsString(voucherDates[i]);
    // The query stays open for the report to read; the next method that sets SQL on it closes this
    // result.
    q.Open();
    return !q.IsEmpty();
}

bool TdmReports::SetSQLForPendingTransactions(const QString& fromDate, const QString& throughDate, bool salvageCompany)
{
    // With both dates empty the date condition is left out altogether, and every transaction in
    // one of the listed states is selected.
    const bool dated = !fromDate.isEmpty() || !throughDate.isEmpty();
    QString sql = QStringLiteral("select * from regt.db where TransactionStatus in ('P','R','V','O','W')");
    if (dated)
        sql += QStringLiteral(" and PlateIssueDate between :FromDate and :ThroughDate");
    // Must come after the optional date condition, because the order clause ends the statement.
    // Control breaks ties within a last name or a transaction type.
    sql += salvageCompany ? QStringLiteral(" order by Own1LastName, Control")
                          : QStringLiteral(" order by TransType, Control");
    kyx::db::Query& q = Query();
    q.Close();
    q.SetSQL(sql);
    // The two parameters exist only when the date condition was added, so binding follows the same
    // flag. Between includes both end dates.
    if (dated) {
        q.ParamByName(QStringLiteral("FromDate"))->SetAsString(fromDate);
        q.ParamByName(QStringLiteral("ThroughDate"))->SetAsString(throughDate);
    }
    // Left open on purpose like the posting summary; the return value only says whether there is
    // anything to print.
    q.Open();
    return !q.IsEmpty();
}
