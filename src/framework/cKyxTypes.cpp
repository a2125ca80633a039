/*
 * Holds the constant tables that turn the shared enums into names, files and printer kinds. A
 * lookup is a plain array index by the enum's ordinal, so entries must follow the order of the
 * enumerators. The per-report tables and the plate letters are built by functions at program
 * start, so another file's static initialiser must not count on them being filled.
 */
#include "framework/cKyxTypes.h"

// A missing entry would still compile and leave an empty name at the end.
const std::array<QString, kStationTypeCount> StationTypeTable = {
    QStringLiteral("Single Station"),     QStringLiteral("F & I Station"),   QStringLiteral("Title Clerk"),
    QStringLiteral("Remote Title Clerk"), QStringLiteral("Service Station"), QStringLiteral("DLDV Station"),
    QStringLiteral("Support Station"),    QStringLiteral("Salvage"),         QStringLiteral("Online Auction"),
};

// Indexed by TReportSource: rscArchive (1) gives regtpg.db, while rscCurrent and rscComm share
// regt.db.
const TReportSourceName RegistrationReportSourceName = {QStringLiteral("regt.db"), QStringLiteral("regtpg.db"),
                                                         QStringLiteral("regt.db"), QStringLiteral("RegtTest.db")};
const TReportSourceName InquiryReportSourceName = {QStringLiteral("inquiryArch.db"), QStringLiteral("inquiryArch.db"),
                                                    QStringLiteral("inquiryArch.db"), QString()};

namespace
{

std::array<QString, kReportTypeCount> MakeDefaultFileNames()
{
    std::array<QString, kReportTypeCount> names;
    // Kinds without a line below keep this name, so rtpInquiry gets Default.rpt.
    names.fill(QStringLiteral("Default.rpt"));
    names[rtpComplete] = QStringLiteral("Complete.rpt");
    names[rtpSummary] = QStringLiteral("Summary.rpt");
    names[rtpDebitSummary] = QStringLiteral("DebitSummary.rpt");
    names[rtpReconciliation] = QStringLiteral("Reconciliation.rpt");
    names[rtpTransCount] = QStringLiteral("TransCount.rpt");
    names[rtpDailyComplete] = QStringLiteral("DailyComplete.rpt");
    return names;
}

std::array<int, kReportTypeCount> MakeDefaultPrinters()
{
    std::array<int, kReportTypeCount> kinds;
    kinds.fill(1);
    // Kinds not listed here, rtpCertificateWID among them, keep 1.
    for (TReportType certificate :
         {rtpCertificate, rtpITCertificate, rtpAmendedCertificate, rtpVoidCertificate, rtpDuplicate, rtpITDuplicate})
        kinds[certificate] = 2;
    return kinds;
}

TCharset MakeDefyPlates()
{
    TCharset set;
    for (char c : {'G', 'H', 'J', 'K', 'Y'})
        set.set(static_cast<unsigned char>(c));
    return set;
}

} // namespace

const std::array<QString, kReportTypeCount> DefaultFileName = MakeDefaultFileNames();
const std::array<int, kReportTypeCount> DefaultPinter = MakeDefaultPrinters();

QString BoolToTF(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

const TCharset DEFYPlateI = MakeDefyPlates();
