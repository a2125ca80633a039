/*
 * Decides whether an import may start and carries it out through the callbacks in m_roads.
 * ShouldPoll answers the timer, while Execute takes one snapshot of the settings and follows the
 * direct or the file road. Both roads hold an ImportingGuard and end in FinishImport. The shared
 * flag m_importing turns away a nested Execute and keeps the poll quiet meanwhile.
 */
#include "screens/lists/rules/uListImport.h"

#include <QFileInfo>

bool TListImport::WebSuite(const TListImportSettings& s)
{
    return s.importExtension.compare(QLatin1String("ADP"), Qt::CaseInsensitive) == 0 && s.adpWebSuite;
}

bool TListImport::WebSuite() const
{
    return WebSuite(m_settings());
}

bool TListImport::UseXMLImport(const TListImportSettings& s)
{
    if (s.importXSLTFile.isEmpty() || !QFileInfo::exists(s.importXSLTFile))
        return false;
    return s.importXMLFile.isEmpty() || QFileInfo::exists(s.importXMLFile);
}

bool TListImport::UseXMLImport() const
{
    return UseXMLImport(m_settings());
}

bool TListImport::ShouldPoll(bool importEnabled, bool exchangeOpen) const
{
    // An unset serverGivenUp counts as a server in reach, whereas an unset canProcess below means
    // nothing to import.
    if (exchangeOpen || m_importing || !importEnabled || (m_roads.serverGivenUp && m_roads.serverGivenUp()))
        return false;
    const TListImportSettings s = m_settings();
    if (WebSuite(s) || s.importFileSelect)
        return false;
    return m_roads.canProcess && m_roads.canProcess();
}

TListImport::ImportingGuard::ImportingGuard(TListImport& s) : self(s)
{
    self.m_importing = true;
    if (self.m_roads.setTimer)
        self.m_roads.setTimer(false);
}

TListImport::ImportingGuard::~ImportingGuard()
{
    self.m_importing = false;
    // Settings are read afresh here, so the timer restarts according to the option as it stands
    // after the import, also when an exception ends it.
    if (self.m_roads.setTimer)
        self.m_roads.setTimer(self.m_settings().useSystemTray);
}

// The main window's count is updated whatever road brought the deals in.
void TListImport::FinishImport()
{
    const int count = m_roads.refreshAndValidate ? m_roads.refreshAndValidate() : 0;
    if (m_roads.postImports)
        m_roads.postImports();
    if (m_roads.reportCount)
        m_roads.reportCount(count);
}

void TListImport::ExecuteDirect()
{
    ImportingGuard guard(*this);
    if (m_roads.importDirect)
        m_roads.importDirect();
    FinishImport();
    // Taken also when nothing opens them, so that they are not opened by a later import.
    const QStringList deals = m_roads.takeDirectImported ? m_roads.takeDirectImported() : QStringList();
    if (!deals.isEmpty() && m_roads.openDeals)
        m_roads.openDeals(deals);
}

void TListImport::ExecuteFiles(const TListImportSettings& s)
{
    // Tested before the guard is built, so a refusal leaves the timer alone. The web suite skips
    // this test and runs its recovery before importFiles.
    if (!WebSuite(s) && !(m_roads.canProcess && m_roads.canProcess())) {
        if (m_roads.warn)
            m_roads.warn(QStringLiteral("No records found in the import directory:\r") + s.importDir);
        return;
    }
    ImportingGuard guard(*this);
    const bool xml = UseXMLImport(s);
    if (WebSuite(s) && m_roads.awsRecover)
        m_roads.awsRecover();
    if (m_roads.importFiles)
        m_roads.importFiles(xml);
    FinishImport();
}

void TListImport::Execute()
{
    if (m_importing)
        return;
    const TListImportSettings s = m_settings();
    if (s.importDUQType == QLatin1String("D"))
        ExecuteDirect();
    else
        ExecuteFiles(s);
}
