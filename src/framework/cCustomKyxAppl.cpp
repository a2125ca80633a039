#include "framework/cCustomKyxAppl.h"

#include "framework/CFileUtl.h"
#include "framework/CPrevn32.h"
#include "framework/cAppFolders.h"
#include "framework/cCompany.h"
#include "framework/cIniFiles.h"
#include "platform/ini/IniFile.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"

#include <QDebug>
#include <QDateTime>
#include <QDir>
#include <QFile>

TCustomKYXApplication* CustomKYXApplication = nullptr;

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

TCustomKYXApplication::TCustomKYXApplication()
{
    CustomKYXApplication = this;
    FAppPath = ProgramFolder();
    FBaseName = ::ProgramBaseName();
    FDMSImportPath = ParentFolder(FAppPath) + QStringLiteral("XoqImport/");
    FDMSExportPath = ParentFolder(FAppPath) + QStringLiteral("XoqExport/");
    FKyxMessage = std::make_unique<TKYXMessage>();
    try {
        DoConfigure();
    } catch (...) {
        // The object never came to be: the global must not keep pointing at it.
        CustomKYXApplication = nullptr;
        throw;
    }
}

TCustomKYXApplication::~TCustomKYXApplication()
{
    ReleaseDatabases();
    FLogs.reset(); // merges every side file
    if (CustomKYXApplication == this)
        CustomKYXApplication = nullptr;
}

TCustomKYXApplication::TStartResult TCustomKYXApplication::Start(const TStartOptions& options)
{
    if (!SetDataRoot())
        return TStartResult::Failed;
    const auto otherInstance = options.otherInstanceRunning ? options.otherInstanceRunning : [](const QString& title) {
        return DoIExist(title, title);
    };
    if (otherInstance(FTitle))
        return TStartResult::OtherInstance;
    SetFolders();
    if (!MakeFolders())
        return TStartResult::Failed;
    FLogs = std::make_unique<TAppLogs>(FLogPath);
    FLogs->SetLogScreen([this] { return GetLogScreen(); });
    SetLogDateTimeFormats(ProductDateFormatToQt(FShortDateFormat), QStringLiteral("hh:mm:ss AP"));
    SetHelpersDataRoot(FExePath);
    SetPurgeAllowedRoots({FExePath, FDMSImportPath, FDMSExportPath});
    if (!FProductIniProblem.isEmpty())
        return RefuseStart(FProductIniProblem, QStringLiteral("TCustomKYXApplication.Configure"));
    LoadStringTable();
    FVersion = GetVersion();
    FLogs->SetVersion(FVersion);
    if (!CheckWorkstationIni())
        return TStartResult::Failed;
    if (FBeforeDataOpened)
        FBeforeDataOpened();
    if (FFieldKeyLoader)
        FFieldKeyLoader(FExePath);
    if (!OpenDataDatabase())
        return TStartResult::Failed;
    LoadCurrentCompany();
    FStarted = true;
    return TStartResult::Started;
}

// The data root: <common application-data folder>/<program base name>/. Without a known common folder the
// start stops, rather than letting data land relative to whatever folder the program was started from.
bool TCustomKYXApplication::SetDataRoot()
{
    try {
        const QString common = CommonAppDataFolder();
        FDMSImportPath = common + QStringLiteral("/XoqImport/");
        FDMSExportPath = common + QStringLiteral("/XoqExport/");
        FExePath = common + QLatin1Char('/') + FBaseName + QLatin1Char('/');
        return true;
    } catch (const AppFolderError& e) {
        FStartError = QString::fromStdString(e.what()) + QStringLiteral(" The program cannot start.");
        qCritical().noquote() << FStartError;
        MessageDlg(FStartError, mtError, mbOK);
        return false;
    }
}

TCustomKYXApplication::TStartResult TCustomKYXApplication::RefuseStart(const QString& why, const QString& where)
{
    FStartError = why + QStringLiteral(" The program cannot start.");
    qCritical().noquote() << FStartError;
    LogError(FStartError, where);
    MessageDlg(FStartError, mtError, mbOK);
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
    FDataPath = FExePath + QStringLiteral("DATA/");
    FBasePath = FExePath + QStringLiteral("DATA/BASE/");
    FTblsPath = FExePath + QStringLiteral("TBLS/");
    FBaseCompanyPath = FBasePath + QStringLiteral("COMPANY");
    FBaseDataPath = FBasePath + QStringLiteral("DATA");
    FNetPath = FExePath + QStringLiteral("DATA/NET");
    FPrivPath = FExePath + QStringLiteral("DATA/PRIV");
    // The import folder holds the plug-ins: machine code, beside the program's executable (the same folder as
    // the shipped files, except in an installed program).
    FImportPath = ProgramExecutableFolder() + QStringLiteral("IMPORT/");
    FExportPath = FAppPath + QStringLiteral("EXPORT/");
    FVantrelPath = FAppPath + QStringLiteral("Vantrel32/");
    FLogPath = FExePath + QStringLiteral("LOGS/");
    FImagePath = FDataPath + QStringLiteral("IMAGE/");
    FRptsPath = FAppPath + QStringLiteral("CRF/");
    FPDFPath = FDataPath + QStringLiteral("PDF/");
    FPolkPath = FExePath + QStringLiteral("POLK/");
    FCertFilePath = FAppPath + QStringLiteral("Cert/");
    FWSXMLPath = FExePath + QStringLiteral("VANTREL32/");
    FTempPath = FExePath + QStringLiteral("TEMP/");
    FUpdatePath = FExePath + QStringLiteral("UPDATES/");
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
        {FPrivPath, true},
        {FNetPath, true},
        {FTblsPath, true},
        {FDataPath, true},
        {FBasePath, true},
        {FDMSImportPath, false},
        {FImagePath, true},
        {FTempPath, true},
        {FRptsPath, false},
        {FLogPath, true},
        {FUpdatePath, true},
        // the program folder's import folder last
        {FImportPath, false},
    };
    for (const Folder& folder : folders) {
        if (MakePath(folder.path) || !folder.required)
            continue;
        FStartError = QStringLiteral("Unable to create directory ") + folder.path;
        qCritical().noquote() << FStartError;
        return false;
    }
    return true;
}

QString TCustomKYXApplication::ProductIniFileName() const
{
    return FAppPath + FBaseName + QStringLiteral(".ini");
}

QString TCustomKYXApplication::getDefaultCompanyPath() const
{
    return FDataPath + QStringLiteral("Company ") + QString::number(CurrentCompanyId());
}

// ---- logs ------------------------------------------------------------------------------------------------

void TCustomKYXApplication::Log(TLogType aLogType, TMsgDlgType aMsgType, const QString& aMsg, const QString& Loc,
                                bool aStamp)
{
    if (FLogs)
        FLogs->Log(aLogType, aMsgType, aMsg, Loc, aStamp);
    else
        qWarning().noquote() << TAppLogs::LogText(aMsg, Loc);
}

void TCustomKYXApplication::LogError(const QString& Err, const QString& Loc)
{
    Log(ltError, mtError, Err, Loc, true);
}

TLogFile& TCustomKYXApplication::LogFile(TLogType aLogType)
{
    if (FLogs)
        return FLogs->LogFile(aLogType);
    // Before the log folder exists nothing may reach the data root: a log kept in the temporary folder.
    static TLogFile early(QDir::tempPath() + QStringLiteral("/XOQKYX-early.log"), QString());
    return early;
}

void TCustomKYXApplication::RetainLog(TLogType aLogType)
{
    if (FLogs)
        FLogs->RetainLog(aLogType, GetMaxLogSize());
}

// ---- hooks of the settings -------------------------------------------------------------------------------

QString TCustomKYXApplication::DMSImportFolder() const
{
    return FDMSImportPath;
}

QStringList TCustomKYXApplication::ManualImportDMSList() const
{
    return FManualImportDMS;
}
