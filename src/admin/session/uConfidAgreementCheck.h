#pragma once
// The yearly confidentiality-agreement check a log-on makes. The maker's agreement service is asked whether the
// user accepted the current contract; when it does not say so, the local state of the company decides: due (never
// accepted, or more than a year ago) shows the agreement, otherwise the local acceptance is reported to the
// service under the name given when it was accepted (the service refuses an acceptance without one; one the
// workstation cannot name is not reported). DLDV and support stations and companies are never asked. Nothing here blocks the log-on: a service
// that cannot be reached answers nothing.
#include "framework/cKyxTypes.h"

#include <QString>
#include <functional>
#include <optional>

class TConfidAgreement;

struct TConfidAgreementQuery {
    QString stateCode, userId, userName, cmf, hardwareId, din, contractName, contractVersion;
};

struct TConfidAgreementService {
    // The service's status text for the user ("SUCCESS": accepted); nullopt when it could not be asked.
    std::function<std::optional<QString>(const TConfidAgreementQuery&)> getStatus;
    // Reports an acceptance the workstation holds (lastAcceptDate "MM/dd/yyyy") under the query's user name;
    // a refusal is the service's to tell the clerk.
    std::function<void(const TConfidAgreementQuery&, const QString& lastAcceptDate)> setStatus;
};

enum class TConfidAgreementOutcome { AcceptedAtService, Exempt, Shown, Reported, NotReported };

// Runs the check; showAgreement shows the agreement to the clerk.
TConfidAgreementOutcome CheckConfidAgreement(const TConfidAgreementQuery& query, TStationType station,
                                             TCompanyType company, const TConfidAgreement& local,
                                             const TConfidAgreementService& service,
                                             const std::function<void()>& showAgreement);
