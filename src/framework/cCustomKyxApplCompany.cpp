// The current company of the application object and the database it is read from.
#include "framework/DataClaims.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cDatabaseSettings.h"
#include "framework/cIniFiles.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/WorkstationLocks.h"

#include <exception>

namespace
{

// What the company record asks of the application.
class TApplCompanyHost : public ICompanyHost
{
public:
    explicit TApplCompanyHost(TCustomKYXApplication& app) : m_app(app) {}
    QString DataPath() const override { return m_app.DataPath(); }
    QString StateCode() const override { return m_app.StateCode(); }
    int ActiveCompanyId() const override { return m_app.GetActiveCompanyId(); }
    void SetActiveCompanyId(int id) override { m_app.SetActiveCompanyId(id); }
    void ForgetNextDailyProcessingTime() override { ConfigINI().ClearValue(QStringLiteral("NextDailyProcessingTime")); }
    bool PrintDealData() const override { return m_app.GetPrintDealData(); }
    void SetPrintDealData(bool value) override { m_app.SetPrintDealData(value); }
    bool UseOneControlNo() const override { return m_app.UseOneControlNo; }
    bool SignOnToCompanyData(int companyId, QString& why) override { return m_app.SignOnToCompanyData(companyId, why); }

private:
    TCustomKYXApplication& m_app;
};

} // namespace

TCompany* TCustomKYXApplication::GetCompany()
{
    if (!m_company) {
        if (!m_companyHost)
            m_companyHost = std::make_unique<TApplCompanyHost>(*this);
        m_company = std::make_unique<TCompany>(*m_companyHost, m_database);
    }
    return m_company.get();
}

bool TCustomKYXApplication::HasCompany() const
{
    return m_company && m_company->HasCompany();
}

int TCustomKYXApplication::CurrentCompanyId() const
{
    return HasCompany() ? m_company->Id() : TKyxSettings::CurrentCompanyId();
}

QString TCustomKYXApplication::CurrentCompanyFolder() const
{
    return HasCompany() ? m_company->CompanyPath() : QString();
}

// The data folder's database, where the company table lies, on the session the object was handed or else on the
// workstation's own one, opened here.
// A workstation that names a database server it cannot reach (or names it wrongly) does not start: working on
// without its data would show an empty installation.
bool TCustomKYXApplication::OpenDataDatabase()
{
    using kyx::db::Session;
    if (m_handed == nullptr) {
        try {
            m_session = NewWorkstationSession(ConfigINI()); // the embedded files, or the server the INI names
        } catch (const std::exception& e) {
            RefuseStart(QString::fromLocal8Bit(e.what()).simplified(), QStringLiteral("TCustomKYXApplication.Create"));
            return false;
        }
    }
    m_database = m_handed != nullptr ? m_handed : m_session.get();
    const bool server = kyx::db::OnServer(*m_database);
    try {
        if (!m_database->IsOpen(Session::dbData))
            SetPdxDatabasePath(m_database, Session::dbData, m_dataPath);
    } catch (const std::exception& e) {
        if (server) {
            ReleaseDatabases(); // a start that failed holds no connection to the server
            RefuseStart(QString::fromLocal8Bit(e.what()).simplified(), QStringLiteral("TCustomKYXApplication.Create"));
            return false;
        }
        LogError(QString::fromLocal8Bit(e.what()), QStringLiteral("TCustomKYXApplication.Create"));
    }
    return true;
}

// The company the workstation names. Until the data dictionary has made the company table there is none to
// load, and the stored company id is kept for when there is.
void TCustomKYXApplication::LoadCurrentCompany()
{
    using kyx::db::Session;
    Session* session = m_database;
    try {
        if (session == nullptr || !session->IsOpen(Session::dbData) ||
            !session->TableExists(Session::dbData, QStringLiteral("Company.db")))
            return;
        GetCompany()->LoadActiveCompany();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("The current company cannot be loaded: ") + QString::fromLocal8Bit(e.what()),
                 QStringLiteral("TCustomKYXApplication.Create"));
    }
}

kyx::db::ClaimSession* TCustomKYXApplication::Claims()
{
    if (m_database == nullptr)
        return nullptr;
    if (!m_claims)
        m_claims = std::make_unique<kyx::db::ClaimSession>(*m_database);
    return m_claims.get();
}

bool TCustomKYXApplication::SignOnToCompanyData(int companyId, QString& why)
{
    if (!m_signOn)
        m_signOn = std::make_unique<TDataSignOn>([this] { return Claims(); });
    return m_signOn->SignOn(companyId, why);
}

void TCustomKYXApplication::ReleaseDatabases()
{
    m_company.reset();
    // The server gives every claim up with the claim session's connection: closed first, the sign-on's claims find
    // nothing to let go.
    if (m_claims)
        m_claims->Close();
    m_signOn.reset(); // before the claim session its claims live on
    m_claims.reset(); // the server gives every claim of the workstation up with the connection
    m_database = nullptr;
    m_session.reset();
}
