#include "screens/lists/rules/uListImport.h"

#include <QFileInfo>

bool TListImport::WebSuite() const
{
    return m_settings.importExtension.compare(QLatin1String("ADP"), Qt::CaseInsensitive) == 0 && m_settings.adpWebSuite;
}

bool TListImport::UseXMLImport() const
{
    if (m_settings.importXSLTFile.isEmpty() || !QFileInfo::exists(m_settings.importXSLTFile))
        return false;
    return m_settings.importXMLFile.isEmpty() || QFileInfo::exists(m_settings.importXMLFile);
}

bool TListImport::ShouldPoll(bool importEnabled, bool exchangeOpen) const
{
    if (exchangeOpen || WebSuite() || m_importing || m_settings.importFileSelect || !importEnabled)
        return false;
    return m_roads.canProcess && m_roads.canProcess();
}

void TListImport::Execute()
{
    if (m_importing)
        return;
    struct Guard {
        TListImport& self;
        explicit Guard(TListImport& s) : self(s)
        {
            self.m_importing = true;
            if (self.m_roads.setTimer)
                self.m_roads.setTimer(false);
        }
        ~Guard()
        {
            self.m_importing = false;
            if (self.m_roads.setTimer)
                self.m_roads.setTimer(self.m_settings.useSystemTray);
        }
    };
    // The main window's count is updated whatever road brought the deals in.
    const auto finish = [this] {
        const int count = m_roads.refreshAndValidate ? m_roads.refreshAndValidate() : 0;
        if (m_roads.postImports)
            m_roads.postImports();
        if (m_roads.reportCount)
            m_roads.reportCount(count);
    };
    if (m_settings.importDUQType == QLatin1String("D")) {
        Guard guard(*this);
        if (m_roads.importDirect)
            m_roads.importDirect();
        finish();
        return;
    }
    if (!WebSuite() && !(m_roads.canProcess && m_roads.canProcess())) {
        if (m_roads.warn)
            m_roads.warn(QStringLiteral("No records found in the import directory:\r") + m_settings.importDir);
        return;
    }
    Guard guard(*this);
    const bool xml = UseXMLImport();
    if (WebSuite() && m_roads.awsRecover)
        m_roads.awsRecover();
    if (m_roads.importFiles)
        m_roads.importFiles(xml);
    finish();
}
