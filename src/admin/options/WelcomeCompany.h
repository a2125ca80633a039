#pragma once
// The first company of a fresh workstation, as the welcome wizard collects it: stored only when the wizard
// finishes, in one transaction, and made the workstation's active company.
#include <QString>

class TCustomKYXApplication;

namespace kyx::options
{

struct TNewCompany {
    QString name, hostCode, dmvCode, compType = QStringLiteral("D");
};

// Whether the wizard may go on: a name and a host code.
bool NewCompanyComplete(const TNewCompany& company);
// Stores the company, makes its folder and selects it; its id, or 0 when it could not be stored (logged).
int PostNewCompany(TCustomKYXApplication& app, const TNewCompany& company);

} // namespace kyx::options
