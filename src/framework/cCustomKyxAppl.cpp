#include "framework/cCustomKyxAppl.h"

#include "framework/CFileUtl.h"
#include "framework/CPrevn32.h"
#include "framework/DataClaims.h"
#include "framework/cAppFolders.h"
#include "framework/cCompany.h"
#include "framework/cIniFiles.h"
#include "platform/ini/IniFile.h"
#include "platform/db/FieldValue.h"
#include "platform/db/Session.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/ui/DialogService.h"

#include <QDebug>
#include <QDateTime>
#include <QDir>
#include <QFile>

namespace
{

QString ParentFolder(const QString& folder)
{
    QString path = folder;
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash + 1);
}

} // namespace

int TStateSpecific::AddNameValue(const QString& name, const QString& value)
{
    m_values.insert(name, value);
    return static_cast<int>(std::distance(m_values.cbegin(), m_values.constFind(name)));
}

TCustomKYXApplication::TCustomKYXApplication() : TCustomKYXApplication(nullptr) {}

TCustomKYXApplication::TCustomKYXApplication(kyx::db::Session* session) : m_handed(session)
{
    m_appPath = ProgramFolder();
    m_baseName = ::ProgramBaseName();
    m_dmsImportPath = ParentFolder(m_appPath) + QStringLiteral("XoqImport/");
    m_dmsExportPath = ParentFolder(m_appPath) + QStringLiteral("XoqExport/");
    m_kyxMessage = std::make_unique<TKYXMessage>();
    DoConfigure();
}

TCustomKYXApplication::~TCustomKYXApplication()
{
    ReleaseDatabases();
    m_logs.reset(); // merges every side file
}

TCustomKYXApplication::TStartResult TCustomKYXApplication::Start(const TStartOptions& options)
{
    if (!SetDataRoot())
        return TStartResult::Failed;
    const auto otherInstance = options.otherInstanceRunning ? options.otherInstanceRunning : [](const QString& title) {
        return DoIExist(title, title);
    };
    if (otherInstance(m_title))
        return TStartResult::OtherInstance;
    SetFolders();
    if (!MakeFolders())
        return TStartResult::Failed;
    m_logs = std::make_unique<TAppLogs>(m_logPath);
    m_logs->SetLogScreen([this] { return GetLogScreen(); });
    m_logs->SetStampFormats({kyx::db::QtShortDateFormat(m_shortDateFormat), QStringLiteral("hh:mm:ss AP")});
    if (!m_productIniProblem.isEmpty())
        return RefuseStart(m_productIniProblem, QStringLiteral("TCustomKYXApplication.Configure"));
    LoadStringTable();
    m_version = GetVersion();
    m_logs->SetVersion(m_version);
    if (!CheckWorkstationIni())
        return TStartResult::Failed;
    if (m_beforeDataOpened)
        m_beforeDataOpened();
    if (m_fieldKeyLoader)
        m_fieldKeyLoader(m_exePath);
    if (!OpenDataDatabase())
        return TStartResult::Failed;
    LoadCurrentCompany();
    m_started = true;
    return TStartResult::Started;
}

// The data root: <common application-data folder>/<program base name>/. Without a known common folder the
// start stops, rather than letting data land relative to whatever folder the program was started from.
bool TCustomKYXApplication::SetDataRoot()
{
    try {
        const QString common = CommonAppDataFolder();
        m_dmsImportPath = common + QStringLiteral("/XoqImport/");
        m_dmsExportPath = common + QStringLiteral("/XoqExport/");
        m_exePath = common + QLatin1Char('/') + m_baseName + QLatin1Char('/');
        return true;
    } catch (const AppFolderError& e) {
        m_startError = QString::fromStdString(e.what()) + QStringLiteral(" The program cannot start.");
        qCritical().noquote() << m_startError;
        MessageDlg(m_startError, mtError, mbOK);
        return false;
    }
}

QStringList TCustomKYXApplication::PurgeAllowedRoots() const
{
    if (m_exePath.isEmpty())
        return {};
    return {m_exePath, m_dmsImportPath, m_dmsExportPath};
}

TCustomKYXApplication::TStartResult TCustomKYXApplication::RefuseStart(const QString& why, const QString& where)
{
    m_startError = why + QStringLiteral(" The program cannot start.");
    qCritical().noquote() << m_startError;
    LogError(m_startError, where);
    MessageDlg(m_startError, mtError, mbOK);
    return TStartResult::Failed;
}

// A workstation INI that cannot be read is not a new workstation: read as empty it would say "no company" and
// the next write would replace it. It is set aside under another name, untouched, and the start stops.
bool TCustomKYXApplication::CheckWorkstationIni()
{
    const kyx::IniFile ini(WorkstationIniFileName());
    const QString damage = ini.damage();
    if (damage.isEmpty())
        return true;
    const QString onDisk = ini.pathOnDisk();
    const QString aside = onDisk + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    const bool moved = QFile::rename(onDisk, aside);
    ReleaseConfigINI();
    RefuseStart(QStringLiteral("The workstation settings file %1 is damaged (%2). ").arg(onDisk, damage) +
                    (moved ? QStringLiteral("It was set aside as %1; restore it from a backup, or start again to "
                                            "set up the workstation anew.")
                                 .arg(aside)
                           : QStringLiteral("It could not be set aside; repair or remove it.")),
                QStringLiteral("TCustomKYXApplication.Start"));
    return false;
}

void TCustomKYXApplication::SetFolders()
{
    m_dataPath = m_exePath + QStringLiteral("DATA/");
    m_basePath = m_exePath + QStringLiteral("DATA/BASE/");
    m_tblsPath = m_exePath + QStringLiteral("TBLS/");
    m_baseCompanyPath = m_basePath + QStringLiteral("COMPANY");
    m_baseDataPath = m_basePath + QStringLiteral("DATA");
    m_netPath = m_exePath + QStringLiteral("DATA/NET");
    m_privPath = m_exePath + QStringLiteral("DATA/PRIV");
    // The import folder holds the plug-ins: machine code, beside the program's executable (the same folder as
    // the shipped files, except in an installed program).
    m_importPath = ProgramExecutableFolder() + QStringLiteral("IMPORT/");
    m_exportPath = m_appPath + QStringLiteral("EXPORT/");
    m_vantrelPath = m_appPath + QStringLiteral("Vantrel32/");
    m_logPath = m_exePath + QStringLiteral("LOGS/");
    m_imagePath = m_dataPath + QStringLiteral("IMAGE/");
    m_rptsPath = m_appPath + QStringLiteral("CRF/");
    m_pdfPath = m_dataPath + QStringLiteral("PDF/");
    m_polkPath = m_exePath + QStringLiteral("POLK/");
    m_certFilePath = m_appPath + QStringLiteral("Cert/");
    m_wsxmlPath = m_exePath + QStringLiteral("VANTREL32/");
    m_tempPath = m_exePath + QStringLiteral("TEMP/");
    m_updatePath = m_exePath + QStringLiteral("UPDATES/");
}

// Folders of the data root must exist, or nothing the program keeps could be written: a failure stops the
// start (MakePath has told the user which folder). Folders beside the program and the deal-import folder
// are conveniences: their failure is shown and the start goes on.
bool TCustomKYXApplication::MakeFolders()
{
    struct Folder {
        QString path;
        bool required;
    };
    const Folder folders[] = {
        {m_privPath, true},
        {m_netPath, true},
        {m_tblsPath, true},
        {m_dataPath, true},
        {m_basePath, true},
        {m_dmsImportPath, false},
        {m_imagePath, true},
        {m_tempPath, true},
        {m_rptsPath, false},
        {m_logPath, true},
        {m_updatePath, true},
        // the program folder's import folder last
        {m_importPath, false},
    };
    for (const Folder& folder : folders) {
        if (MakePath(folder.path) || !folder.required)
            continue;
        m_startError = QStringLiteral("Unable to create directory ") + folder.path;
        qCritical().noquote() << m_startError;
        return false;
    }
    return true;
}

QString TCustomKYXApplication::ProductIniFileName() const
{
    return m_appPath + m_baseName + QStringLiteral(".ini");
}

QString TCustomKYXApplication::getDefaultCompanyPath() const
{
    return m_dataPath + QStringLiteral("Company ") + QString::number(CurrentCompanyId());
}

// ---- logs ------------------------------------------------------------------------------------------------

void TCustomKYXApplication::Log(TLogType aLogType, TMsgDlgType aMsgType, const QString& aMsg, const QString& Loc,
                                bool aStamp)
{
    if (m_logs)
        m_logs->Log(aLogType, aMsgType, aMsg, Loc, aStamp);
    else
        qWarning().noquote() << TAppLogs::LogText(aMsg, Loc);
}

void TCustomKYXApplication::LogError(const QString& Err, const QString& Loc)
{
    Log(ltError, mtError, Err, Loc, true);
}

TLogFile& TCustomKYXApplication::LogFile(TLogType aLogType)
{
    if (m_logs)
        return m_logs->LogFile(aLogType);
    // Before the log folder exists nothing may reach the data root: a log kept in the temporary folder.
    static TLogFile early(QDir::tempPath() + QStringLiteral("/XOQKYX-early.log"), QString());
    return early;
}

void TCustomKYXApplication::RetainLog(TLogType aLogType)
{
    if (m_logs)
        m_logs->RetainLog(aLogType, GetMaxLogSize());
}

// ---- hooks of the settings -------------------------------------------------------------------------------

QString TCustomKYXApplication::DMSImportFolder() const
{
    return m_dmsImportPath;
}

QStringList TCustomKYXApplication::ManualImportDMSList() const
{
    return m_manualImportDMS;
}
