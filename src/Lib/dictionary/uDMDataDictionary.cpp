#include "Lib/dictionary/uDMDataDictionary.h"

#include "Lib/dictionary/DDAudit.h"
#include "Lib/dictionary/DDFolderDatabase.h"
#include "Lib/dictionary/DDFolderFiles.h"
#include "Lib/dictionary/DDImport.h"
#include "Lib/dictionary/DDSchemaLock.h"
#include "framework/XoqMessageHook.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Schema.h"
#include "platform/db/SearchIndex.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/SafeFile.h"
#include "platform/thread/AsideThread.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <system_error>
#include <vector>

using namespace kyx::db;

namespace
{

QString Slash(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    return f.isEmpty() || f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

QString NoSlash(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

// The existing file of that name in the folder, whatever its case; empty when there is none.
QString FindFile(const QString& folder, const QString& name)
{
    return DDFindFile(folder, name);
}

QString What(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

// Thrown by ChangeAhead in a start that only looks: something is to be changed, under the lock.
struct TChangeAhead {
};

} // namespace

// A look begun on a worker thread (BeginLookAhead).
struct TdmDataDictionary::TLookAhead {
    struct TLine {
        bool error = false;
        QString text;
    };
    TDDHost host;            // the module's own, given back at the wait
    std::vector<TLine> said; // what the look logged, in order
    bool inLine = false;     // the look found every table in line
    kyx::AsideThread worker; // begins beside the window's thread, not on its processor
};

TdmDataDictionary::TdmDataDictionary(Session* session, TDDFolders folders, TDDHost host, QObject* parent)
    : TDataModule(QStringLiteral("dmDataDictionary"), parent), m_session(session), m_folders(std::move(folders)),
      m_host(std::move(host))
{
    if (!m_session)
        ThrowInvalidOperation(QStringLiteral("The data dictionary needs a database session"));
    AliasList << QStringLiteral("TBLS=") + m_folders.TblsPath << QStringLiteral("CMNAPPTBLS=") + m_folders.TblsPath
              << QStringLiteral("DATA=") + m_folders.DataPath << QStringLiteral("BASE=") + m_folders.BasePath;
}

TdmDataDictionary::~TdmDataDictionary()
{
    // The worker uses this module: it ends before the module does.
    WaitForLookAhead();
}

void TdmDataDictionary::Info(const QString& line) const
{
    if (m_host.Log)
        m_host.Log(line);
}

void TdmDataDictionary::Error(const QString& line, bool show) const
{
    // A look shows no message (it may run on a worker thread): what it would show is said by the start under the
    // lock, which meets it again.
    if (show)
        ChangeAhead();
    if (m_host.LogError)
        m_host.LogError(line);
    if (show)
        XoqShowMessage(mtError, line);
}

// ---- start-up ---------------------------------------------------------------------------------------------

bool TdmDataDictionary::DataModuleCreate()
{
    // A look begun ahead is waited for before anything of the module is touched: the worker uses all of it.
    const bool lookedAhead = m_ahead != nullptr;
    WaitForLookAhead();
    const bool inLine = lookedAhead && m_ahead->inLine;
    m_ahead.reset();
    if (inLine) {
        EndStart();
        return true;
    }
    FbUpdateAllCompanys = false;
    m_startFailure.clear();
    QDir().mkpath(m_folders.ExePath);
    if (!lookedAhead && StartWithoutChange()) {
        EndStart();
        return true;
    }
    TDDSchemaLock lock(m_folders.ExePath, 60, m_session ? &m_session->GetEngine() : nullptr);
    if (!lock.Acquire(m_lockWaitMs)) {
        m_startFailure = lock.Error();
        Error(lock.Error(), true);
        return false;
    }
    m_applyUpdates = true;
    m_inStart = true;
    m_settledInStart.clear();
    bool ok = false;
    try {
        ok = RunSchemaPhase();
    } catch (const std::exception& e) {
        m_startFailure = QStringLiteral("The tables could not be checked: ") + What(e);
        Error(m_startFailure, true);
    }
    if (m_startFailure.isEmpty() && !m_failures.isEmpty())
        m_startFailure = QStringLiteral("Some tables could not be brought in line with the data dictionary: ") +
                         m_failures.join(QStringLiteral("; "));
    EndStart();
    return ok;
}

// Most starts find every table in line and change nothing; such a start keeps no other workstation out and does
// not wait for one (the lock file, written and flushed to disk at every start, was most of its wait). It looks
// first, reading only: the files the program folder ships, the update folder, the dictionary and the stamps of the
// folders' database files. At the first thing it would change (or anything it cannot read) it ends, and the start
// runs again from the beginning under the lock, as it always did.
//
// The look sees each file as it was committed; every table it finds in line was found in line with the dictionary it
// read, as a start a moment earlier would have. On the database server the folders are always checked table by table,
// which this start cannot do: it runs under the lock from the beginning.
bool TdmDataDictionary::StartWithoutChange()
{
    if (m_session->GetEngine().EngineKind() != Engine::Kind::Sqlite)
        return false;
    m_lookOnly = true;
    m_applyUpdates = true;
    m_inStart = true;
    m_settledInStart.clear();
    bool ok = false;
    try {
        ok = RunSchemaPhase() && m_failures.isEmpty() && m_startFailure.isEmpty();
    } catch (const TChangeAhead&) {
    } catch (...) {
        // said by the start under the lock, which meets it again
    }
    m_lookOnly = false;
    if (!ok) {
        m_inStart = false;
        m_applyUpdates = false;
        m_settledInStart.clear();
        FbUpdateAllCompanys = false;
        FbOneTimeMigration = false;
        m_dictionaryProblem.clear();
        m_startFailure.clear();
    }
    return ok;
}

// ---- the look on a worker thread ----------------------------------------------------------------------------

void TdmDataDictionary::BeginLookAhead(std::function<void()> first)
{
    if (m_ahead || m_session->GetEngine().EngineKind() != Engine::Kind::Sqlite)
        return; // the database server is checked under the lock at every start: there is nothing to look at ahead
    auto ahead = std::make_unique<TLookAhead>();
    TLookAhead* look = ahead.get();
    look->host = m_host;
    // The worker neither logs nor asks the application object: its lines are kept, the company is asked now.
    const int company = m_host.ActiveCompanyId ? m_host.ActiveCompanyId() : 1;
    m_host.Log = [look](const QString& line) { look->said.push_back({false, line}); };
    m_host.LogError = [look](const QString& line) { look->said.push_back({true, line}); };
    m_host.ActiveCompanyId = [company] { return company; };
    m_host.ShowProgress = {};
    m_host.SetProgress = {};
    m_host.CloseProgress = {};
    (void)ProgramStamp(); // the application object is asked on this thread
    m_ahead = std::move(ahead);
    try {
        look->worker = kyx::AsideThread([this, look, first = std::move(first)] {
            try {
                if (first)
                    first();
            } catch (...) {
                // what it did not do is done again on the module's own thread
            }
            QDir().mkpath(m_folders.ExePath);
            look->inLine = StartWithoutChange();
        });
    } catch (const std::system_error&) {
        // no thread to be had: the start looks on its own thread, as without a look ahead
        m_host = std::move(look->host);
        m_ahead.reset();
    }
}

void TdmDataDictionary::WaitForLookAhead()
{
    if (!m_ahead || !m_ahead->worker.joinable())
        return;
    m_ahead->worker.join();
    m_host = std::move(m_ahead->host);
    if (m_ahead->inLine) {
        for (const TLookAhead::TLine& line : m_ahead->said) {
            if (line.error)
                Error(line.text);
            else
                Info(line.text);
        }
    }
    m_ahead->said.clear();
}

void TdmDataDictionary::ChangeAhead() const
{
    if (m_lookOnly)
        throw TChangeAhead();
}

void TdmDataDictionary::EndStart()
{
    m_inStart = false;
    m_settledInStart.clear();
    m_applyUpdates = false;
    QDir().mkpath(Slash(m_folders.DataPath) + QStringLiteral("Company 1"));
}

bool TdmDataDictionary::RunSchemaPhase()
{
    InstallShippedFiles();
    bool fieldsRebuilt = false, tablesRebuilt = false;
    const bool fieldsOk = RebuildDictionaryTable(kDDFieldsTable, QStringLiteral("ddFields.csv"), fieldsRebuilt);
    const bool tablesOk = RebuildDictionaryTable(kDDTablesTable, QStringLiteral("ddTables.csv"), tablesRebuilt);
    FbUpdateAllCompanys = fieldsRebuilt;
    if (!LoadDictionary())
        return false;
    // A pass over every company that an earlier start began and did not finish is finished now.
    const bool resumed = !fieldsRebuilt && AllCompanyPassPending();
    if (resumed) {
        ChangeAhead();
        Info(QStringLiteral("The dictionary update of an earlier start did not reach every company; it is taken to "
                            "every company now"));
    }
    FbUpdateAllCompanys = fieldsRebuilt || resumed;
    FbOneTimeMigration = !FindFile(m_folders.ExePath, QStringLiteral("OneTimeMigrationSQL.Ini")).isEmpty();
    if (m_lookOnly && (FbOneTimeMigration || FbUpdateAllCompanys || UpdatesForSharedTables()))
        ChangeAhead();
    if (FbOneTimeMigration) {
        RunOneTimeMigration();
    } else if (FbUpdateAllCompanys || UpdatesForSharedTables()) {
        QDir().rmdir(Slash(m_folders.DataPath) + QStringLiteral("BASE"));
        AllCompanyPass();
        if (FbUpdateAllCompanys && m_failures.isEmpty())
            ClearAllCompanyPass();
    }
    CheckCompanyDBs();
    CheckTblsDBs();
    FinishStart();
    return fieldsOk && tablesOk && m_failures.isEmpty();
}

// The dictionary as the reference folder now holds it; false (and the start failed) when it is empty.
bool TdmDataDictionary::LoadDictionary()
{
    {
        TDDFolderDatabase tbls(*m_session, m_folders.TblsPath);
        m_dictionary.Load(*m_session, tbls.Name());
        m_dictionaryPrint.clear();
    }
    if (!m_dictionary.Tables().empty() && !m_dictionary.FieldRows().empty())
        return true;
    ChangeAhead();
    m_startFailure = QStringLiteral("The data dictionary is empty; no table was created or checked.");
    if (!m_dictionaryProblem.isEmpty())
        m_startFailure += QLatin1Char(' ') + m_dictionaryProblem;
    Error(m_startFailure, true);
    return false;
}

void TdmDataDictionary::RunOneTimeMigration()
{
    if (DoOneTimeMigration())
        CreateAliasRecordsCurrentRec(QStringLiteral("DATA"), m_folders.DataPath);
    const QString ini = FindFile(m_folders.ExePath, QStringLiteral("OneTimeMigrationSQL.Ini"));
    // Set aside with the time, so that a second one-time file is never mistaken for the first.
    QFile::rename(ini, Slash(m_folders.ExePath) + QStringLiteral("old_OneTimeMigrationSQL.Ini") +
                           QDateTime::currentDateTime().toString(QStringLiteral(".yyyyMMddhhmmss")));
    FbOneTimeMigration = false;
    CloseOneTimeFolders();
}

// Update files are set aside once every folder took them; "MigrationSQL.txt" once every rebuild succeeded.
void TdmDataDictionary::FinishStart()
{
    if (m_lookOnly && (!FindFile(m_folders.UpdatePath, QStringLiteral("MigrationSQL.txt")).isEmpty() ||
                       !FindFile(m_folders.TblsPath, QStringLiteral("MigrationSQL.txt")).isEmpty()))
        ChangeAhead();
    for (const QString& file : m_usedUpdates) {
        if (m_failedUpdates.contains(file)) {
            Error(QStringLiteral("%1 was not merged everywhere; it stays for the next start").arg(file));
            continue;
        }
        RenameFileForced(file, QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
                                   QStringLiteral(".old"));
    }
    m_usedUpdates.clear();
    m_failedUpdates.clear();
    LogUnclaimedUpdates();
    if (!m_failures.isEmpty()) {
        Error(QStringLiteral("Some tables could not be brought in line with the dictionary (%1); they stay as they "
                             "were and are tried again at the next start.")
                  .arg(m_failures.join(QStringLiteral("; "))));
        return;
    }
    for (const QString& folder : {m_folders.UpdatePath, m_folders.TblsPath}) {
        const QString file = FindFile(folder, QStringLiteral("MigrationSQL.txt"));
        if (!file.isEmpty())
            QFile::remove(file);
    }
}

// An update file that names no table of the dictionary is never merged; it is left where it is and logged.
void TdmDataDictionary::LogUnclaimedUpdates() const
{
    if (!UpdateFilesPresent())
        return;
    for (const QFileInfo& file : kyx::entriesEndingWith(m_folders.UpdatePath, QLatin1String(".csv"), QDir::Files)) {
        const QString base = file.completeBaseName();
        if (base.compare(QLatin1String("ddFields"), Qt::CaseInsensitive) == 0 ||
            base.compare(QLatin1String("ddTables"), Qt::CaseInsensitive) == 0 || m_dictionary.FindByFile(base))
            continue;
        Error(QStringLiteral("The update file %1 names no table of the data dictionary; it was not used")
                  .arg(file.filePath()));
    }
}

// ---- the marker of the pass over every company --------------------------------------------------------------
// Written once the new field dictionary is stored and before its update file is set aside; removed only after
// every company folder took the new layout. A start killed in between finds it and runs the pass again.

QString TdmDataDictionary::AllCompanyPassMarker() const
{
    return Slash(m_folders.ExePath) + QStringLiteral("AllCompanyUpdate.pending");
}

bool TdmDataDictionary::AllCompanyPassPending() const
{
    return QFileInfo::exists(AllCompanyPassMarker());
}

bool TdmDataDictionary::MarkAllCompanyPass()
{
    QString why;
    if (kyx::WriteFileSafely(AllCompanyPassMarker(),
                             QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + "\n", &why))
        return true;
    m_startFailure = QStringLiteral("The dictionary update cannot be recorded, so it is not applied: ") + why;
    Error(m_startFailure, true);
    return false;
}

void TdmDataDictionary::ClearAllCompanyPass()
{
    if (AllCompanyPassPending() && !QFile::remove(AllCompanyPassMarker()))
        Error(QStringLiteral("%1 cannot be removed; the pass over every company runs again at the next start")
                  .arg(AllCompanyPassMarker()));
}

bool TdmDataDictionary::UpdatesForSharedTables() const
{
    if (!UpdateFilesPresent())
        return false;
    for (const TDDTableRow& t : m_dictionary.Tables()) {
        if (t.Alias.compare(QLatin1String("TBLS"), Qt::CaseInsensitive) != 0 && !UpdateFileFor(t).isEmpty())
            return true;
    }
    return false;
}

void TdmDataDictionary::AllCompanyPass()
{
    QStringList ids;
    {
        TDDFolderDatabase data(*m_session, m_folders.DataPath);
        if (m_session->TableExists(data.Name(), QStringLiteral("Company"))) {
            const FieldDefList cols = TableColumns(*m_session, data.Name(), QStringLiteral("Company"));
            QString idField;
            for (const FieldDef& f : cols) {
                if (f.Name.compare(QLatin1String("CompanyID"), Qt::CaseInsensitive) == 0)
                    idField = f.Name;
            }
            for (const FieldDef& f : cols) {
                if (idField.isEmpty() && f.Name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                    idField = f.Name;
            }
            if (!idField.isEmpty()) {
                Statement rows(*m_session, QStringLiteral("SELECT %1, \"XOQCode\" FROM %2.\"Company\" ORDER BY rowid")
                                               .arg(QuoteIdent(idField), QuoteIdent(m_session->Schema(data.Name()))));
                while (rows.Step()) {
                    if (!rows.Column(1).toString().trimmed().isEmpty())
                        ids << rows.Column(0).toString();
                }
            }
        }
    }
    CreateAliasRecordsCurrentRec(QStringLiteral("DATA"), m_folders.DataPath);
    CreateAliasRecordsCurrentRec(QStringLiteral("COMPANY"), m_folders.BaseCompanyPath);
    CreateAliasRecordsCurrentRec(QStringLiteral("DATA"), m_folders.BaseDataPath);
    for (const QString& id : ids)
        CreateAliasRecordsCurrentRec(QStringLiteral("COMPANY"),
                                     Slash(m_folders.DataPath) + QStringLiteral("Company ") + id);
}

// ---- checks -----------------------------------------------------------------------------------------------

void TdmDataDictionary::CheckTblsDBs()
{
    CreateAliasRecordsCurrentRec(QStringLiteral("TBLS"), m_folders.TblsPath);
}

void TdmDataDictionary::CheckCompanyDBs()
{
    CheckCompanyDBs(CompanyFolderCalculated(0));
}

void TdmDataDictionary::CheckCompanyBecameCurrent(const QString& CompanyPath)
{
    const QString folder = NoSlash(CompanyPath);
    if (folder.isEmpty() || m_checkedCompanies.contains(folder))
        return;
    // A folder whose database file is as a check found it in line needs no check, and so no lock.
    if (FileKnownInLine(QStringLiteral("COMPANY"), folder)) {
        m_checkedCompanies.insert(folder);
        return;
    }
    TDDSchemaLock lock(m_folders.ExePath, 60, m_session ? &m_session->GetEngine() : nullptr);
    if (!lock.Acquire(m_lockWaitMs)) {
        Error(lock.Error(), true);
        return;
    }
    try {
        CreateAliasRecordsCurrentRec(QStringLiteral("COMPANY"), folder);
        m_checkedCompanies.insert(folder);
    } catch (const std::exception& e) {
        Error(QStringLiteral("The tables of %1 could not be checked: %2").arg(folder, What(e)), true);
    }
}

void TdmDataDictionary::CheckCompanyDBs(const QString& CompanyPath)
{
    m_checkedCompanies.insert(NoSlash(CompanyPath));
    CreateAliasRecordsCurrentRec(QStringLiteral("DATA"), m_folders.DataPath);
    CreateAliasRecordsCurrentRec(QStringLiteral("COMPANY"), CompanyPath);
    CreateAliasRecordsCurrentRec(QStringLiteral("COMPANY"), m_folders.BaseCompanyPath);
    CreateAliasRecordsCurrentRec(QStringLiteral("DATA"), m_folders.BaseDataPath);
}

void TdmDataDictionary::CloseAllTables()
{
    // The module keeps no dataset open between its operations.
}

QString TdmDataDictionary::CompanyFolderCalculated(int) const
{
    const int id = m_host.ActiveCompanyId ? m_host.ActiveCompanyId() : 1;
    return Slash(m_folders.DataPath) + QStringLiteral("Company ") + QString::number(id < 2 ? 1 : id);
}

QString TdmDataDictionary::FolderOf(const QString& alias) const
{
    for (const QString& entry : AliasList) {
        if (entry.section(QLatin1Char('='), 0, 0).compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
            return entry.section(QLatin1Char('='), 1);
    }
    return {};
}

QString TdmDataDictionary::SetDataBaseNameCurrentRec(const TDDTableRow& table, const QString& Alias) const
{
    if (!Alias.isEmpty())
        return Alias;
    const QString folder = FolderOf(table.Alias);
    return folder.isEmpty() ? CompanyFolderCalculated(0) : folder;
}

// The folder's database stays attached for the whole examination (each attach reads its schema anew). During the
// start a folder found in line is not examined again: the pass over every company and the check of the current
// one that follows it would otherwise look at the same tables twice.
void TdmDataDictionary::CreateAliasRecordsCurrentRec(const QString& Alias, const QString& CreateLocation)
{
    if (CreateLocation.isEmpty())
        ThrowInvalidOperation(QStringLiteral("CreateAliasRecordsCurrentRec needs CreateLocation"));
    const QString settled = Alias.trimmed().toUpper() + u'|' + QDir::cleanPath(QDir::fromNativeSeparators(CreateLocation));
    const bool remember = m_inStart && !FbOneTimeMigration;
    if (remember && m_settledInStart.contains(settled))
        return;
    if (!FbOneTimeMigration && FileKnownInLine(Alias, CreateLocation)) {
        if (remember)
            m_settledInStart.insert(settled);
        return;
    }
    ChangeAhead();
    QDir().mkpath(CreateLocation);
    const qsizetype failuresBefore = m_failures.size();
    TDDFolderDatabase folder(*m_session, CreateLocation);
    QString print;
    if (!FbOneTimeMigration && FolderKnownInLine(Alias, CreateLocation, folder.Name(), print)) {
        // The file changed but not its definitions (copied, say): its new stamp spares the next start this look.
        RecordFileInLine(Alias, CreateLocation);
        if (remember)
            m_settledInStart.insert(settled);
        return;
    }
    if (m_host.TableByTable)
        m_host.TableByTable(Alias, CreateLocation);
    const bool nothingToDo = BringTablesInLine(Alias, CreateLocation, folder.Name());
    // Only a look that found nothing to do (not even an index to add) vouches for the folder as it stands.
    if (nothingToDo && !FbOneTimeMigration && m_failures.size() == failuresBefore &&
        InLinePrint(Alias, folder.Name()) == print)
        RecordFolderInLine(Alias, CreateLocation, print);
    if (remember && m_failures.size() == failuresBefore)
        m_settledInStart.insert(settled);
}

// The tables of the alias in one folder: missing ones created, changed ones rebuilt, in the dictionary's order;
// true when every table was in line already. A one-time migration only makes the tables its statements fill.
bool TdmDataDictionary::BringTablesInLine(const QString& Alias, const QString& CreateLocation, const QString& database)
{
    bool nothingToDo = true;
    QList<TDDTableRow> missing; // created together before the next table that needs other work
    for (const TDDTableRow& table : m_dictionary.TablesOfAlias(Alias)) {
        if (FbOneTimeMigration) {
            if (!m_session->TableExists(database, table.TableIdea) &&
                !MigrationSQLfor(StripTableExtension(table.TableIdea)).isEmpty())
                TableUpdateCopyDataOver(table, CreateLocation, true, false);
            continue;
        }
        const ttblStatusCode status = TableStatus(table, CreateLocation);
        nothingToDo = nothingToDo && status == tblOK;
        if (status == tblNotThere) {
            missing << table;
            continue;
        }
        if (status == tblOK)
            continue;
        CreateTables(missing, CreateLocation);
        missing.clear();
        TableUpdateCopyDataOver(table, CreateLocation, true, status == tblImportUpdate);
    }
    CreateTables(missing, CreateLocation);
    return nothingToDo;
}

// Missing tables of one folder are created in one transaction: a commit syncs the file and its journal, and a
// first start creates every table of several folders. Each table is still made in a transaction of its own within
// it, so one that fails is logged and left out while the others stay. Should the transaction as a whole not
// commit, the tables still missing are created one at a time, as alone they would have been.
void TdmDataDictionary::CreateTables(const QList<TDDTableRow>& tables, const QString& folder)
{
    const auto create = [this, &folder](const TDDTableRow& table) {
        // A new table takes the update rows when an update is pending (they are newer than the seed).
        TableUpdateCopyDataOver(table, folder, false, m_applyUpdates && !UpdateFileFor(table).isEmpty());
    };
    if (tables.size() == 1)
        create(tables.first());
    if (tables.size() <= 1)
        return;
    const QStringList failures = m_failures;
    const QSet<QString> used = m_usedUpdates, failed = m_failedUpdates;
    try {
        Transaction tx(*m_session, QStringLiteral("Tables of ") + NoSlash(folder));
        for (const TDDTableRow& table : tables)
            create(table);
        tx.Commit();
        return;
    } catch (const std::exception& e) {
        m_failures = failures;
        m_usedUpdates = used;
        m_failedUpdates = failed;
        Info(QStringLiteral("The tables of %1 are created one at a time: %2").arg(NoSlash(folder), What(e)));
    }
    for (const TDDTableRow& table : tables) {
        if (TableStatus(table, folder) == tblNotThere)
            create(table);
    }
}

// One read of the folder (without a pattern to compile) spares most starts a look for each table's update file.
bool TdmDataDictionary::UpdateFilesPresent() const
{
    const QString folder = kyx::findPathIgnoringCase(m_folders.UpdatePath);
    if (folder.isEmpty())
        return false;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (files.hasNext()) {
        if (files.next().endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString TdmDataDictionary::UpdateFileFor(const TDDTableRow& table) const
{
    return ShippedFileFor(m_folders.UpdatePath, table);
}

QString TdmDataDictionary::ShippedFileFor(const QString& folder, const TDDTableRow& table) const
{
    // Two tables may share a file name in different folders (the dealer's make list Make.db in DATA, the
    // reference make table Make.db in TBLS); the shipped file of that name has the reference table's columns and
    // is that table's alone: taken into the other, its rows would lack the other's key.
    const auto isReference = [](const TDDTableRow& t) {
        return t.Alias.compare(QLatin1String("TBLS"), Qt::CaseInsensitive) == 0;
    };
    if (!isReference(table)) {
        for (const TDDTableRow& other : m_dictionary.Tables()) {
            if (isReference(other) && other.TableIdea.compare(table.TableIdea, Qt::CaseInsensitive) == 0)
                return {};
        }
    }
    return FindFile(folder, StripTableExtension(table.TableIdea) + QStringLiteral(".csv"));
}

ttblStatusCode TdmDataDictionary::TableStatus(const TDDTableRow& table, const QString& folder)
{
    TDDFolderDatabase db(*m_session, folder);
    ttblStatusCode status = tblOutOfDate;
    {
        // The look at the table is a dozen reads; one read transaction takes the database's lock once for them.
        Transaction reads(*m_session, table.TableIdea, Transaction::Lock::ByFirstWrite);
        if (!m_session->TableExists(db.Name(), table.TableIdea))
            status = tblNotThere;
        else if (m_applyUpdates && !UpdateFileFor(table).isEmpty())
            status = tblImportUpdate;
        else if (AuditDifferencesCurrentRec(table, nullptr, true, folder) == 0)
            status = tblOK;
        reads.Commit();
    }
    if (status == tblOutOfDate && AddDeclaredIndexes(table, folder))
        status = tblOK;
    if (status == tblOK)
        AddKeyDraw(table, folder);
    return status;
}

// A table made before the server numbered empty keys gets that draw as it stands: its rows need no copy. Should
// it not be had now (another workstation holding the table past the wait), the table is used as it is and the
// next start tries again.
void TdmDataDictionary::AddKeyDraw(const TDDTableRow& table, const QString& folder)
{
    TDDFolderDatabase db(*m_session, folder);
    const TDDTableLayout layout = m_dictionary.Layout(table.TableName, table.DBRecordVariants);
    const QString name = StripTableExtension(table.TableIdea);
    try {
        if (kyx::db::AddKeyDraw(*m_session, db.Name(), name, layout.Fields, layout.Indexes))
            Info(QStringLiteral("The server numbers an empty key of %1 in %2 from now on").arg(name, NoSlash(folder)));
    } catch (const DbError& e) {
        Error(QStringLiteral("The server cannot number an empty key of %1 in %2 yet: %3")
                  .arg(name, NoSlash(folder), e.message()));
    }
}

// An index the dictionary declares since the table was made is added to the table as it stands: its rows need no
// copy. A table that differs otherwise (or an index that cannot be made) is left to the rebuild.
bool TdmDataDictionary::AddDeclaredIndexes(const TDDTableRow& table, const QString& folder)
{
    TDDFolderDatabase db(*m_session, folder);
    const TDDTableLayout layout = m_dictionary.Layout(table.TableName, table.DBRecordVariants);
    const QString name = StripTableExtension(table.TableIdea);
    if (AuditDifferences(TableColumns(*m_session, db.Name(), name), layout, true, name, nullptr) > 0)
        return false;
    const std::optional<IndexDefList> missing = IndexesToAdd(TableIndexes(*m_session, db.Name(), name), layout.Indexes);
    if (!missing || missing->isEmpty())
        return false;
    // A contains-index the server cannot have (no pg_trgm there) is not made, by a rebuild either: the table
    // stands as the server can have it, and the log names only the indexes that were made.
    IndexDefList toMake = *missing;
    if (m_session->GetEngine().EngineKind() == Engine::Kind::Postgres) {
        try {
            toMake = PgIndexesToMake(*m_session, *missing);
        } catch (const DbError& e) {
            // The server refused the extension the contains-indexes need: the others are made all the same.
            Info(QStringLiteral("No contains-index is made on %1: %2").arg(name, e.message()));
            toMake.clear();
            for (const IndexDef& index : *missing)
                if (!(index.Options & ixContains))
                    toMake << index;
        }
    }
    if (toMake.isEmpty())
        return true;
    try {
        Transaction tx(*m_session, name);
        for (const IndexDef& index : toMake)
            CreateIndex(*m_session, db.Name(), name, index);
        tx.Commit();
    } catch (const DbError&) {
        return false;
    }
    Info(QStringLiteral("Indexes added to %1 in %2").arg(name, NoSlash(folder)));
    return true;
}

int TdmDataDictionary::AuditDifferencesCurrentRec(const TDDTableRow& table, QStringList* DiffReport,
                                                  bool CheckFieldDetail, const QString& ForceAlias)
{
    const QString folder = SetDataBaseNameCurrentRec(table, ForceAlias);
    TDDFolderDatabase db(*m_session, folder);
    const TDDTableLayout layout = m_dictionary.Layout(table.TableName, table.DBRecordVariants);
    const QString name = StripTableExtension(table.TableIdea);
    const FieldDefList columns = TableColumns(*m_session, db.Name(), name);
    int count =
        AuditDifferences(columns, layout, CheckFieldDetail, NoSlash(folder) + QLatin1Char('\\') + name, DiffReport);
    if (count == 0 && !IndexesMatch(TableIndexes(*m_session, db.Name(), name), layout.Indexes)) {
        if (DiffReport)
            DiffReport->insert(qMax(qsizetype(0), DiffReport->size() - 1), QStringLiteral(" Indexes differ"));
        count = 1;
    }
    return count;
}

void TdmDataDictionary::AuditDifferencesForAlias(const QString& Alias, QStringList& DiffReport)
{
    DiffReport.clear();
    for (const TDDTableRow& table : m_dictionary.TablesOfAlias(Alias)) {
        int count = 0;
        try {
            count = AuditDifferencesCurrentRec(table, &DiffReport, true, QString());
        } catch (const std::exception& e) {
            DiffReport << What(e);
        }
        Q_UNUSED(count);
    }
}

// ---- rebuild ----------------------------------------------------------------------------------------------

// A unique index that rows already contradict does not stop the start: the table keeps a plain index, and the
// repeated keys are logged and shown so that someone corrects them; each start tries again until none is left.
void TdmDataDictionary::ReportRepeatedKeys(const QString& table, const QString& folder,
                                           const QList<TDDRepeatedKeys>& repeated) const
{
    constexpr qsizetype kShownKeys = 50;
    for (const TDDRepeatedKeys& r : repeated) {
        // A table checked twice in one run (every company, then the current one) is reported once.
        const QString seen = NoSlash(folder) + u'|' + table + u'|' + r.Index + u'|' + r.Keys.join(u'|');
        if (m_reportedRepeats.contains(seen))
            continue;
        m_reportedRepeats.insert(seen);
        QString keys = r.Keys.mid(0, kShownKeys).join(QStringLiteral(", "));
        if (r.Keys.size() > kShownKeys)
            keys += QStringLiteral(" and %1 more").arg(r.Keys.size() - kShownKeys);
        Error(QStringLiteral("%1 in %2: more than one row holds the same %3: %4. The index %5 stays non-unique "
                             "until they are corrected; the next start tries again.")
                  .arg(table, NoSlash(folder), r.Fields, keys, r.Index),
              true);
    }
}

bool TdmDataDictionary::TableUpdateCopyDataOver(const TDDTableRow& table, const QString& folder, bool CopyOver,
                                                bool Update)
{
    const QString file = table.TableIdea;
    const QString base = StripTableExtension(file);
    const QString updateFile = Update ? UpdateFileFor(table) : QString();
    try {
        TDDFolderDatabase db(*m_session, folder);
        const TDDRebuildRequest request = RebuildRequestFor(table, folder, db.Name(), CopyOver, updateFile);
        if (request.Layout.Fields.isEmpty())
            return false; // the dictionary has no rows for it: neither created nor replaced
        const TDDRebuildResult result = DDRebuildTable(*m_session, request);
        CloseProgress();
        if (!updateFile.isEmpty())
            m_usedUpdates.insert(updateFile);
        LogRebuiltTable(base, folder, CopyOver, result);
        return true;
    } catch (const std::exception& e) {
        CloseProgress();
        if (!updateFile.isEmpty())
            m_failedUpdates.insert(updateFile);
        m_failures << NoSlash(folder) + QStringLiteral(": ") + base;
        // The folder names the table's place exactly as the examination was given it (which company, which
        // data root), so the message says where to look.
        Error(QStringLiteral("Migration of table failed: ( ") + folder + QStringLiteral(" ) ") + file +
                  QStringLiteral(": ") + What(e),
              true);
        return false;
    }
}

TDDRebuildRequest TdmDataDictionary::RebuildRequestFor(const TDDTableRow& table, const QString& folder,
                                                       const QString& database, bool CopyOver,
                                                       const QString& updateFile)
{
    const QString base = StripTableExtension(table.TableIdea);
    const bool reference = NoSlash(folder).toUpper().contains(QLatin1String("TBLS"));
    TDDRebuildRequest request;
    request.Database = database;
    request.Table = base;
    request.Layout = m_dictionary.Layout(table.TableName, table.DBRecordVariants);
    if (request.Layout.Fields.isEmpty())
        return request;
    request.CopyOver = CopyOver;
    request.UpdateFile = updateFile;
    request.UpdateReplacesRows = reference && !updateFile.isEmpty();
    if (!CopyOver && updateFile.isEmpty())
        request.SeedFile = ShippedFileFor(m_folders.TblsPath, table);
    if (CopyOver)
        request.MigrationSql = MigrationSQLfor(base, &request.MigrationParams);
    // A server database is shared with the workstations of other installations and program versions, whose
    // dictionary may lay the table out otherwise (a newer field, a wider one): a restructure there never loses
    // a value; what it cannot carry over stops it, and the table stays as it was.
    request.KeepEveryValue = m_session->GetEngine().EngineKind() == Engine::Kind::Postgres;
    if (cebDMD)
        request.Encipher = [this](const QString& v) { return EncipherValue(v); };
    if (m_host.StepHook)
        request.StepHook = [this, base](const QString& step) { m_host.StepHook(base, step); };
    request.Progress = [this, base](int done, int total) { Progress(base, done, total); };
    return request;
}

void TdmDataDictionary::LogRebuiltTable(const QString& base, const QString& folder, bool CopyOver,
                                        const TDDRebuildResult& result) const
{
    Info(QStringLiteral("%1 %2 in %3 (%4 update, %5 seed, %6 of %7 old rows copied)")
             .arg(CopyOver ? QStringLiteral("Rebuilt") : QStringLiteral("Created"), base, NoSlash(folder))
             .arg(result.UpdateRows)
             .arg(result.SeedRows)
             .arg(result.Copied)
             .arg(result.OldTableRows));
    for (const QString& line : result.LogLines)
        Info(NoSlash(folder) + QStringLiteral(": ") + line);
    ReportRepeatedKeys(base, folder, result.RepeatedKeys);
}
