#pragma once
// The papers of an accepted registration: the certificate (in-transit or amended), the pull ticket, the MV-1005
// form on a weight-class change, the duplicate cards the deal asks for and the duplicate certificates the
// workstation is set up for, in that order, all on the printer.
#include "framework/cServices.h"

#include <QString>

namespace kyx::db
{
class Dataset;
}
class TdmProcess;
class TCustomKYXApplication;

// The workstation settings the printing follows.
struct TCertificateSettings {
    bool PrintPullTicket = true;
    int PullTicketCopies = 1;
    bool DupCert = false;
    int DupCertCopies = 1;
    // The settings of this workstation that app reads (the defaults above without one).
    static TCertificateSettings FromWorkstation(TCustomKYXApplication* app);
};

// Prints the papers of deal aControl of aDataSet, or, when isWID, of the comma-separated deals in aControl
// (aDataSet is then not used). The report source is the communication tables while printing and the current
// ones afterwards, also when a report throws (the error passes on). Every paper is tried; false when one of them
// failed to print or the deal's certificate could not be made. Another paper this build has no report for is
// skipped (the report module tells the clerk).
bool DoPrintReports(IReportService& reports, const TdmProcess& process, kyx::db::Dataset* aDataSet,
                    const QString& aControl, bool isWID, const TCertificateSettings& settings);
