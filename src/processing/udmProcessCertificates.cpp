/*
 * Chooses and prints the certificate reports of one deal or of a list of WIDs. DoPrintReports
 * switches the report service to its rscComm source, lets printAll run the reports in order, and
 * switches back to rscCurrent however the printing ends. The workstation settings decide on the
 * pull ticket and the duplicate certificate.
 */
#include "processing/udmProcessCertificates.h"

#include "Lib/validation/CDVCommaText.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "processing/udmProcess.h"

TCertificateSettings TCertificateSettings::FromWorkstation()
{
    TCertificateSettings s;
    // Without an application object the settings keep the defaults of their type.
    if (CustomKYXApplication != nullptr) {
        s.PrintPullTicket = CustomKYXApplication->GetReportPrinterPrintPullTicket();
        s.PullTicketCopies = CustomKYXApplication->GetPullTicketCopies();
        s.DupCert = CustomKYXApplication->GetReportPrinterDupCert();
        s.DupCertCopies = CustomKYXApplication->GetDupCertCopies();
    }
    return s;
}

namespace
{

// Runs the reports of one deal (or WID list); false as soon as one does not print.
bool printAll(IReportService& reports, const TdmProcess& process, kyx::db::Dataset* ds, const QStringList& keys,
              bool isWID, const TCertificateSettings& settings)
{
    bool ok = true;
    // After the first failure the remaining calls do nothing, so the order below decides what has
    // been printed by then.
    auto run = [&](TReportType type, int copies = 1, int page = 1, int pages = 1) {
        if (ok)
            ok = reports.executeReport(type, keys, nullptr, rdsPrinter, copies, page, pages) != rsFailed;
    };
    // The data set is not touched in this branch and may be null. All three reports get the same
    // WID list.
    if (isWID) {
        run(rtpITCertificateWID);
        run(rtpAmendedCertificateWID);
        run(rtpCertificateWID);
        return ok;
    }
    if (process.IsInAmend(*ds)) {
        run(rtpAmendedCertificate);
        return ok;
    }
    if (settings.PrintPullTicket)
        run(rtpPullTicket, settings.PullTicketCopies);
    const kyx::db::Field* cards = ds->FindField(QStringLiteral("EmisTestType"));
    const int n = cards != nullptr ? cards->AsString().trimmed().toInt() : 0;
    const bool inTransit = process.IsInTransit(*ds);
    // The EmisTestType number n counts the duplicates that follow the certificate. With n = 2 the
    // certificate is page 1 of 3 and the loop below prints pages 2 and 3. An empty or unreadable
    // number gives 0, hence page 1 of 1, and a negative one also prints a single page.
    run(inTransit ? rtpITCertificate : rtpCertificate, 1, 1, n < 0 ? 1 : n + 1);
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
        // Printing by control number needs the data set; without it nothing is printed and the
        // result is false.
        ok = (isWID || aDataSet != nullptr) && printAll(reports, process, aDataSet, keys, isWID, settings);
    } catch (...) {
        reports.setReportSource(rscCurrent);
        throw;
    }
    reports.setReportSource(rscCurrent);
    return ok;
}
