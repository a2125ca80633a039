/*
 * Forwards the shared data module's questions about folders, company, settings and logs to the
 * application object. Each call asks the application anew and keeps no copy, so a company change
 * shows at the next call.
 */
#include "Lib/ddv/uDMDDVHost.h"

#include "framework/cCompany.h"

#include <stdexcept>

namespace {

class TApplicationDDVHost : public IDDVHost {
public:
    explicit TApplicationDDVHost(TCustomKYXApplication& app) : m_app(app) {}

    QString ExePath() const override { return m_app.ExePath(); }
    QString TblsPath() const override { return m_app.TblsPath(); }
    QString DataPath() const override { return m_app.DataPath(); }
    QString CompanyPath() const override { return m_app.HasCompany() ? m_app.GetCompany()->CompanyPath() : QString(); }
    int CompanyId() const override { return m_app.HasCompany() ? m_app.GetCompany()->Id() : 0; }
    TCompanyType CompanyType() const override
    {
        // ctUnknown is the answer while no company is current, matching the id 0 and the empty
        // path above.
        return m_app.HasCompany() ? m_app.GetCompany()->CompanyType() : ctUnknown;
    }
    // Expects a current company: unlike the getters above, it does not ask HasCompany first.
    void ResetCompanyValues(int id) override { m_app.GetCompany()->ResetCompanyValues(id); }

    int ActiveCompanyId() const override { return m_app.GetActiveCompanyId(); }
    void SetActiveCompanyId(int id) override { m_app.SetActiveCompanyId(id); }
    bool AlwaysUseAutoControl() const override { return m_app.AlwaysUseAutoControl(); }
    bool RunRegistration() const override { return m_app.RunRegistration(); }
    bool RunInquiry() const override { return m_app.RunInquiry(); }

    void SetNamedValuePairsManager(TLoadNameValuePairs provider) override
    {
        m_app.NamedValuePairsManager = std::move(provider);
    }
    // The source is fixed to TdmDDV here, whereas LogError takes it from the caller, for example
    // "TdmDDV.InitializeVinExplosion".
    void Log(const QString& line) override { m_app.Log(ltOthers, mtInformation, line, QStringLiteral("TdmDDV")); }
    void LogError(const QString& line, const QString& where) override { m_app.LogError(line, where); }

private:
    TCustomKYXApplication& m_app;
};

} // namespace

std::unique_ptr<IDDVHost> MakeApplicationDDVHost(TCustomKYXApplication* app)
{
    // Tested before the dereference below, because the host holds a reference and could not detect
    // a null later.
    if (app == nullptr)
        throw std::logic_error("The shared data module needs the application object");
    return std::make_unique<TApplicationDDVHost>(*app);
}
