/*
 * Runs a company row through the engine: Start binds and validates, Acceptable reads the outcome,
 * Stop unbinds.
 */
#include "Lib/ddv/CompanyCheck.h"

#include "Lib/validation/CDVEngine.h"

QString TCompanyCheck::ProfileName()
{
    return QStringLiteral("INIT frmCompanyMaint");
}

void TCompanyCheck::Start(QObject* root)
{
    m_engine.SetRootContainer(root);
    m_engine.SetActive(true);
    m_engine.ApplyProfile(ProfileName());
    m_engine.RecordValidations(true);
}

void TCompanyCheck::Stop()
{
    m_engine.SetActive(false);
    m_engine.SetRootContainer(nullptr);
}

bool TCompanyCheck::Acceptable(const QString& typedName) const
{
    // Reads the last pass without running a new one; a name of blanks counts as none.
    return m_engine.Valid() && !typedName.trimmed().isEmpty();
}
