#pragma once
// The data dictionary module (dmDataDictionary), the first data module the program creates. At every start it
// rebuilds the dictionary tables ddTables and ddFields from their CSV sources when new ones arrive, and then
// brings every table of the reference, data and company folders in line with the dictionary: missing tables
// are created (and seeded), changed ones are rebuilt with their rows kept, update files are merged into every
// folder that holds their table, and the migration statements run. It owns the field encryptor cebDMD and
// offers the CSV import ImportTextFile.
//
// Shared folders: one workstation at a time does this work (a lock file in the data root, waited on for a
// bounded time). Each table's rebuild is one transaction that completes or leaves the table as it was; a
// table that fails is logged and the next one goes on; what failed is done again at the next start, because
// the files that ask for it (update files, "MigrationSQL.txt") are set aside only once everything they asked
// for has been done. A new field dictionary is taken to every company folder; the file
// "AllCompanyUpdate.pending" in the data root records that pass from the moment the new dictionary is stored
// until every company took it, so a start killed during the pass finishes it at the next start. A company that
// becomes current later has its tables checked then (CheckCompanyBecameCurrent). A start that could not bring
// the tables in line says why in StartFailure(), and the program does not run on them.
// A folder that a check found in line is checked table by table again only once the dictionary, the program or
// the folder's table definitions changed (the record "SchemaChecked.ini" in the data root keeps what that check saw).
//
// Files the program ships beside itself stand in for an installer (see InstallShippedFiles):
//   - "ddTables.csv" and "ddFields.csv" in the program folder: the dictionary sources;
//   - the program folder's "reference" folder (data/reference in the sources): seed and update files of
//     tables, one per table, named after the table's file name with ".csv" for ".db" ("ZipCodes.csv" for
//     ZipCodes.db, "ZipCity.csv" for ZipCity.db, "Lookup.csv" for Lookup.db). Line 1 names the columns of the
//     dictionary's layout (any case, any order; unknown names are skipped); the format is that of DDCsv.h.
// A shipped file that the reference-table folder lacks is copied there and seeds its table when the table is
// made; one that differs from the copy there (a newer program) also goes to the update folder, and its rows
// then replace the rows of a reference (TBLS) table, or are merged into a data or company table.
#include "Lib/dictionary/DDDictionary.h"
#include "Lib/dictionary/DDRebuild.h"
#include "framework/cDataModule.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TCDVEncBase;
struct TDDCsvFile;
namespace kyx::db
{
class Dataset;
class Session;
} // namespace kyx::db

// A table's state against the dictionary.
enum ttblStatusCode { tblOK = 0, tblNotThere = 1, tblOutOfDate = 2, tblImportUpdate = 3 };

// The folders the module works on (each may end with "/" or not).
struct TDDFolders {
    QString ExePath; // the data root
    QString TblsPath;
    QString DataPath;
    QString BasePath;
    QString BaseCompanyPath;
    QString BaseDataPath;
    QString UpdatePath;
    QString ShippedPath; // the program folder: the shipped dictionary sources and its "reference" folder
};

// What the module asks of its surroundings; every member may stay empty.
struct TDDHost {
    std::function<void(const QString& line)> Log;      // information lines (what was created, rebuilt, kept)
    std::function<void(const QString& line)> LogError; // failures
    std::function<int()> ActiveCompanyId;
    // Progress of a copy-over of 10 rows or more.
    std::function<void(const QString& caption, int maximum)> ShowProgress;
    std::function<void(int position)> SetProgress;
    std::function<void()> CloseProgress;
    // For tests: called at named steps of each rebuild with the table's file name; may throw.
    std::function<void(const QString& table, const QString& step)> StepHook;
    // For tests: called with the alias and the folder whenever a folder's tables are looked at one by one.
    std::function<void(const QString& alias, const QString& folder)> TableByTable;
};

class TCustomKYXApplication;

class TdmDataDictionary : public TDataModule
{
public:
    TdmDataDictionary(kyx::db::Session* session, TDDFolders folders, TDDHost host = {}, QObject* parent = nullptr);
    ~TdmDataDictionary() override;

    // ---- start-up
    // The start-up sequence. False when the tables could not be checked (the lock is held elsewhere or the
    // dictionary cannot be read); the log and the message say why.
    bool DataModuleCreate();
    // How long to wait for another workstation's lock.
    void SetLockWait(int milliseconds) { m_lockWaitMs = milliseconds; }
    // Begins the look of a start that finds nothing to change (see StartWithoutChange) on a worker thread, so that
    // the calling thread may do other work meanwhile (the splash); DataModuleCreate waits for it (WaitForLookAhead)
    // and, when it found every table in line, only ends the start. Whatever the look found otherwise (something to change, a failure)
    // is dropped, and DataModuleCreate starts under the lock as it would have after its own look.
    // Until DataModuleCreate (or the module's end) has waited for it, the worker alone uses the session, this
    // module and the data root's record files: the calling thread touches none of them. The active company is
    // asked now, on the calling thread; the lines the look logs are said at the wait, on the waiting thread, and
    // only when the look is used. `first` runs on the worker before the look (it may use the session).
    void BeginLookAhead(std::function<void()> first = {});
    // Waits for a look begun ahead (nothing when none runs); from then on the module is the caller's again.
    void WaitForLookAhead();

    // ---- the field encryptor of the application
    TCDVEncBase* cebDMD = nullptr;

    // ---- CSV import
    // Imports ImportCSVName into intoTable, or (intoTable null) into the table DestinationDBName (full path:
    // the folder's database, the file name as table). DeleteExisting has no effect.
    void ImportTextFile(const QString& ImportCSVName, const QString& DestinationDBName, kyx::db::Dataset* intoTable,
                        bool DeleteExisting = false);

    // ---- the checks (also run at login and after a restore)
    void CheckTblsDBs();
    void CheckCompanyDBs();
    void CheckCompanyDBs(const QString& CompanyPath);
    void CloseAllTables();
    // Examines every table of the dictionary alias Alias in the folder CreateLocation.
    void CreateAliasRecordsCurrentRec(const QString& Alias, const QString& CreateLocation);
    ttblStatusCode TableStatus(const TDDTableRow& table, const QString& folder);
    // Builds the table anew in folder (see DDRebuild.h); false when it failed (logged).
    bool TableUpdateCopyDataOver(const TDDTableRow& table, const QString& folder, bool CopyOver, bool Update);
    // The audit of one table; DiffReport (when given) receives the report lines.
    int AuditDifferencesCurrentRec(const TDDTableRow& table, QStringList* DiffReport, bool CheckFieldDetail,
                                   const QString& ForceAlias);
    void AuditDifferencesForAlias(const QString& Alias, QStringList& DiffReport);
    // The statement that yields the rows of TableType to keep (empty: the default).
    QString MigrationSQLfor(const QString& TableType, QList<QVariant>* params = nullptr);
    bool DoOneTimeMigration();
    void DoCompanyDBMigration(const QString& CompanyID);
    // DataPath + "Company " + the active company id (ids below 2 taken as 1); aID is not used.
    QString CompanyFolderCalculated(int aID = 0) const;
    // Alias when not empty; else the folder of the table's alias; else the active company's folder.
    QString SetDataBaseNameCurrentRec(const TDDTableRow& table, const QString& Alias) const;
    static bool RenameFileForced(const QString& oldName, const QString& newName);

    // ---- dictionary-editor services
    static QString SQLDataType(const QString& fieldType, int len);
    static QString setNotation(const QString& stringOfChars);

    const TDDDictionary& Dictionary() const { return m_dictionary; }
    QStringList AliasList; // alias=folder
    const TDDFolders& Folders() const { return m_folders; }
    // Tables whose rebuild failed during this module's life ("folder: table").
    QStringList Failures() const { return m_failures; }
    // Why the last start-up sequence could not bring the tables in line (the lock, an unreadable or empty
    // dictionary, a table that could not be rebuilt); empty when it could. The program does not run on tables
    // it could not check.
    QString StartFailure() const { return m_startFailure; }
    // Checks the tables of a company folder once per run when that company becomes current.
    void CheckCompanyBecameCurrent(const QString& CompanyPath);

private:
    bool RunSchemaPhase();
    bool LoadDictionary();
    void RunOneTimeMigration();
    void InstallShippedFiles();
    bool RebuildDictionaryTable(const QString& table, const QString& csvName, bool& rebuilt);
    bool StoreDictionarySource(const QString& dbName, const QString& table, bool exists, const TDDCsvFile& csv,
                               const QString& source);
    void SetDictionaryUpdateAside(const QString& update, const QString& csvName);
    void AllCompanyPass();
    QString AllCompanyPassMarker() const;
    bool AllCompanyPassPending() const;
    bool MarkAllCompanyPass();
    void ClearAllCompanyPass();
    struct TShippedLook;
    void InstallShippedFile(const QString& shipped, bool copyToTbls, bool dictionary);
    void WriteShippedRecord(TShippedLook& look, const QString& section, const QString& key, const QString& value) const;
    void SettleShippedFile(TShippedLook& look) const;
    void WarnInstalledKept(TShippedLook& look, const QString& why) const;
    bool KeepInstalledCopy(TShippedLook& look, const QByteArray& bytes, bool dictionary);
    void CopyShippedFile(TShippedLook& look, bool copyToTbls);
    bool ShippedCopyIsOlder(const QString& shipped, const QString& installed) const;
    bool UpdatesForSharedTables() const;
    QString UpdateFileFor(const TDDTableRow& table) const;
    // The shipped seed or update file named after the table's file ("Make.csv" for Make.db), empty when that
    // name belongs to another table.
    QString ShippedFileFor(const QString& folder, const TDDTableRow& table) const;
    void FinishStart();
    void LogUnclaimedUpdates() const;
    TDDRebuildRequest RebuildRequestFor(const TDDTableRow& table, const QString& folder, const QString& database,
                                        bool CopyOver, const QString& updateFile);
    void LogRebuiltTable(const QString& base, const QString& folder, bool CopyOver, const TDDRebuildResult& result) const;
    void ReportRepeatedKeys(const QString& table, const QString& folder, const QList<TDDRepeatedKeys>& repeated) const;
    // Makes the indexes the dictionary declares that the table lacks, when nothing else differs; false (and
    // nothing made) otherwise.
    bool AddDeclaredIndexes(const TDDTableRow& table, const QString& folder);
    // On the database server: gives a table that is in line the draw of its empty key, when it lacks it.
    void AddKeyDraw(const TDDTableRow& table, const QString& folder);
    void Info(const QString& line) const;
    void Error(const QString& line, bool show = false) const;
    QString FolderOf(const QString& alias) const;
    QString EncipherValue(const QString& value) const;
    void Progress(const QString& table, int done, int total);
    void CloseProgress();
    QString MigrationStatementsFile() const;
    void OpenOneTimeFolders(const QString& sql);
    void CloseOneTimeFolders();
    // Creates the missing tables of one folder; see CreateAliasRecordsCurrentRec.
    void CreateTables(const QList<TDDTableRow>& tables, const QString& folder);
    bool BringTablesInLine(const QString& Alias, const QString& CreateLocation, const QString& database);
    // The record of folders a full check found in line (uDMDataDictionaryChecked.cpp): whether the folder's
    // database file is still as a check that found it in line left it (without opening it), whether its definitions
    // are (print: their fingerprint now, empty when it cannot be had), and the records of both.
    bool FileKnownInLine(const QString& alias, const QString& folder);
    bool FolderKnownInLine(const QString& alias, const QString& folder, const QString& database, QString& print);
    void RecordFolderInLine(const QString& alias, const QString& folder, const QString& print);
    void RecordFileInLine(const QString& alias, const QString& folder);
    QString InLinePrint(const QString& alias, const QString& database);
    QString FilePrint(const QString& alias, const QString& folder);
    QString FolderOutline(const QString& database) const;
    QString DictionaryPrint();
    bool UpdateWaitingFor(const QString& alias) const;
    QString InLineRecordFile() const;
    QString InLineKey(const QString& alias, const QString& folder) const;
    QString RecordedPrint(const QString& section, const QString& alias, const QString& folder) const;
    // Whether the update folder may hold an update file: false only when it holds no "*.csv" at all.
    bool UpdateFilesPresent() const;
    // The start that finds nothing to change (see StartWithoutChange): what would change something calls
    // ChangeAhead first, which ends that start.
    bool StartWithoutChange();
    void ChangeAhead() const;
    void EndStart();
    // The program file that reads the dictionary (part of DictionaryPrint), looked at once.
    const QStringList& ProgramStamp();

    kyx::db::Session* m_session;
    TDDFolders m_folders;
    TDDHost m_host;
    TDDDictionary m_dictionary;
    int m_lockWaitMs = 120000;
    bool m_applyUpdates = false; // update files are merged only during the start-up sequence
    bool FbUpdateAllCompanys = false;
    bool FbOneTimeMigration = false;
    QString FsOneTimeRootPath, FsOneTimeKeyField, FsOneTimeMigrationKey;
    QSet<QString> m_usedUpdates;      // update files merged at this start
    QSet<QString> m_failedUpdates;    // update files whose merge failed somewhere
    QSet<QString> m_oneTimeDatabases; // the older installation's folders, open during the one-time migration
    QStringList m_failures;
    QString m_startFailure;
    QString m_dictionaryProblem;             // why a dictionary source could not be used at this start
    QSet<QString> m_checkedCompanies;        // company folders checked in this run
    QSet<QString> m_settledInStart;          // "alias|folder" found in line, with nothing failed, at this start
    bool m_inStart = false;                  // the start-up sequence runs (its checks are not asked twice)
    bool m_lookOnly = false;                 // the start-up sequence only looks (StartWithoutChange)
    mutable QSet<QString> m_reportedRepeats; // keys a unique index could not take, reported in this run
    bool m_progressOn = false;
    QString m_dictionaryPrint; // of the dictionary as loaded; see DictionaryPrint
    QStringList m_programStamp;
    struct TLookAhead;
    std::unique_ptr<TLookAhead> m_ahead; // the look begun ahead, until it is waited for
};

// The module of the program: folders and logs of the application object app (which must outlive the module;
// without one these throw), the session it opened its data on, the key of the data root for cebDMD; runs the
// start-up sequence.
// `made` is a module of NewDataDictionaryModule whose look may have begun ahead; without it a new one is made.
std::unique_ptr<TDataModule> CreateDataDictionaryModule(TCustomKYXApplication* app,
                                                        std::unique_ptr<TdmDataDictionary> made = nullptr);
// The module of the program, its key not yet loaded and its start not yet run.
std::unique_ptr<TdmDataDictionary> NewDataDictionaryModule(TCustomKYXApplication* app);
