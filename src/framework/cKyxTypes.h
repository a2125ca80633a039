#pragma once
// Enumerations, records and constants shared by every subsystem: station, company, deal and report kinds,
// the texts the registration screens and processing share, and the field names.
#include "framework/cCustomKyxApplHelpers.h" // TCharset

#include <QString>
#include <QStringView>
#include <QStringList>
#include <array>

// ---- company and station ---------------------------------------------------------------------------------

enum TCompanyType {
    ctUnknown,
    ctDealer,
    ctRental,
    ctFleet,
    ctTitleService,
    ctSalvage,
    ctRecreationalVehicle,
    ctMotorCycle,
    ctMultiDealer,
    ctOutOfState,
    ctConsDlr,
    ctTagAgent,
    ctDLDV,
    ctDLDVOOS,
    ctSupport,
    ctRegService,
};
inline constexpr int kCompanyTypeCount = ctRegService + 1;
// The stored letter of company type n is character n (counted from 1) of this text.
inline const QString CompanyTypeChar = QStringLiteral("DRFLSVMBNCEAOP");

enum TStationType { stSingle, stFnI, stTitleClerk, stRemoteTC, stService, stDLDV, stSupport, stSalvage, stOLA };
inline constexpr int kStationTypeCount = stOLA + 1;
// The station names, by station type.
extern const std::array<QString, kStationTypeCount> StationTypeTable;

enum TProcType { ptOneStep, ptTwoStep, ptBoth };
enum TInquiryRpt { irNone, irShow, irPrint };
// Bits of a tag's value in the product INI's "TransactionSpec" list.
enum TTransSpec { tsNone = 0, tsInvAlloc = 1, tsBackout = 2 };
enum TDealType { ttTitleReg, ttTitleRegOneStep, ttTitleRegTwoStep, ttTitleOnly, ttRegi, ttInTransit };
// What a back-out does with the deal's plate and stickers; the ordinal is the back-out dialog's item:
// biReturn (0) "Set inventory to Available": the items return to the company's stock (record "BACK");
// biRetain (1) "Return to PennDOT": the state keeps them (record "BACR"); biNone (3): nothing chosen.
enum TBackoutInventory { biReturn, biRetain, biDamaged, biNone, biManual };

// ---- reports ---------------------------------------------------------------------------------------------

enum TReportOrient { roLandscape, roPortrait, roDefault };
enum TReportDestination { rdsNone, rdsWindow, rdsPrinter, rdsFile, rdsFromFile, rdsPDF, rdsXLS };
enum TReportSource { rscCurrent, rscArchive, rscComm, rscTest };
inline constexpr int kReportSourceCount = rscTest + 1;
using TReportSourceName = std::array<QString, kReportSourceCount>;
// Table file names behind each report source. The test source is the one-row table "Test Printer" prints
// from; inquiries have none.
extern const TReportSourceName RegistrationReportSourceName;
extern const TReportSourceName InquiryReportSourceName;

enum TReportType {
    rtpNone,
    rtpComplete,
    rtpSummary,
    rtpDebitSummary,
    rtpReconciliation,
    rtpTransCount,
    rtpDailyComplete,
    rtpInquiry,
    rtpCertificate,
    rtpCertificateWID,
    rtpITCertificate,
    rtpITCertificateWID,
    rtpAmendedCertificate,
    rtpAmendedCertificateWID,
    rtpVoidCertificate,
    rtpDuplicate,
    rtpITDuplicate,
    rtpDuplicateAmendedCert,
    rtpDupCert,
    rtpITDupCert,
    rptMV_1005,
    rtpFullReport,
    rtpPullTicket,
    rtpListReport,
    rtpTransDetail,
    rtpConfidentailAgreement,
    rtpConfidAgreementDetail,
    rtpDone,
    rtpNMVTISAgreementDetail,
    rtpDLDV,
};
inline constexpr int kReportTypeCount = rtpDLDV + 1;
// The report file of each kind.
extern const std::array<QString, kReportTypeCount> DefaultFileName;
// The printer kind of each report: 2 for the certificate printer, 1 for the report printer.
extern const std::array<int, kReportTypeCount> DefaultPinter;

enum TReportStatus { rstSuccess, rstFailure, rstNoneToPrint };
enum TReportReturnStatus { rsNone, rsEOF, rsSuccessful, rsFailed };

struct TDealerInfo {
    QString Name, Address, City, State, Zip, Phone, DealerNo, TaxLocNo, TaxLocName, IBTNo, CMF, UserName, DMVCode;
};

// ---- keyboard --------------------------------------------------------------------------------------------

inline const QString kDefaultConditionalTabooChars = QStringLiteral("!\"$&'*+.:=?_,");
inline const QString kDefaultUnconditionalTabooChars = QStringLiteral("%();<>@[]^`{|}~");

// The characters the keyboard filter swallows, as the product INI names them: the conditional ones in child
// screens, the unconditional ones in every window. Without an INI the shipped sets apply.
struct TTabooChars {
    TCharset conditional = StringToCharset(kDefaultConditionalTabooChars);
    TCharset unconditional = StringToCharset(kDefaultUnconditionalTabooChars);

    // What a child screen swallows.
    TCharset ForScreens() const { return conditional | unconditional; }
    bool operator==(const TTabooChars&) const = default;
};

// "False" or "True".
QString BoolToTF(bool value);

// ---- texts shared by the registration screens, the DLDV and POA windows and processing -------------------

inline const QString TEXT_TRUE = QStringLiteral("Y");
inline const QString TEXT_ODTF_ONLY = QStringLiteral("1");
inline const QString TEXT_VTF_ONLY = QStringLiteral("2");
inline const QString TEXT_ODTF_AND_VTF = QStringLiteral("3");
// Control number of the host communication test transaction.
inline const QString TESTCONTROL = QStringLiteral("TEST");
inline const QString DUMMY_DATE = QStringLiteral("12/30/1899");
inline const QString RecoveryBY = QStringLiteral("0");
inline const QString DLDV_Validation = QStringLiteral("0000");
inline const QString Verified_DLDV = QStringLiteral("0000");
inline const QString Section9Delim = QStringLiteral("~~~~A");
// An empty power-of-attorney record: eighteen separators.
inline const QString POADelim = QString(18, QLatin1Char('|'));
// Plate letters of the D series.
extern const TCharset DEFYPlateI;

// ---- field names of the registration and inquiry tables ----------------------------------------------------

inline const QString RegtControlFldName = QStringLiteral("Control");
inline const QString InqControlFldName = QStringLiteral("Reference");
inline const QString RegtStatusFldName = QStringLiteral("TransactionStatus");
inline const QString InqStatusFldName = QStringLiteral("BatchSeq");
inline const QString RegtStatusDescFldName = QStringLiteral("TransStatDesc");
inline const QString InqStatusDescFldName = QStringLiteral("XOQRef");
inline const QString RegtTransFldName = QStringLiteral("TransType");
inline const QString InqTransFldName = QStringLiteral("TranType");
inline const QString RegtTransStatFldName = QStringLiteral("TransStat");
inline const QString InqTransStatFldName = QStringLiteral("Status");
inline const QString PlateTagCodeFldName = QStringLiteral("PlateTagCode");

// ---- host library token ------------------------------------------------------------------------------------

inline constexpr int VANTREL_TOKEN_TIMEOUT_DEFAULT = 1800;
inline constexpr QStringView VANTREL_TOKEN_TIMEOUT_PROPERTY = u"VantrelTokenTimeout";
