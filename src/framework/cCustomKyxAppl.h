#pragma once
// The program's one application object, which the program's start owns and hands to what needs it (windows
// reach it through the main window): the folder layout, the product identity from the product INI beside the
// program, the version texts of the state's string table, the web addresses, the current company, the logs,
// and (through its base) every stored setting.
//
// Creating it reads the product INI and nothing else; Start() then checks for a running instance before
// anything is written, creates the data root's folders and opens the logs. Destroying it merges the logs.
#include "framework/FieldCopyLists.h"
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
class TDataSignOn;
namespace kyx
{
class IniFile;
namespace db
{
class Dataset;
class Session;
class ClaimSession;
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
    // Reads the product INI beside the program (DoConfigure); writes nothing. The start opens the workstation's
    // own databases (the embedded files, or the server its INI names).
    TCustomKYXApplication();
    // The same, but the start opens the data database on session instead (a test's or a server suite's; not
    // owned: it must outlive the object).
    explicit TCustomKYXApplication(kyx::db::Session* session);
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
    void SetFieldKeyLoader(std::function<void(const QString& dataRoot)> loader)
    {
        m_fieldKeyLoader = std::move(loader);
    }
    // Runs at the start once the folders and logs exist, before the field key is loaded or any database is opened:
    // the place to put back files that an interrupted restore left half swapped.
    void SetBeforeDataOpened(std::function<void()> work) { m_beforeDataOpened = std::move(work); }
    QString StartError() const { return m_startError; }
    bool Started() const { return m_started; }

    // ---- folders (each ends with "/" unless noted) ----
    QString AppPath() const { return m_appPath; }
    QString ExePath() const { return m_exePath; } // the data root
    QString DataPath() const { return m_dataPath; }
    QString BasePath() const { return m_basePath; }
    QString BaseCompanyPath() const { return m_baseCompanyPath; } // no trailing "/"
    QString BaseDataPath() const { return m_baseDataPath; }       // no trailing "/"
    QString TblsPath() const { return m_tblsPath; }
    QString NetPath() const { return m_netPath; }   // no trailing "/"
    QString PrivPath() const { return m_privPath; } // no trailing "/"
    QString LogPath() const { return m_logPath; }
    QString TempPath() const { return m_tempPath; }
    QString UpdatePath() const { return m_updatePath; }
    QString PolkPath() const { return m_polkPath; }
    QString WSXMLPath() const { return m_wsxmlPath; }
    QString ImagePath() const { return m_imagePath; }
    QString PDFPath() const { return m_pdfPath; }
    QString ImportPath() const { return m_importPath; }
    QString ExportPath() const { return m_exportPath; }
    QString VantrelPath() const { return m_vantrelPath; }
    QString RptsPath() const { return m_rptsPath; }
    QString CertFilePath() const { return m_certFilePath; }
    QString DMSImportPath() const { return m_dmsImportPath; }
    QString DMSExportPath() const { return m_dmsExportPath; }
    // The folders PurgeDirectory may clear files in: the data root and the deal import and export folders; none
    // before the data root is known.
    QStringList PurgeAllowedRoots() const;
    // The program file's name without ".exe": "XOQKYX".
    QString ProgramBaseName() const { return m_baseName; }
    // The product INI: the program's name + ".ini", beside it.
    QString ProductIniFileName() const;

    // ---- product identity (product INI, section "Project") ----
    virtual void DoConfigure();
    void Configure(const kyx::IniFile& iniFile);
    QString StateCode() const { return m_stateCode; }
    QString StateName() const { return m_stateName; }
    QString ProductName() const { return FProductName; }
    QString ProductTitle() const { return FProdTitle; }
    virtual QString GetProductLongName() const;  // state name + " " + product name
    virtual QString GetProductShortName() const; // state code + " " + product name
    // "XOQ <state name> <product name>", set by Configure.
    QString Title() const { return m_title; }
    QString NameKeys() const { return m_nameKeys; }
    QString DirKeys() const { return m_dirKeys; }
    QString InsKeys() const { return m_insKeys; }
    // The characters the keyboard filter swallows, read with the product INI.
    const TTabooChars& TabooChars() const { return m_tabooChars; }
    virtual bool GetInqBatchMode() const { return m_inquiryBatchMode; }
    virtual bool GetRegtBatchMode() const { return m_regtBatchMode; }
    int RegtSteps() const { return m_regtSteps; }
    bool UseSystemTray() const { return m_useSystemTray; }
    int RetainLogs() const { return m_retainLogs; }
    int StateTaxRate() const { return m_stateTaxRate; }
    bool ShowImportedRecords() const { return m_showImportedRecords; }
    bool RecoverInquiry() const { return m_recoverInquiry; }
    bool AlwaysUseAutoControl() const { return m_alwaysUseAutoControl; }
    bool AlwaysShowUpdateBar() const { return m_alwaysShowUpdateBar; }
    bool RunRegistration() const { return m_runRegistration; }
    bool RunInquiry() const { return m_runInquiry; }
    bool EmptyImportBuffer() const { return m_emptyImportBuffer; }
    QString ConfidContractName() const { return m_confidContractName; }
    QString ConfidContractVersion() const { return m_confidContractVersion; }
    // The product INI's field-copy lists, for the screens that copy a picked row into a deal.
    const TFieldCopyLists& CopyLists() const { return m_copyLists; }
    // The short date format as the product INI writes it ("mm/dd/yyyy").
    QString ShortDateFormat() const { return m_shortDateFormat; }
    QStringList ManualImportDMS() const { return m_manualImportDMS; }
    // What went wrong reading the product INI (empty when it was read or is simply missing).
    QString ProductIniProblem() const { return m_productIniProblem; }

    // ---- version ----
    QString Version() const { return m_version; }
    virtual QString GetVersion() const;   // string 19002 + " Build " + string 19007
    virtual QString GetProdVer() const;   // 19003
    virtual QString GetProdBuild() const; // 19007
    virtual QString GetCommVer() const;   // 19005
    QString GetProdVerLast5Chars() const;
    QString GetReleaseNotesLink() const;
    QString Copyright() const;
    quint32 UserStrResHandle() const { return m_userStrResHandle; }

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
    TStateSpecific& StateSpecific() { return m_stateSpecific; }

    // ---- message bar ----
    TKYXMessage& KyxMessage() { return *m_kyxMessage; }
    const TKYXMessage& KyxMessage() const { return *m_kyxMessage; }

    // ---- the databases ----
    // The session the object opened its data database on (its own, or the one it was handed); nullptr before the
    // start and after the databases were released.
    kyx::db::Session* DatabaseSession() const { return m_database; }
    // Where the workstation's claims on the shared data are held (the daily pass, a day's posting, the sign-on to
    // a company's data): a connection of its own, made at the first claim, which no closing of the data ends (see
    // platform/db/WorkstationLocks.h). nullptr while no database session is open.
    kyx::db::ClaimSession* Claims();
    // Signs the workstation on to the data of the company becoming current, on the claim session, until another
    // company becomes current or the databases are released (framework/DataClaims.h). False, with the clerk's
    // message in why, when a restore at another workstation holds that data: the company must not be opened.
    bool SignOnToCompanyData(int companyId, QString& why);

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
    TAppLogs* Logs() { return m_logs.get(); }

    // ---- hooks of the settings ----
    int CurrentCompanyId() const override;
    QString CurrentCompanyFolder() const override;
    QString DMSImportFolder() const override;
    QStringList ManualImportDMSList() const override;

private:
    struct ProjectSection;
    void ConfigureIdentity(const ProjectSection& project);
    void ConfigureWork(const ProjectSection& project);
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

    bool m_started = false;
    QString m_startError;
    std::function<void(const QString& dataRoot)> m_fieldKeyLoader;
    std::function<void()> m_beforeDataOpened;

    QString m_appPath, m_exePath, m_dataPath, m_basePath, m_baseCompanyPath, m_baseDataPath, m_tblsPath, m_netPath,
        m_privPath, m_logPath, m_tempPath, m_updatePath, m_polkPath, m_wsxmlPath, m_imagePath, m_pdfPath, m_importPath,
        m_exportPath, m_vantrelPath, m_rptsPath, m_certFilePath, m_dmsImportPath, m_dmsExportPath, m_baseName;

    QString m_stateCode, m_stateName, m_title, m_nameKeys, m_dirKeys, m_insKeys;
    TTabooChars m_tabooChars;
    // The product name and title keep the names the system gave these two unexported fields.
    QString FProductName, FProdTitle;
    bool m_inquiryBatchMode = false, m_regtBatchMode = false, m_useSystemTray = false, m_showImportedRecords = true,
         m_recoverInquiry = false, m_alwaysUseAutoControl = false, m_alwaysShowUpdateBar = false,
         m_runRegistration = false, m_runInquiry = false, m_emptyImportBuffer = false;
    int m_regtSteps = 1, m_retainLogs = 1000, m_stateTaxRate = 0;
    QString m_confidContractName, m_confidContractVersion, m_shortDateFormat;
    TFieldCopyLists m_copyLists;
    QStringList m_manualImportDMS, m_transSpec, m_urls;
    QString m_productIniProblem;

    QString m_version;
    quint32 m_userStrResHandle = 0;
    QString m_sosName;
    TStateSpecific m_stateSpecific;
    std::unique_ptr<ICompanyHost> m_companyHost;
    std::unique_ptr<TCompany> m_company;
    kyx::db::Session* m_handed = nullptr;        // the session handed at construction, if any
    std::unique_ptr<kyx::db::Session> m_session; // the program's databases, when none was handed
    kyx::db::Session* m_database = nullptr;      // the session in use: m_session or the handed one
    std::unique_ptr<kyx::db::ClaimSession> m_claims;
    std::unique_ptr<TDataSignOn> m_signOn; // its claims live on m_claims: it goes first
    std::unique_ptr<TAppLogs> m_logs;
    std::unique_ptr<TKYXMessage> m_kyxMessage;
};

// The base address of the maker's help site (release notes).
inline const QString kHelpSiteBase = QStringLiteral("https://help.xoq.example/");

// ---- databases ----
// The session app opened its data on (TCustomKYXApplication::DatabaseSession); nullptr without an application
// object.
inline kyx::db::Session* DatabaseSessionOf(const TCustomKYXApplication* app)
{
    return app != nullptr ? app->DatabaseSession() : nullptr;
}
// Points the database of that name ("dbTbls", "dbData", "dbCompany") at a folder, closing what is open on it
// first. Nothing when session is null.
void SetPdxDatabasePath(kyx::db::Session* session, const QString& databaseName, const QString& path);

// One dataset of OpenAllData's list and whether it was open.
struct TOpenDataEntry {
    kyx::db::Dataset* dataset = nullptr;
    bool wasOpen = false;
};
using TOpenDataList = QList<TOpenDataEntry>;
// Where OpenAllData writes why a dataset could not be closed or opened (the application object's LogError).
using TOpenDataErrorLog = std::function<void(const QString& message, const QString& location)>;
// With an empty list: records every dataset of every live data module (modules in creation order) with its
// open state, and closes it. With a filled list: opens again, in list order, each dataset that was open.
// False when a dataset could not be closed or opened again; failed then names each of them (and logError, when
// given, has the reason), and the others were handled all the same.
bool OpenAllData(TOpenDataList& list, QStringList* failed = nullptr, const TOpenDataErrorLog& logError = {});
