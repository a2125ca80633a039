#include "processing/records/udmProcessCertificates.h"

#include "Lib/validation/CDVCommaText.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "processing/records/udmProcess.h"

TCertificateSettings TCertificateSettings::FromWorkstation(TCustomKYXApplication* app)
{
    TCertificateSettings s;
    if (app != nullptr) {
        s.PrintPullTicket = app->GetReportPrinterPrintPullTicket();
        s.PullTicketCopies = app->GetPullTicketCopies();
        s.DupCert = app->GetReportPrinterDupCert();
        s.DupCertCopies = app->GetDupCertCopies();
    }
    return s;
}

namespace
{

// Runs the reports of one deal (or WID list), each on its own: one that fails does not keep the others from the
// printer. False when one of them failed to print, or when the deal's own certificate could not be made. Any
// other paper this build has no report for was named to the clerk by the report module and is skipped.
bool printAll(IReportService& reports, const TdmProcess& process, kyx::db::Dataset* ds, const QStringList& keys,
              bool isWID, const TCertificateSettings& settings)
{
    bool ok = true;
    auto print = [&](TReportType type, int copies, int page, int pages, bool theCertificate) {
        const TReportReturnStatus status = reports.executeReport(type, keys, nullptr, rdsPrinter, copies, page, pages);
        if (status == rsFailed && (theCertificate || reports.hasReport(type)))
            ok = false;
    };
    auto run = [&](TReportType type, int copies = 1, int page = 1, int pages = 1) {
        print(type, copies, page, pages, false);
    };
    if (isWID) {
        run(rtpITCertificateWID);
        run(rtpAmendedCertificateWID);
        run(rtpCertificateWID);
        return ok;
    }
    if (process.IsInAmend(*ds)) {
        print(rtpAmendedCertificate, 1, 1, 1, true);
        return ok;
    }
    if (settings.PrintPullTicket)
        run(rtpPullTicket, settings.PullTicketCopies);
    const kyx::db::Field* cards = ds->FindField(QStringLiteral("EmisTestType"));
    const int n = cards != nullptr ? cards->AsString().trimmed().toInt() : 0;
    const bool inTransit = process.IsInTransit(*ds);
    print(inTransit ? rtpITCertificate : rtpCertificate, 1, 1, n < 0 ? 1 : n + 1, true);
    if (process.IsWeightClassChange(*ds))
        run(rptMV_1005);
    for (int k = 1; k <= n; ++k)
        run(inTransit ? rtpITDuplicate : rtpDuplicate, 1, k + 1, n + 1);
    if (settings.DupCert)
        run(inTransit ? rtpITDupCert : rtpDupCert, settings.DupCertCopies);
    return ok;
}

} // namespace

bool DoPrintReports(IReportService& reports, const TdmProcess& process, kyx::db::Dataset* aDataSet,
                    const QString& aControl, bool isWID, const TCertificateSettings& settings)
{
    const QStringList keys = isWID ? CDVSplitCommaText(aControl) : QStringList{aControl};
    reports.setReportSource(rscComm);
    bool ok = false;
    try {
        ok = (isWID || aDataSet != nullptr) && printAll(reports, process, aDataSet, keys, isWID, settings);
    } catch (...) {
        reports.setReportSource(rscCurrent);
        throw;
    }
    reports.setReportSource(rscCurrent);
    return ok;
}
