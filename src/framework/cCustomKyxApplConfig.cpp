// The product INI: the "Project" section and the field-copy lists read into the application object.
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "platform/ini/IniFile.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/ui/DialogService.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace
{

const QString kProject = QStringLiteral("Project");

// The sixteen web addresses of the product, in the order they enter the URL list.
const char* const kUrlKeys[] = {
    "SupportURL",        "RemoteSupportURL", "ContactURL",   "HelpURL",     "ManualFeeLinkURL", "PlateInquiryLinkURL",
    "RepeatOffenderURL", "OfacURL",          "MakeViewURL",  "LienURL",     "FeeCalcURL",       "DMVLinkURL",
    "ZipcodeURL",        "InsuranceURL",     "StateLinkURL", "PL8SPlateURL",
    // The maker's help site (release notes) and web-chat server: settings of their own, read like the others.
    "HelpSiteURL",       "LiveChatURL"};

QStringList CommaList(const QString& text)
{
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    return items;
}

// Why the product INI cannot be used, or empty when it can. Without it the state code is unknown, and with it
// the company key column and every state rule: the program does not start on guesses.
QString ReadProblem(const QString& fileName)
{
    const QString onDisk = kyx::findPathIgnoringCase(fileName);
    if (onDisk.isEmpty())
        return QStringLiteral("The product settings file %1 is missing.").arg(fileName);
    if (QFileInfo(onDisk).isDir())
        return QStringLiteral("Unable to read the product settings file %1.").arg(onDisk);
    const kyx::IniFile ini(onDisk);
    const QString damage = ini.damage();
    if (!damage.isEmpty())
        return QStringLiteral("The product settings file %1 is damaged (%2).").arg(onDisk, damage);
    if (ini.readString(kProject, u"StateCode").trimmed().isEmpty())
        return QStringLiteral("The product settings file %1 names no state code (section \"Project\", key "
                              "\"StateCode\").")
            .arg(onDisk);
    return {};
}

} // namespace

void TCustomKYXApplication::DoConfigure()
{
    const QString fileName = ProductIniFileName();
    // The problem stops the start (Start); the object is still configured so that its title is known.
    m_productIniProblem = ReadProblem(fileName);
    const kyx::IniFile ini(fileName);
    Configure(ini);
}

// The product INI's "Project" section, read with a default for a key it lacks.
struct TCustomKYXApplication::ProjectSection {
    const kyx::IniFile& ini;
    explicit ProjectSection(const kyx::IniFile& file) : ini(file) {}
    QString str(const char* key, const QString& def) const
    {
        return ini.readString(kProject, QString::fromLatin1(key), def);
    }
    bool boolean(const char* key, bool def) const { return ini.readBool(kProject, QString::fromLatin1(key), def); }
    int integer(const char* key, int def) const { return ini.readInteger(kProject, QString::fromLatin1(key), def); }
};

void TCustomKYXApplication::Configure(const kyx::IniFile& ini)
{
    const ProjectSection project(ini);
    ConfigureIdentity(project);
    ConfigureWork(project);
    m_title = QStringLiteral("XOQ %1 %2").arg(m_stateName, FProductName);
    m_runRegistration = ini.sectionExists(u"Registration") || ini.sectionExists(u"Deals");
    m_runInquiry = ini.sectionExists(u"Inquiry");
    m_emptyImportBuffer = project.boolean("EmptyImportBuffer", false);
    m_confidContractName = project.str("ConfidContractName", QString());
    m_confidContractVersion = project.str("ConfidContractVersion", QString());
    m_copyLists = TFieldCopyLists::Read(ini);
}

// The product's names, state, key characters and web addresses.
void TCustomKYXApplication::ConfigureIdentity(const ProjectSection& project)
{
    m_tabooChars.conditional =
        StringToCharset(project.str("ConditionalTabooChars", kDefaultConditionalTabooChars));
    m_nameKeys = project.str("NameKeys", QStringLiteral("KYX"));
    FProductName = project.str("ProductName", QStringLiteral("KYX"));
    FProdTitle = project.str("ProductTitle", QStringLiteral("KYX"));
    m_dirKeys = project.str("DirKeys", QStringLiteral("\\"));
    m_insKeys = project.str("InsKeys", QStringLiteral("-"));
    m_stateCode = project.str("StateCode", m_stateCode);
    m_stateName = project.str("StateName", m_stateName);
    m_tabooChars.unconditional =
        StringToCharset(project.str("UnconditionalTabooChars", kDefaultUnconditionalTabooChars));
    for (const char* key : kUrlKeys)
        SetURL(QString::fromLatin1(key), project.str(key, QString()));
}

// How the product works: batch modes, steps, logs, imports, transaction kinds and control numbers.
void TCustomKYXApplication::ConfigureWork(const ProjectSection& project)
{
    m_inquiryBatchMode = project.boolean("InquiryBatchMode", false);
    m_regtBatchMode = project.boolean("RegtBatchMode", false);
    m_regtSteps = project.integer("RegtSteps", 1);
    m_useSystemTray = project.boolean("UseSystemTray", false);
    m_retainLogs = project.integer("RetainLogs", 1000);
    m_stateTaxRate = project.integer("StateTaxRate", 0);
    m_showImportedRecords = project.boolean("ShowImportedRecords", true);
    m_manualImportDMS = CommaList(project.str("ManualImportDMS", QStringLiteral("ARG")));
    m_transSpec = CommaList(project.str("TransactionSpec", QString()));
    m_alwaysShowUpdateBar = project.boolean("AlwaysShowUpdateBar", m_kyxMessage->GetShowAlways());
    m_kyxMessage->SetShowAlways(m_alwaysShowUpdateBar);
    m_recoverInquiry = project.boolean("RecoverInquiry", false);
    m_alwaysUseAutoControl = project.boolean("AlwaysUseAutoControl", false);
    m_shortDateFormat = project.str("ShortDateFormat", QStringLiteral("mm/dd/yyyy"));
}

QString TCustomKYXApplication::GetProductLongName() const
{
    return m_stateName + QLatin1Char(' ') + FProductName;
}

QString TCustomKYXApplication::GetProductShortName() const
{
    return m_stateCode + QLatin1Char(' ') + FProductName;
}
