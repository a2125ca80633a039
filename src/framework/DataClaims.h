#pragma once
// Which workstations work on the data of the database server, so that a restore never replaces data under
// another workstation's work.
//
// Every workstation signed on to a company's data (from the company's opening at the start or the log-on until
// another company is opened or the program ends) holds two shared claims on the server: one on the installation's
// shared data (the schema "data", which a restore replaces with the company's) and one on the company's data (its
// schema "company_<id>"). A restore takes both alone, before it touches anything and until the data is opened
// again: it is refused while another workstation holds either, and is told which; a workstation that opens the
// data while a restore holds it is refused and told where the restore runs. The names are the same on every
// workstation. Claims live on the program's claim session (platform/db/WorkstationLocks.h), which no closing of
// the data ends; on the embedded files every claim is granted.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kyx::db
{
class ClaimSession;
class WorkstationLock;
} // namespace kyx::db

// The claim on the installation's shared data, and on one company's data.
QString SharedDataClaimName();
QString CompanyDataClaimName(int companyId);

// The sign-on of a workstation to a company's data. claims: the program's claim session (nullptr: no database is
// open, and there is nothing to claim).
class TDataSignOn
{
public:
    explicit TDataSignOn(std::function<kyx::db::ClaimSession*()> claims);
    ~TDataSignOn();
    TDataSignOn(const TDataSignOn&) = delete;
    TDataSignOn& operator=(const TDataSignOn&) = delete;

    // Signs on to the company's data; the company signed on before is let go once this one is held. False, with
    // the clerk's message in why, when a restore holds the data at another workstation or the server cannot be
    // asked: the company signed on before then stays signed on.
    bool SignOn(int companyId, QString& why);
    int CompanyId() const { return m_companyId; }

private:
    std::function<kyx::db::ClaimSession*()> m_claims;
    std::unique_ptr<kyx::db::WorkstationLock> m_shared, m_company;
    int m_companyId = 0;
};

// The shared data and a company's data for one workstation alone, for a restore: held from Take until the object
// ends.
class TDataAlone
{
public:
    explicit TDataAlone(kyx::db::ClaimSession& claims);
    ~TDataAlone();
    TDataAlone(const TDataAlone&) = delete;
    TDataAlone& operator=(const TDataAlone&) = delete;

    // Takes both claims alone; false when another workstation holds one (Others() names every workstation that
    // holds either) or the server cannot be asked (why says so). Nothing is held after a refusal.
    bool Take(int companyId, QString& why);
    // Whether the server still holds both for this workstation (a connection lost and made again holds none).
    bool StillHeld();
    QStringList Others() const { return m_others; }

private:
    kyx::db::ClaimSession& m_claims;
    std::unique_ptr<kyx::db::WorkstationLock> m_shared, m_company;
    QStringList m_others;
};
