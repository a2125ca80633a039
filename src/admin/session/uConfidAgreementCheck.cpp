/*
 * Settles one user's agreement state by a chain of early returns: the service's answer, then the
 * exempt stations and companies, then the local record. The service is asked before the exemption
 * is tested, so an exempt station can still return AcceptedAtService.
 */
#include "admin/session/uConfidAgreementCheck.h"

#include "framework/cKyxMessage.h"

TConfidAgreementOutcome CheckConfidAgreement(const TConfidAgreementQuery& query, TStationType station,
                                             TCompanyType company, const TConfidAgreement& local,
                                             const TConfidAgreementService& service,
                                             const std::function<void()>& showAgreement)
{
    const std::optional<QString> status = service.getStatus ? service.getStatus(query) : std::nullopt;
    if (status && *status == QLatin1String("SUCCESS"))
        return TConfidAgreementOutcome::AcceptedAtService;
    if (station == stDLDV || station == stSupport || company == ctDLDV || company == ctDLDVOOS || company == ctSupport)
        return TConfidAgreementOutcome::Exempt;
    // Shown means only that the agreement was due; whether the clerk accepted it is not known
    // here.
    if (local.PromptUserForAgree()) {
        if (showAgreement)
            showAgreement();
        return TConfidAgreementOutcome::Shown;
    }
    const QString name = local.AcceptedName(query.userId);
    if (name.isEmpty())
        return TConfidAgreementOutcome::NotReported;
    if (service.setStatus) {
        // The caller's query is const and may carry another user name, so a copy takes the name
        // recorded at acceptance.
        TConfidAgreementQuery report = query;
        report.userName = name;
        service.setStatus(report, local.UCALastAceeptDate());
    }
    return TConfidAgreementOutcome::Reported;
}
