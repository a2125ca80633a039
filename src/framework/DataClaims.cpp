/*
 * Guards company data with two named claims, one on the shared data and one on the company's.
 * Signing on takes them in shared mode, so many workstations can work together, while a restore
 * takes the same names alone and so excludes them. Both sides try the shared-data claim first and
 * the company claim second, and turn exceptions from the lock calls into a false result.
 */
#include "framework/DataClaims.h"

#include "platform/db/WorkstationLocks.h"

#include <exception>

using kyx::db::WorkstationLock;

QString SharedDataClaimName()
{
    return QStringLiteral("data in use data");
}

QString CompanyDataClaimName(int companyId)
{
    return QStringLiteral("data in use company_%1").arg(companyId);
}

TDataSignOn::TDataSignOn(std::function<kyx::db::ClaimSession*()> claims) : m_claims(std::move(claims)) {}

// Defined here because destroying the unique_ptr members needs the complete WorkstationLock, which
// the header only forward-declares.
TDataSignOn::~TDataSignOn() = default;

bool TDataSignOn::SignOn(int companyId, QString& why)
{
    if (companyId == m_companyId && m_company)
        return true;
    kyx::db::ClaimSession* claims = m_claims ? m_claims() : nullptr;
    // With no session nothing is claimed and CompanyId() keeps its old value, although the sign-on
    // succeeds.
    if (claims == nullptr)
        return true;
    try {
        // The shared-data claim does not depend on the company, so a change of company reuses it
        // and creates only a new company claim.
        auto shared = m_shared ? std::move(m_shared)
                               : std::make_unique<WorkstationLock>(*claims, SharedDataClaimName(),
                                                                   WorkstationLock::Mode::Shared);
        auto company = std::make_unique<WorkstationLock>(*claims, CompanyDataClaimName(companyId),
                                                         WorkstationLock::Mode::Shared);
        const bool held = shared->TryAcquire() && company->TryAcquire();
        // The company claim is not tried once the shared one is refused, so the holder is asked of
        // the claim that failed.
        const QString holder = !shared->Held() ? shared->Holder() : company->Holder();
        m_shared = std::move(shared); // held or not: it is the next sign-on's, and the previous company's stays
        if (!held) {
            why = QStringLiteral("The data is being restored at %1: the company was not opened. Open it again when "
                                 "the restore is done.")
                      .arg(holder);
            return false;
        }
        m_company = std::move(company); // the previous company's claim is let go here
        m_companyId = companyId;
        return true;
    } catch (const std::exception& e) {
        why = QStringLiteral("The company was not opened: the database server could not be asked whether its data is "
                             "being restored (%1).")
                  .arg(QString::fromUtf8(e.what()));
        return false;
    }
}

TDataAlone::TDataAlone(kyx::db::ClaimSession& claims) : m_claims(claims) {}

TDataAlone::~TDataAlone() = default;

bool TDataAlone::Take(int companyId, QString& why)
{
    m_others.clear();
    try {
        m_shared = std::make_unique<WorkstationLock>(m_claims, SharedDataClaimName(), WorkstationLock::Mode::Alone);
        m_company = std::make_unique<WorkstationLock>(m_claims, CompanyDataClaimName(companyId),
                                                      WorkstationLock::Mode::Alone);
        if (m_shared->TryAcquire() && m_company->TryAcquire())
            return true;
        // Both claims are asked, even if only the first was tried, so that a workstation holding
        // either is listed; one holding both appears once.
        for (WorkstationLock* lock : {m_shared.get(), m_company.get()})
            for (const QString& other : lock->Holders())
                if (!m_others.contains(other))
                    m_others << other;
        // Gone between the refusal and the question: the one the refusal named.
        if (m_others.isEmpty())
            m_others << (m_shared->Held() ? m_company->Holder() : m_shared->Holder());
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    // Reached on refusal and on exception alike: a claim won before the other failed must not go
    // on blocking workstations.
    m_company.reset();
    m_shared.reset();
    return false;
}

bool TDataAlone::StillHeld()
{
    try {
        // The null checks make this false before Take and after a refused one.
        return m_shared && m_company && m_shared->StillHeld() && m_company->StillHeld();
    } catch (const std::exception&) {
        return false;
    }
}
