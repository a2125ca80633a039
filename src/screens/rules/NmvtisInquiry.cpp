/*
 * Gets the user's acceptance of the NMVTIS agreement and runs the inquiry that yields a report, a
 * consent page or a message. RunNmvtisInquiry fills the gateway's parameter record, lets the
 * gateway write its PDF into a temporary folder and has Archive copy it to the lasting one. The
 * same record carries the answer back: status, result flag, consent address and message are read
 * from it after the call. The agreement check is separate, and the inquiry does not repeat it, so
 * the caller asks first.
 */
#include "screens/rules/NmvtisInquiry.h"

#include "platform/pelkrin/UserAgreementContract.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>

namespace
{

const QString NmvtisPdf = QStringLiteral("NMVTIS.PDF");
const QString D009 = QStringLiteral("D009");

// Overwrites only these fields; whatever else newParams put into the record stays.
void Fill(kyx::TNMVTISParams& p, const TNmvtisRequest& r)
{
    p.FVIN = r.vin.trimmed().toUpper();
    p.FJSIFormat = QStringLiteral("L");
    p.FTitleBrandFormat = QStringLiteral("L");
    p.FReportFormat = QStringLiteral("PDF");
    p.FBatchNumber.clear();
    p.FRequestedBy = r.stateCode + QStringLiteral("KYX");
    p.FIPAddress = r.ipAddress;
    p.FPortNumber = QStringLiteral("80");
    // The service's access token is the workstation's setting, never a text of the program.
    p.FVantrelToken = r.accessToken;
    // Emptied so that a "D009" found after the run cannot stem from newParams.
    p.FStatus.clear();
    p.FOverride = r.force ? QStringLiteral("Y") : QStringLiteral("N");
}

// Copies the report to a name of its own: a name already taken gets a counter, the old file is never opened.
QString Archive(const QString& source, const QString& folder, const QString& vin, const QDateTime& now,
                QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The NMVTIS report folder %1 cannot be created.").arg(folder);
        return {};
    }
    // The purge's result is not looked at: an old report that cannot be removed does not stop the
    // new one from being saved.
    DeleteOldFiles(folder, QStringLiteral("*NMVTIS*.pdf"), 7, now);
    const QString first = NmvtisArchiveName(folder, vin, now.time());
    QString target = first;
    // chopped(4) takes off ".pdf", so a second report of the same name ends in "-2.pdf". The
    // counter stops at 999; if that name is taken too, QFile::copy refuses to overwrite and the
    // error below is returned.
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = first.chopped(4) + QStringLiteral("-%1.pdf").arg(n);
    if (!QFile::copy(source, target)) {
        *error = QStringLiteral("The NMVTIS report cannot be saved as %1.").arg(target);
        return {};
    }
    return target;
}

} // namespace

bool AgreedToNmvtisAgreement(const TUserAgreementService& service, TAgreementParty party, const QDate& today,
                             const std::function<std::optional<QString>()>& askAgreement, QString* refusal)
{
    party.contractName = NMVTIS_CONTRACT_NAME;
    party.contractRevision = NMVTIS_CONTRACT_REVISION;
    // The party is a copy, so the contract fields and user name set here never reach the caller's
    // record. An agreement already on file ends the check without a window.
    if (service.Status(party, NMVTIS_AGREEMENT_WARNING) == kyx::uaws::Success)
        return true;
    // An unset callback counts as Cancel. Cancel or a blank name returns false with *refusal
    // untouched, so the caller can tell it from a failed recording.
    const std::optional<QString> name = askAgreement ? askAgreement() : std::nullopt;
    if (!name || name->trimmed().isEmpty())
        return false;
    party.userName = name->trimmed();
    if (service.Record(party, today, NMVTIS_AGREEMENT_WARNING))
        return true;
    if (refusal != nullptr)
        *refusal = QStringLiteral("Your acceptance of the NMVTIS agreement could not be recorded with the agreement "
                                  "service, so the NMVTIS inquiry cannot be opened. Please try again later.");
    return false;
}

QString NmvtisArchiveName(const QString& folder, const QString& vin, const QTime& time)
{
    // VIN " abc1 " at 09:05:07.042 gives "NMVTISABC1090507042.pdf".
    return QDir(folder).filePath(QStringLiteral("NMVTIS") + vin.trimmed().toUpper() +
                                 time.toString(QStringLiteral("hhmmsszzz")) + QStringLiteral(".pdf"));
}

int DeleteOldFiles(const QString& folder, const QString& mask, int days, const QDateTime& now)
{
    int deleted = 0;
    const QDateTime limit = now.addDays(-days);
    // The iterator does not descend into subfolders; hidden files are included.
    QDirIterator it(folder, {mask}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // A file exactly at the limit stays, and one that cannot be removed is left out of the
        // count.
        if (info.lastModified() < limit && QFile::remove(info.filePath()))
            ++deleted;
    }
    return deleted;
}

TNmvtisOutcome RunNmvtisInquiry(const TNmvtisRequest& request, const TNmvtisGateway& gateway,
                                const QString& archiveFolder, const QDateTime& now)
{
    TNmvtisOutcome outcome;
    // The answer file goes into a folder of this inquiry only, so no earlier report is taken for this one.
    QTemporaryDir work;
    // The folder and its contents are deleted when work goes out of scope, so the report must be
    // archived before this function returns.
    if (!work.isValid()) {
        outcome.message = QStringLiteral("No work folder for the NMVTIS report.");
        return outcome;
    }
    kyx::TNMVTISParams params = gateway.newParams(request);
    Fill(params, request);
    // Exceptions from run and reprint become the outcome's message; newParams is called outside
    // the try, so one from there reaches the caller.
    try {
        gateway.run(params, work.path());
        // The status is not tested again after the reprint, so there is at most one.
        if (params.FStatus.trimmed() == D009) {
            ++outcome.reprints;
            gateway.reprint(params, work.path());
        }
    } catch (const std::exception& e) {
        outcome.message = QString::fromUtf8(e.what());
        return outcome;
    }
    const QString pdf = QDir(work.path()).filePath(NmvtisPdf);
    // The result flag and the file must both be there. If archiving then fails, reportPath stays
    // empty and message says why.
    if (params.FResult && QFileInfo::exists(pdf)) {
        QString error;
        outcome.reportPath = Archive(pdf, archiveFolder, params.FVIN, now, &error);
        outcome.message = error;
    } else if (!params.FConsentSiteURL.trimmed().isEmpty()) {
        outcome.consentUrl = params.FConsentSiteURL.trimmed();
    } else {
        outcome.message = params.FMessage_.trimmed().isEmpty()
                              ? QStringLiteral("The NMVTIS inquiry returned no report.")
                              : params.FMessage_;
    }
    return outcome;
}
