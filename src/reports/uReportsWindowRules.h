#pragma once
// What the Reports window decides without a screen: which report an action runs with which key and sort
// lists, which actions a company and station see, the monthly billing download from the host, and the key
// lists the agreement printouts read from the agreement service's rows.
#include "framework/cKyxTypes.h"
#include "framework/cServices.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

// The run of a Title & Registration action: its report kind, key list and sort list.
struct TReportRun {
    TReportType kind = rtpNone;
    QStringList keys, sort;
    bool sortBoxes = false; // the Sort Order and Select By boxes show (Debit Summary)
    bool billing = false;   // the monthly billing download: no report, only the from-date's month
};

// The items of the two lists, in order: object name and caption.
struct TReportAction {
    const char16_t* name;
    const char16_t* caption;
};
extern const TReportAction kSystemActions[4];
extern const TReportAction kTitleRegActions[7];

// The texts of the Sort Order and Select By boxes.
QStringList ReportDateChoices();

// nullopt for a name that is not a Title & Registration action.
std::optional<TReportRun> ReportRunFor(const QString& action, const QDate& from, const QDate& to,
                                       const QString& selectBy, const QString& sortOrder);

// Daily Complete only for tag agents; the agreement report only on title-clerk stations.
bool ReportActionEnabled(const QString& action, TCompanyType company, TStationType station);

// ---- the monthly billing report ----
namespace billing
{
// "BillDet-yyyy-mm.pdf" of the date's month.
QString FileName(const QDate& month);
// "<data root>/Billing Reports" (no trailing "/").
QString Folder(const QString& dataRoot);
// Deletes the "*BillDet*.pdf" files of the folder older than seven days; returns how many went.
int PurgeOld(const QString& folder, const QDateTime& now);

// What a download did; message is what the clerk reads when it failed.
struct Result {
    bool ok = false;
    QString fileName, message;
};
// The host library call: company code, remote name, local path; 200 when written.
using GetRemoteFile = std::function<int(const QString& cmf, const QString& remoteName, const QString& localPath)>;
constexpr int MaxHostText = 255;
// Creates the folder, purges old files and fetches the month's file. Texts longer than the host library takes
// are refused, not cut; a status other than 200, or 200 without a file, fails.
Result Download(const QString& dataRoot, const QString& cmf, const QDate& month, const QDateTime& now,
                const GetRemoteFile& get);
} // namespace billing

// ---- the agreement printouts ----
// One signed agreement as the confidentiality printout reads it: CMF, COMPName, COMPDin, UserName, AcceptDte.
QStringList ConfidAgreementKeys(const TAgreementAcceptance& row);
// One comma-text line per row with Juridiction, CMF, UserID, UserName, HardwareID and AcceptDte.
QStringList AgreementDetailRows(const QList<TAgreementAcceptance>& rows);
// Values joined as comma text: a value with a blank, comma or double quote is quoted, its quotes doubled.
QString CommaText(const QStringList& values);
