#pragma once
// The NMVTIS vehicle-history report: the opt-in agreement a user accepts before the first report, and the
// inquiry, whose PDF answer is archived under the data root ("NMVTIS" folder, one file per report named by VIN
// and time to the millisecond, reports older than seven days purged) and then opened.
#include "platform/pelkrin/PelkrinParams.h"
#include "processing/webservice/uUserAgreement.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// True when the user accepted the NMVTIS agreement: the service says so, or the agreement window (askAgreement:
// the typed user name, nullopt on Cancel) was accepted and the service recorded it. *refusal: why not, for the
// clerk, when the acceptance could not be recorded.
bool AgreedToNmvtisAgreement(const TUserAgreementService& service, TAgreementParty party, const QDate& today,
                             const std::function<std::optional<QString>()>& askAgreement, QString* refusal = nullptr);

// "<folder>/NMVTIS<VIN><hhmmsszzz>.pdf".
QString NmvtisArchiveName(const QString& folder, const QString& vin, const QTime& time);
// Deletes the files of folder matching mask (folders excepted) last written more than `days` days before now;
// the number deleted.
int DeleteOldFiles(const QString& folder, const QString& mask, int days, const QDateTime& now);

// What the inquiry asks for, beyond what the parameter record is created with.
struct TNmvtisRequest {
    QString cmf, hardwareId, userId, stateCode, version, vin, ipAddress, accessToken;
    bool force = false;
};

// The gateway's three steps (tests stand in for them).
struct TNmvtisGateway {
    std::function<kyx::TNMVTISParams(const TNmvtisRequest&)> newParams;
    // Both write "NMVTIS.PDF" into the work folder; run throws when the call cannot be made.
    std::function<void(kyx::TNMVTISParams&, const QString& workFolder)> run, reprint;
};

struct TNmvtisOutcome {
    QString reportPath; // the archived report to open
    QString consentUrl; // else the consent page to open
    QString message;    // else what to show as an error
    int reprints = 0;
};

// The inquiry: the request, a reprint once on status "D009", the report archived under archiveFolder.
TNmvtisOutcome RunNmvtisInquiry(const TNmvtisRequest& request, const TNmvtisGateway& gateway,
                                const QString& archiveFolder, const QDateTime& now);
