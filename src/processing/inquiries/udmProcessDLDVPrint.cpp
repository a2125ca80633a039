/*
 * Asks the clerk about a refused verification and, on Print, runs its report while a copy of the
 * row sits in the inquiry archive. The copy comes first, the report runs by reference, and the
 * printer's result alone decides whether the copy is deleted or kept with a warning. An exception
 * on the way also leaves a posted copy in place and passes to the caller.
 */
#include "processing/inquiries/udmProcessDLDVPrint.h"

#include "framework/cServices.h"
#include "platform/db/Dataset.h"
#include "processing/inquiries/udmProcessInquiry.h"
#include "processing/records/CustomMsgDlg.h"
#include "processing/records/udmProcess.h"

using namespace kyx;

namespace
{

// The DLDV report to the printer, then to the preview; true when the printer took it.
bool printTwice(IReportService& reports, const QString& reference)
{
    const QStringList keys{reference};
    reports.setReportSource(rscComm);
    bool printed = false;
    try {
        printed = reports.executeReport(rtpDLDV, keys, nullptr, rdsPrinter) != rsFailed;
        // The preview's result is ignored, since the copy's fate hangs on paper alone.
        reports.executeReport(rtpDLDV, keys, nullptr, rdsWindow);
    } catch (...) {
        // The report source outlives this call, so it goes back to rscCurrent on both ways out.
        reports.setReportSource(rscCurrent);
        throw;
    }
    reports.setReportSource(rscCurrent);
    return printed;
}

} // namespace

void OfferRefusedDLDVPrint(TdmProcess& process, db::Dataset& row, const QString& text)
{
    const int answer = CustomMsgDlg(process.Windows.CaptionedBox, text, mtError, TMsgDlgButtons{mbOK | mbCancel},
                                    {QStringLiteral("Print"), QStringLiteral("Cancel")}, QStringLiteral("Error"));
    if (answer != mrOk)
        return;
    const db::Field* key = row.FindField(InqControlFldName);
    const QString reference = key != nullptr ? key->AsString() : QString();
    db::Dataset& archive = *process.tblInqArc;
    const bool wasOpen = archive.Active();
    // Opened before the copy is made: MoveInqToInqArc closes an archive it had to open itself, and
    // the Locate after it needs an open one.
    if (!wasOpen)
        archive.Open();
    bool printed = false;
    try {
        if (MoveInqToInqArc(process, reference, row) && archive.Locate(InqControlFldName, reference)) {
            IReportService* reports = process.Reports.Get();
            printed = reports != nullptr && printTwice(*reports, reference);
            // The refusal leaves no copy behind once it is on paper.
            if (printed && archive.Locate(InqControlFldName, reference))
                archive.Delete();
        }
    } catch (...) {
        if (!wasOpen)
            archive.Close();
        throw;
    }
    if (!wasOpen)
        archive.Close();
    if (!printed)
        MessageDlg(QStringLiteral("The verification %1 did not print; it is kept in the inquiry archive.")
                       .arg(reference.trimmed()),
                   mtWarning, TMsgDlgButtons{mbOK});
}
