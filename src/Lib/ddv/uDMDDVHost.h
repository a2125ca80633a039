#pragma once
// What the shared data module needs of the application: folders, the current company, a few workstation
// settings and the logs. The program's implementation sits on the application object; tests give their own.
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"

#include <QString>
#include <memory>

class IDDVHost {
public:
    virtual ~IDDVHost() = default;

    // Folders ending with "/".
    virtual QString ExePath() const = 0; // the data root
    virtual QString TblsPath() const = 0;
    virtual QString DataPath() const = 0;
    // The current company's folder (no trailing "/"); empty while no company is current.
    virtual QString CompanyPath() const = 0;
    // The current company's id; 0 while none is current.
    virtual int CompanyId() const = 0;
    virtual TCompanyType CompanyType() const = 0;
    // The current company reloads itself from its row.
    virtual void ResetCompanyValues(int id) = 0;

    // Workstation settings.
    virtual int ActiveCompanyId() const = 0;
    virtual void SetActiveCompanyId(int id) = 0;
    // Product settings.
    virtual bool AlwaysUseAutoControl() const = 0;
    virtual bool RunRegistration() const = 0;
    virtual bool RunInquiry() const = 0;

    virtual void SetNamedValuePairsManager(TLoadNameValuePairs provider) = 0;
    virtual void Log(const QString& line) = 0;
    virtual void LogError(const QString& line, const QString& where) = 0;
};

// The host over the program's application object, which must outlive it (std::logic_error without one).
std::unique_ptr<IDDVHost> MakeApplicationDDVHost(TCustomKYXApplication* app);
