#pragma once
// The program's one application object, held in the global CustomKYXApplication: the folder layout, the
// product identity from the product INI beside the program, the version texts of the state's string table,
// the web addresses, the current company, the logs, and (through its base) every stored setting.
//
// Creating it reads the product INI and nothing else; Start() then checks for a running instance before
// anything is written, creates the data root's folders and opens the logs. Destroying it merges the logs.
#include "framework/LogFile.h"
#include "framework/cKyxMessage.h"
#include "framework/cKyxSettings.h"
#include "framework/cKyxTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ICompanyHost;
class TCompany;
namespace kyx
{
class IniFile;
namespace db
{
class Dataset;
class Session;
} // namespace db
} // namespace kyx

// A sorted name=value list that keeps the first value of a name.
class TStateSpecific
{
public:
    // Sets the value of name and returns its index in the sorted list.
    int AddNameValue(const QString& name, const QString& value);
    QString Value(const QString& name) const { return m_values.value(name); }
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    QMap<QString, QString> m_values;
};

// Fills nvp with the lines for key (the shared data module provides it).
using TLoadNameValuePairs = std::function<void(const QString& key, QStringList& nvp)>;

class TCustomKYXApplication : public TKyxSettings
{
public:
    // Reads the product INI beside the program (DoConfigure); writes nothing.
    TCustomKYXApplication();
    // Merges the logs.
    ~TCustomKYXApplication() override;

    enum class TStartResult {
        Started,
        OtherInstance, // another process runs under this title and was asked to come forward; nothing written
        Failed,        // the data root cannot be used; StartError() says why (the user has been told)
    };
    struct TStartOptions {
        // Asks whether another instance runs under the title; by default DoIExist(title, title).
        std::function<bool(const QString& title)> otherInstanceRunning;
    };
    // Finds the data root, refuses a second instance, creates the folders, opens the logs, loads the string
    // table and the version texts, and loads the current company.
    TStartResult Start(const TStartOptions& options = {});
    // Loads the installation's field key of the data root (given) at the start, before the session opens, so that
    // the workstation INI's sealed database password can be opened (the data dictionary loads the key later).
    void SetFieldKeyLoader(std::function<void(const QString& dataRoot)> loader) { FFieldKeyLoader = std::move(loader); }
    // Runs at the start once the folders and logs exist, before the field key is loaded or any database is opened:
    // the place to put back files that an interrupted restore left half swapped.
    void SetBeforeDataOpened(std::function<void()> work) { FBeforeDataOpened = std::move(work); }
    QString StartError() const { return FStartError; }
    bool Started() const { return FStarted; }

    // ---- folders (each ends with "/" unless noted) ----
    QString AppPath() const { return FAppPath; }
    QString ExePath() const { return FExePath; } // the data root
    QString DataPath() const { return FDataPath; }
    QString BasePath() const { return FBasePath; }
    QString BaseCompanyPath() const { return FBaseCompanyPath; } // no trailing "/"
    QString BaseDataPath() const { return FBaseDataPath; }       // no trailing "/"
    QString TblsPath() const { return FTblsPath; }
    QString NetPath() const { return FNetPath; }   // no trailing "/"
    QString PrivPath() const { return FPrivPath; } // no trailing "/"
    QString LogPath() const { return FLogPath; }
    QString TempPath() const { return FTempPath; }
    QString UpdatePath() const { return FUpdatePath; }
    QString PolkPath() const { return FPolkPath; }
    QString WSXMLPath() const { return FWSXMLPath; }
    QString ImagePath() const { return FImagePath; }
    QString PDFPath() const { return FPDFPath; }
    QString ImportPath() const { return FImportPath; }
    QString ExportPath() const { return FExportPath; }
    QString VantrelPath() const { return FVantrelPath; }
    QString RptsPath() const { return FRptsPath; }
    QString CertFilePath() const { return FCertFilePath; }
    QString DMSImportPath() const { return FDMSImportPath; }
    QString DMSExportPath() const { return FDMSExportPath; }
    // The program file's name without ".exe": "XOQKYX".
    QString ProgramBaseName() const { return FBaseName; }
    // The product INI: the program's name + ".ini", beside it.
    QString ProductIniFileName() const;

    // ---- product identity (product INI, section "Project") ----
    virtual void DoConfigure();
    void Configure(const kyx::IniFile& iniFile);
    QString StateCode() const { return FStateCode; }
    QString StateName() const { return FStateName; }
    QString ProductName() const { return FProductName; }
    QString ProductTitle() const { return FProdTitle; }
    virtual QString GetProductLongName() const;  // state name + " " + product name
    virtual QString GetProductShortName() const; // state code + " " + product name
    // "XOQ <state name> <product name>", set by Configure.
    QString Title() const { return FTitle; }
    QString NameKeys() const { return FNameKeys; }
    QString DirKeys() const { return FDirKeys; }
    QString InsKeys() const { return FInsKeys; }
    virtual bool GetInqBatchMode() const { return FInquiryBatchMode; }
    virtual bool GetRegtBatchMode() const { return FRegtBatchMode; }
    int RegtSteps() const { return FRegtSteps; }
    bool UseSystemTray() const { return FUseSystemTray; }
    int RetainLogs() const { return FRetainLogs; }
    int StateTaxRate() const { return FStateTaxRate; }
    bool ShowImportedRecords() const { return FShowImportedRecords; }
    bool RecoverInquiry() const { return FRecoverInquiry; }
    bool AlwaysUseAutoControl() const { return FAlwaysUseAutoControl; }
    bool AlwaysShowUpdateBar() const { return FAlwaysShowUpdateBar; }
    bool RunRegistration() const { return FRunRegistration; }
    bool RunInquiry() const { return FRunInquiry; }
    bool EmptyImportBuffer() const { return FEmptyImportBuffer; }
    QString ConfidContractName() const { return FConfidContractName; }
    QString ConfidContractVersion() const { return FConfidContractVersion; }
    // The short date format as the product INI writes it ("mm/dd/yyyy").
    QString ShortDateFormat() const { return FShortDateFormat; }
    QStringList ManualImportDMS() const { return FManualImportDMS; }
    // What went wrong reading the product INI (empty when it was read or is simply missing).
    QString ProductIniProblem() const { return FProductIniProblem; }

    // ---- version ----
    QString Version() const { return FVersion; }
    virtual QString GetVersion() const;   // string 19002 + " Build " + string 19007
    virtual QString GetProdVer() const;   // 19003
    virtual QString GetProdBuild() const; // 19007
    virtual QString GetCommVer() const;   // 19005
    QString GetProdVerLast5Chars() const;
    QString GetReleaseNotesLink() const;
    QString Copyright() const;
    quint32 UserStrResHandle() const { return FUserStrResHandle; }

    // ---- web addresses and transaction specialisation ----
    QString GetURL(const QString& aName) const;
    // Adds aName=aURL; false (and nothing changed) when aName is already there.
    bool SetURL(const QString& aName, const QString& aURL);
    bool GetTransSpec(const QString& aTag, TTransSpec aSpec) const;
    bool GetTransSpec(const QString& aTag, int aSpec) const;

    // ---- name=value provider ----
    TLoadNameValuePairs NamedValuePairsManager;
    virtual QString GetSOSName();
    QString TestRoundTrip() const;
    TStateSpecific& StateSpecific() { return FStateSpecific; }

    // ---- message bar ----
    TKYXMessage& KyxMessage() { return *FKyxMessage; }
    const TKYXMessage& KyxMessage() const { return *FKyxMessage; }

    // ---- current company ----
    // The current company record, created on first use (Start loads the company the workstation names).
    TCompany* GetCompany();
    TCompany* Company() { return GetCompany(); }
    // Whether a company is current (its row was loaded).
    bool HasCompany() const;
    QString getDefaultCompanyPath() const;

    // ---- memory-only values ----
    bool RegistrationPreload = false;
    bool UseOneControlNo = false;

    // ---- logs ----
    void Log(TLogType aLogType, TMsgDlgType aMsgType, const QString& aMsg, const QString& Loc = QString(),
             bool aStamp = true);
    void LogError(const QString& Err, const QString& Loc = QString());
    TLogFile& LogFile(TLogType aLogType);
    void RetainLog(TLogType aLogType);
    // The nine logs; nullptr until Start() has made the log folder.
    TAppLogs* Logs() { return FLogs.get(); }

    // ---- hooks of the settings ----
    int CurrentCompanyId() const override;
    QString CurrentCompanyFolder() const override;
    QString DMSImportFolder() const override;
    QStringList ManualImportDMSList() const override;

private:
    bool SetDataRoot();
    TStartResult RefuseStart(const QString& why, const QString& where);
    bool CheckWorkstationIni();
    void SetFolders();
    bool MakeFolders();
    void LoadStringTable();
    bool OpenDataDatabase();
    void LoadCurrentCompany();
    void ReleaseDatabases();
    QString StringRes(int id) const;

    bool FStarted = false;
    QString FStartError;
    std::function<void(const QString& dataRoot)> FFieldKeyLoader;
    std::function<void()> FBeforeDataOpened;

    QString FAppPath, FExePath, FDataPath, FBasePath, FBaseCompanyPath, FBaseDataPath, FTblsPath, FNetPath, FPrivPath,
        FLogPath, FTempPath, FUpdatePath, FPolkPath, FWSXMLPath, FImagePath, FPDFPath, FImportPath, FExportPath,
        FVantrelPath, FRptsPath, FCertFilePath, FDMSImportPath, FDMSExportPath, FBaseName;

    QString FStateCode, FStateName, FProductName, FProdTitle, FTitle, FNameKeys, FDirKeys, FInsKeys;
    bool FInquiryBatchMode = false, FRegtBatchMode = false, FUseSystemTray = false, FShowImportedRecords = true,
         FRecoverInquiry = false, FAlwaysUseAutoControl = false, FAlwaysShowUpdateBar = false, FRunRegistration = false,
         FRunInquiry = false, FEmptyImportBuffer = false;
    int FRegtSteps = 1, FRetainLogs = 1000, FStateTaxRate = 0;
    QString FConfidContractName, FConfidContractVersion, FShortDateFormat;
    QStringList FManualImportDMS, FTransSpec, FURLs;
    QString FProductIniProblem;

    QString FVersion;
    quint32 FUserStrResHandle = 0;
    QString FSOSName;
    TStateSpecific FStateSpecific;
    std::unique_ptr<ICompanyHost> FCompanyHost;
    std::unique_ptr<TCompany> FCompany;
    std::unique_ptr<kyx::db::Session> FSession; // the program's databases, when no one else installed them
    std::unique_ptr<TAppLogs> FLogs;
    std::unique_ptr<TKYXMessage> FKyxMessage;
};

extern TCustomKYXApplication* CustomKYXApplication;

// The base address of the maker's help site (release notes).
inline const QString kHelpSiteBase = QStringLiteral("https://help.xoq.example/");

// A product-INI date format ("mm/dd/yyyy") as a Qt date format ("MM/dd/yyyy").
QString ProductDateFormatToQt(const QString& format);

// ---- the field-copy maps (product INI sections "OWNER TO OWNER" ... "INS TO INS") ----
void IntializeCopyLists();
void FreeCopyLists();

// ---- databases ----
// Points the database of that name ("dbTbls", "dbData", "dbCompany") at a folder, closing what is open on it
// first. Nothing when session is null.
void SetPdxDatabasePath(kyx::db::Session* session, const QString& databaseName, const QString& path);

// One dataset of OpenAllData's list and whether it was open.
struct TOpenDataEntry {
    kyx::db::Dataset* dataset = nullptr;
    bool wasOpen = false;
};
using TOpenDataList = QList<TOpenDataEntry>;
// With an empty list: records every dataset of every live data module (modules in creation order) with its
// open state, and closes it. With a filled list: opens again, in list order, each dataset that was open.
// False when a dataset could not be closed or opened again; failed then names each of them (and the error
// log has the reason), and the others were handled all the same.
bool OpenAllData(TOpenDataList& list, QStringList* failed = nullptr);
