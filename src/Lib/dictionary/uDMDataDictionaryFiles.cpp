// The files of the data dictionary module: shipped files, the dictionary sources, the CSV import, the migration
// statement files, and the module of the program.
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/encryption/CDVSecretSealer.h"
#include "Lib/dictionary/DDFolderDatabase.h"
#include "Lib/dictionary/DDFolderFiles.h"
#include "Lib/dictionary/DDImport.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ini/IniFile.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Clock.h"
#include "platform/text/SafeFile.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <ctime>
#include <stdexcept>
#include <sys/stat.h>

using namespace kyx::db;

namespace
{

QString SlashDataDictionaryFiles(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    return f.isEmpty() || f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

QString FindFileDataDictionaryFiles(const QString& folder, const QString& name)
{
    return DDFindFile(folder, name);
}

QByteArray ReadAll(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Writes a whole copy under a temporary name and then moves it over the target, so that a reader never sees
// half a file and a failed copy leaves the target as it was.
bool CopyAtomically(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(from, in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(from, in.errorString());
        return false;
    }
    return kyx::WriteFileSafely(to, bytes, error);
}

// The semantic checks of a dictionary source: a line that passes them can be stored and used.
QString CheckDictionaryLine(const QString& table, const QStringList& header, const TDDCsvLine& line)
{
    auto value = [&](const char* name) {
        for (int i = 0; i < header.size() && i < line.Values.size(); ++i) {
            if (header[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return line.Values[i];
        }
        return QString();
    };
    if (!line.Error.isEmpty())
        return line.Error;
    if (value("TableName").trimmed().isEmpty())
        return QStringLiteral("TableName is empty");
    if (value("TableName").size() > 40)
        return QStringLiteral("TableName is longer than 40 characters");
    if (table != kDDFieldsTable)
        return value("Table Idea").trimmed().isEmpty() ? QStringLiteral("Table Idea is empty") : QString();
    const QString idea = value("Field Idea");
    if (idea.trimmed().isEmpty())
        return QStringLiteral("Field Idea is empty");
    if (value("DbFieldName").trimmed().isEmpty())
        return QStringLiteral("DbFieldName is empty");
    if (idea.startsWith(QLatin1Char('_')))
        return value("Description").trimmed().isEmpty() ? QStringLiteral("the index has no fields") : QString();
    const FieldType type = FieldTypeFromCode(value("DbFieldType"));
    if (type == ftUnknown)
        return QStringLiteral("DbFieldType '%1' is not a field-type code").arg(value("DbFieldType"));
    bool ok = true;
    const int len = value("DbFieldLen").trimmed().isEmpty() ? 0 : value("DbFieldLen").toInt(&ok);
    if (!ok || (type == ftString && len <= 0))
        return QStringLiteral("DbFieldLen '%1' is not a size for this type").arg(value("DbFieldLen"));
    return {};
}

} // namespace

// ---- shipped files ----------------------------------------------------------------------------------------

namespace
{

const QString kShippedRecord = QStringLiteral("Shipped.ini");
const QString kShippedSection = QStringLiteral("Shipped");
// What a look at the shipped file and at its installed copy showed when the last full comparison found nothing
// to do; the same look at the next start spares reading and hashing both.
const QString kCheckedSection = QStringLiteral("Checked");

// A file whose times are this close to now may still be written again within the same tick of the file
// system's clock (two seconds on some) without its size or times changing: it is compared in full instead.
constexpr time_t kSettledSeconds = 2;

// Device, inode, size, modification and status-change times of a file; empty when there is nothing there or
// when the file changed too recently for these to tell a later change apart.
QString SettledStamp(const QString& file)
{
    struct stat st {};
    if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    const time_t settled = static_cast<time_t>(kyx::Now().toSecsSinceEpoch()) - kSettledSeconds;
    if (st.st_mtim.tv_sec > settled || st.st_ctim.tv_sec > settled)
        return {};
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(st.st_dev)
        .arg(st.st_ino)
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec)
        .arg(st.st_ctim.tv_sec)
        .arg(st.st_ctim.tv_nsec);
}

// The look at both files together with what the record says the program folder last gave; empty when either
// look cannot be trusted.
QString CheckedStamp(const QString& shipped, const QString& installed, const QString& recorded)
{
    const QString a = SettledStamp(shipped);
    const QString b = SettledStamp(installed);
    return a.isEmpty() || b.isEmpty() ? QString() : a + QLatin1Char('|') + b + QLatin1Char('|') + recorded;
}

QString Fingerprint(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The key of every row of a dictionary source: "TableName" for ddTables, "TableName|Field Idea" for ddFields.
QSet<QString> DictionaryKeys(const QString& file)
{
    const TDDCsvFile csv = DDReadCsvFile(file);
    auto column = [&](QLatin1String name) {
        for (qsizetype i = 0; i < csv.Header.size(); ++i) {
            if (csv.Header.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype table = column(QLatin1String("TableName"));
    const qsizetype idea = column(QLatin1String("Field Idea"));
    QSet<QString> keys;
    for (const TDDCsvLine& row : csv.Rows) {
        QString key = row.Values.value(table).toUpper();
        if (idea >= 0)
            key += QLatin1Char('|') + row.Values.value(idea).toUpper();
        keys.insert(key);
    }
    return keys;
}

} // namespace

// A dictionary in the program folder that lacks a table or field the installed dictionary has is older than
// it: the installed one came through UPDATES after this program was installed.
bool TdmDataDictionary::ShippedCopyIsOlder(const QString& shipped, const QString& installed) const
{
    const QSet<QString> ours = DictionaryKeys(installed);
    const QSet<QString> theirs = DictionaryKeys(shipped);
    for (const QString& key : ours) {
        if (!theirs.contains(key))
            return true;
    }
    return false;
}

// The program folder stands in for an installer. A dictionary source or a reference file there that the
// reference-table folder lacks is copied there; one that differs from the copy there (a newer program) is
// also put into the update folder, where the normal update handling merges it at this start.
//
// Which copy wins: a file placed in UPDATES by hand is always applied (it is the newest word). The program
// folder's copy is taken in once, when it is new or changed (its fingerprint is kept in TBLS/Shipped.ini); an
// unchanged copy is never taken in again, so an update that came later through UPDATES is not undone by the
// older copy reappearing. A changed dictionary in the program folder that lacks a table or field the installed
// dictionary has is not taken in either: the newer layout stays, and a warning names the file (place it in
// UPDATES to apply it all the same).
//
// A file is read and compared only when it or its installed copy changed since a comparison last found
// nothing to do (their inode, size and times, kept in the same record, tell).
void TdmDataDictionary::InstallShippedFiles()
{
    if (m_folders.ShippedPath.isEmpty())
        return;
    QDir().mkpath(m_folders.TblsPath);
    QDir().mkpath(m_folders.UpdatePath);
    for (const QString& name : {QStringLiteral("ddFields.csv"), QStringLiteral("ddTables.csv")}) {
        const QString shipped = FindFileDataDictionaryFiles(m_folders.ShippedPath, name);
        if (!shipped.isEmpty())
            InstallShippedFile(shipped, false, true); // the dictionary's update handling installs it in TBLS
    }
    const QString reference = SlashDataDictionaryFiles(m_folders.ShippedPath) + QStringLiteral("reference");
    // Every start looks: the names are compared, not matched with a compiled pattern.
    for (const QFileInfo& file : kyx::entriesEndingWith(reference, QLatin1String(".csv"), QDir::Files))
        InstallShippedFile(file.filePath(), true, false);
    // Lists the site keeps up itself (the direct import's dealer systems): the program folder's TBLS copy is put
    // in place when the reference-table folder has none, and never over the site's own.
    const QDir lists(SlashDataDictionaryFiles(m_folders.ShippedPath) + QStringLiteral("TBLS"));
    for (const QFileInfo& file : lists.entryInfoList(QDir::Files, QDir::Name)) {
        if (!FindFileDataDictionaryFiles(m_folders.TblsPath, file.fileName()).isEmpty())
            continue;
        ChangeAhead();
        QString why;
        if (CopyAtomically(file.filePath(), SlashDataDictionaryFiles(m_folders.TblsPath) + file.fileName(), &why))
            Info(QStringLiteral("Installed %1 from the program folder").arg(file.fileName()));
        else
            Error(QStringLiteral("%1 was not installed: %2").arg(file.fileName(), why), true);
    }
}

// One shipped file under comparison with its installed copy, and the record (TBLS/Shipped.ini) of what the
// program folder last gave for it.
struct TdmDataDictionary::TShippedLook {
    TShippedLook(const QString& shippedFile, const QString& installedFile, const QString& tblsPath)
        : shipped(shippedFile), installed(installedFile), name(QFileInfo(shippedFile).fileName()),
          record(SlashDataDictionaryFiles(tblsPath) + kShippedRecord)
    {
    }
    QString recorded(const QString& key) const { return record.readString(kShippedSection, key); }
    QString warnedKey() const { return name + QStringLiteral(".kept"); }

    QString shipped, installed, name;
    QString print; // the shipped file's fingerprint, once it was read
    kyx::IniFile record;
};

void TdmDataDictionary::InstallShippedFile(const QString& shipped, bool copyToTbls, bool dictionary)
{
    const QString installed = FindFileDataDictionaryFiles(m_folders.TblsPath, QFileInfo(shipped).fileName());
    TShippedLook look(shipped, installed, m_folders.TblsPath);
    if (!installed.isEmpty()) {
        const QString seen = CheckedStamp(shipped, installed, look.recorded(look.name));
        if (!seen.isEmpty() && look.record.readString(kCheckedSection, look.name) == seen)
            return; // neither file changed since a full comparison found nothing to do
    }
    ChangeAhead(); // the comparison below records what it found, and may install the file
    const QByteArray bytes = ReadAll(shipped);
    look.print = Fingerprint(bytes);
    if (!installed.isEmpty() && KeepInstalledCopy(look, bytes, dictionary))
        return;
    CopyShippedFile(look, copyToTbls);
}

void TdmDataDictionary::WriteShippedRecord(TShippedLook& look, const QString& section, const QString& key,
                                           const QString& value) const
{
    try {
        look.record.writeString(section, key, value);
    } catch (const std::exception& e) {
        Error(QString::fromLocal8Bit(e.what()));
    }
}

// Nothing to do, and nothing will be while neither file changes: the look at both is kept for the next start.
void TdmDataDictionary::SettleShippedFile(TShippedLook& look) const
{
    const QString seen = CheckedStamp(look.shipped, look.installed, look.recorded(look.name));
    if (seen.isEmpty() || look.record.readString(kCheckedSection, look.name) == seen)
        return;
    WriteShippedRecord(look, kCheckedSection, look.name, seen);
}

// Said once per copy of the program folder's file, not at every start.
void TdmDataDictionary::WarnInstalledKept(TShippedLook& look, const QString& why) const
{
    if (look.recorded(look.warnedKey()) == look.print)
        return;
    Error(QStringLiteral("%1 differs from the installed %2 and is not taken in: %3. The installed copy is kept "
                         "so that no column and its values are dropped; place the file in %4 to apply it all "
                         "the same.")
              .arg(look.shipped, look.installed, why, m_folders.UpdatePath));
    WriteShippedRecord(look, kShippedSection, look.warnedKey(), look.print);
}

// The cases where an installed copy stays as it is; false when the shipped file is to be taken in.
bool TdmDataDictionary::KeepInstalledCopy(TShippedLook& look, const QByteArray& bytes, bool dictionary)
{
    if (ReadAll(look.installed) == bytes) {
        if (look.recorded(look.name) != look.print)
            WriteShippedRecord(look, kShippedSection, look.name, look.print);
        SettleShippedFile(look);
        return true;
    }
    if (look.recorded(look.name) == look.print) {
        if (dictionary)
            WarnInstalledKept(
                look, QStringLiteral("it was taken in before, and the installed copy came later through UPDATES"));
        if (!dictionary || look.recorded(look.warnedKey()) == look.print)
            SettleShippedFile(look); // the warning, if any, was given
        return true;
    }
    if (!FindFileDataDictionaryFiles(m_folders.UpdatePath, look.name).isEmpty()) {
        WriteShippedRecord(look, kShippedSection, look.name, look.print); // a copy placed in UPDATES by hand is newer
        return true;
    }
    if (dictionary && ShippedCopyIsOlder(look.shipped, look.installed)) {
        WarnInstalledKept(look, QStringLiteral("it lacks tables or fields that the installed dictionary has"));
        WriteShippedRecord(look, kShippedSection, look.name, look.print);
        return true;
    }
    return false;
}

// A new file goes to TBLS; a changed one to the update folder (and to TBLS as well when asked).
void TdmDataDictionary::CopyShippedFile(TShippedLook& look, bool copyToTbls)
{
    QString why;
    const bool fresh = look.installed.isEmpty();
    if (!fresh && !CopyAtomically(look.shipped, SlashDataDictionaryFiles(m_folders.UpdatePath) + look.name, &why)) {
        Error(QStringLiteral("%1 was not installed: %2").arg(look.name, why), true);
        return;
    }
    const QString target = fresh ? SlashDataDictionaryFiles(m_folders.TblsPath) + look.name : look.installed;
    if ((copyToTbls || fresh) && !CopyAtomically(look.shipped, target, &why)) {
        Error(QStringLiteral("%1 was not installed: %2").arg(look.name, why), true);
        return;
    }
    WriteShippedRecord(look, kShippedSection, look.name, look.print);
    Info(QStringLiteral("Installed %1 from the program folder").arg(look.name));
}

// ---- the dictionary tables --------------------------------------------------------------------------------

namespace
{

FieldDefList DictionaryTableFieldDefs(const QString& table)
{
    return table == kDDFieldsTable ? DDFieldsFieldDefs() : DDTablesFieldDefs();
}

IndexDefList DictionaryTableIndexDefs(const QString& table)
{
    return table == kDDFieldsTable ? DDFieldsIndexDefs() : IndexDefList();
}

// Every line of a dictionary source that could not be stored or used, with its number.
QStringList DictionarySourceProblems(const QString& table, const TDDCsvFile& csv)
{
    QStringList problems;
    if (!csv.Error.isEmpty())
        problems << csv.Error;
    for (const TDDCsvLine& line : csv.Rows) {
        const QString why = CheckDictionaryLine(table, csv.Header, line);
        if (!why.isEmpty())
            problems << QStringLiteral("line %1: %2").arg(line.LineNumber).arg(why);
    }
    return problems;
}

// Fills a work table from the source and puts it in the dictionary table's place, in one transaction.
void ReplaceDictionaryTable(Session& session, const QString& dbName, const QString& table, bool exists,
                            const TDDCsvFile& csv, const QString& source)
{
    const QString work = DDWorkTableName(table);
    const QString schema = QuoteIdent(session.Schema(dbName));
    Transaction tx(session, table);
    LockTableStructure(session, dbName, table);
    Statement(session, QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(schema, QuoteIdent(work))).Exec();
    for (const QString& sql : CreateTableStatements(session, session.Schema(dbName), work,
                                                    DictionaryTableFieldDefs(table), DictionaryTableIndexDefs(table)))
        Statement(session, sql).Exec();
    // strict: a line that cannot be stored (a duplicate key among them) ends the rebuild
    DDImportCsvIntoTable(session, dbName, work, csv, source, true);
    if (exists)
        Statement(session, QStringLiteral("DROP TABLE %1.%2").arg(schema, QuoteIdent(table))).Exec();
    RenameTable(session, dbName, work, table); // its indexes take the table's name with it
    tx.Commit();
}

} // namespace

// Rebuilds ddFields or ddTables when an update copy arrived or the table is missing. The new source is read
// whole and checked before anything changes: a broken line keeps the dictionary as it was (and the update
// file where it is). Only a source that was stored completely is then copied into TBLS.
bool TdmDataDictionary::RebuildDictionaryTable(const QString& table, const QString& csvName, bool& rebuilt)
{
    rebuilt = false;
    const QString update = FindFileDataDictionaryFiles(m_folders.UpdatePath, csvName);
    const QString installed = FindFileDataDictionaryFiles(m_folders.TblsPath, csvName);
    if (!QFileInfo::exists(QDir(m_folders.TblsPath).filePath(Session::DatabaseFileName)))
        ChangeAhead(); // the reference folder's database is yet to be made
    QDir().mkpath(m_folders.TblsPath);
    const TDDFolderDatabase tbls(*m_session, m_folders.TblsPath);
    const QString dbName = tbls.Name();
    const bool exists = m_session->TableExists(dbName, table);
    if (update.isEmpty() && exists)
        return true;
    ChangeAhead();
    const QString source = update.isEmpty() ? installed : update;
    if (source.isEmpty()) {
        Error(QStringLiteral("Missing file ") + SlashDataDictionaryFiles(m_folders.TblsPath) + csvName, true);
        if (!exists)
            CreateTable(*m_session, dbName, table, DictionaryTableFieldDefs(table), DictionaryTableIndexDefs(table));
        return false;
    }
    const TDDCsvFile csv = DDReadCsvFile(source);
    if (!StoreDictionarySource(dbName, table, exists, csv, source))
        return false;
    rebuilt = true;
    // The marker goes down before the update file is set aside: a start killed after this point finds it and
    // takes the new layout to every company.
    if (table == kDDFieldsTable && !MarkAllCompanyPass())
        return false;
    if (!update.isEmpty())
        SetDictionaryUpdateAside(update, csvName);
    Info(QStringLiteral("The dictionary table %1 was rebuilt from %2 (%3 rows)")
             .arg(table, source)
             .arg(csv.Rows.size()));
    return true;
}

// Stores a checked source as the dictionary table; false (and the table as it was) when it cannot be.
bool TdmDataDictionary::StoreDictionarySource(const QString& dbName, const QString& table, bool exists,
                                              const TDDCsvFile& csv, const QString& source)
{
    try {
        const QStringList problems = DictionarySourceProblems(table, csv);
        if (!problems.isEmpty())
            throw DbError(DbError::Kind::InvalidValue, problems.join(QStringLiteral("; ")));
        ReplaceDictionaryTable(*m_session, dbName, table, exists, csv, source);
    } catch (const std::exception& e) {
        const QString why = dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).message()
                                                             : QString::fromLocal8Bit(e.what());
        m_dictionaryProblem = QStringLiteral("The dictionary source %1 cannot be used; the dictionary stays as it was: %2")
                                  .arg(source, why);
        Error(m_dictionaryProblem, true);
        return false;
    }
    return true;
}

// The stored update becomes the installed source and the update file is set aside.
void TdmDataDictionary::SetDictionaryUpdateAside(const QString& update, const QString& csvName)
{
    QString why;
    if (!CopyAtomically(update, SlashDataDictionaryFiles(m_folders.TblsPath) + csvName, &why)) {
        // The update stays where it is and is applied again at the next start.
        Error(QStringLiteral("The dictionary source %1 could not be installed: %2").arg(csvName, why), true);
        return;
    }
    RenameFileForced(update, QFileInfo(update).path() + QLatin1Char('/') + QFileInfo(update).completeBaseName() +
                                 QStringLiteral(".old"));
}

// ---- CSV import -------------------------------------------------------------------------------------------

void TdmDataDictionary::ImportTextFile(const QString& ImportCSVName, const QString& DestinationDBName,
                                       Dataset* intoTable, bool)
{
    const QString file = kyx::findPathIgnoringCase(QDir::fromNativeSeparators(ImportCSVName));
    if (file.isEmpty()) {
        Error(QStringLiteral("Missing file ") + ImportCSVName, true);
        return;
    }
    const TDDCsvFile csv = DDReadCsvFile(file);
    if (!csv.Error.isEmpty()) {
        Error(csv.Error, true);
        return;
    }
    TDDImportResult result;
    if (intoTable) {
        result = DDImportCsvIntoDataset(*intoTable, csv);
    } else {
        const QFileInfo destination(QDir::fromNativeSeparators(DestinationDBName));
        const TDDFolderDatabase folder(*m_session, destination.path());
        const QString db = folder.Name();
        Transaction tx(*m_session, QStringLiteral("Import of ") + destination.fileName());
        result = DDImportCsvIntoTable(*m_session, db, destination.fileName(), csv, file, false);
        tx.Commit();
    }
    for (const QString& e : result.Errors)
        Error(e, true);
}

// ---- migration statements ---------------------------------------------------------------------------------

QString TdmDataDictionary::MigrationStatementsFile() const
{
    return FindFileDataDictionaryFiles(m_folders.TblsPath, QStringLiteral("MigrationSQL.txt"));
}

QString TdmDataDictionary::MigrationSQLfor(const QString& TableType, QList<QVariant>* params)
{
    if (params)
        params->clear();
    if (!FbOneTimeMigration) {
        const QString file = MigrationStatementsFile();
        if (file.isEmpty())
            return {};
        const QStringList lines = DDDecodeText(ReadAll(file)).split(QRegularExpression(QStringLiteral("\r?\n")));
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.left(eq).trimmed().compare(TableType, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1).trimmed();
        }
        return {};
    }
    const kyx::IniFile ini(FindFileDataDictionaryFiles(m_folders.ExePath, QStringLiteral("OneTimeMigrationSQL.Ini")));
    QString sql;
    for (const QString& line : ini.readSectionValues(TableType))
        sql += line.section(QLatin1Char('='), 1) + QStringLiteral("\r\n");
    if (sql.trimmed().isEmpty())
        return {};
    sql.replace(QStringLiteral("(Root)"), SlashDataDictionaryFiles(FsOneTimeRootPath), Qt::CaseInsensitive);
    OpenOneTimeFolders(sql);
    const QStringList filter = ini.readString(TableType + QStringLiteral(" Config"), u"FilterFields")
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < filter.size(); ++i) {
        const QString name = filter[i].trimmed();
        sql += (i == 0 ? QStringLiteral(" Where ") : QStringLiteral(" and ")) + name + QStringLiteral(" = :") + name;
    }
    if (params && !filter.isEmpty()) {
        bool ok = false;
        const int key = FsOneTimeMigrationKey.toInt(&ok);
        for (const QString& name : m_session->Translate(sql).ParamNames)
            *params << (name.compare(FsOneTimeKeyField, Qt::CaseInsensitive) == 0 ? QVariant(ok ? key : 0)
                                                                                  : QVariant());
    }
    return sql;
}

// The older installation's folders that a statement names (quoted table names with a folder) are opened for
// the one-time migration and closed when it ends.
void TdmDataDictionary::OpenOneTimeFolders(const QString& sql)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*[/\\\\][^\"]*)\""));
    for (auto it = quoted.globalMatch(sql); it.hasNext();) {
        const QString folder = ParseTableName(QLatin1Char('"') + it.next().captured(1) + QLatin1Char('"')).Folder;
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            m_oneTimeDatabases.insert(m_session->ResolveDatabase(QDir::cleanPath(folder)));
    }
}

void TdmDataDictionary::CloseOneTimeFolders()
{
    for (const QString& name : m_oneTimeDatabases) {
        try {
            if (m_session->IsOpen(name) && m_session->Schema(name) != QLatin1String("main"))
                m_session->CloseDatabase(name);
        } catch (const std::exception&) {
            // left attached until the session ends
        }
    }
    m_oneTimeDatabases.clear();
}

bool TdmDataDictionary::DoOneTimeMigration()
{
    const kyx::IniFile ini(FindFileDataDictionaryFiles(m_folders.ExePath, QStringLiteral("OneTimeMigrationSQL.Ini")));
    FsOneTimeRootPath = ini.readString(u"Config", u"Root");
    if (FsOneTimeRootPath.isEmpty())
        return false;
    QString tableLoc = ini.readString(u"Company Table", u"TableLoc");
    FsOneTimeKeyField = ini.readString(u"Company Table", u"KeyField");
    const QString tableName = ini.readString(u"Company Table", u"TableName");
    if (tableLoc.isEmpty() || FsOneTimeKeyField.isEmpty() || tableName.isEmpty()) {
        FbOneTimeMigration = false;
        return true;
    }
    tableLoc.replace(QStringLiteral("(Root)"), SlashDataDictionaryFiles(FsOneTimeRootPath), Qt::CaseInsensitive);
    QStringList keys;
    try {
        const QString db = m_session->ResolveDatabase(QDir::cleanPath(QDir::fromNativeSeparators(tableLoc)));
        m_oneTimeDatabases.insert(db);
        Statement rows(*m_session,
                       m_session
                           ->Translate(QStringLiteral("Select ") + QuoteIdent(FsOneTimeKeyField) +
                                           QStringLiteral(" from ") + QuoteIdent(StripTableExtension(tableName)),
                                       db)
                           .Sql);
        while (rows.Step())
            keys << rows.Column(0).toString();
    } catch (const std::exception& e) {
        Error(QStringLiteral("The one-time migration cannot read the company table of %1: %2; nothing was migrated")
                  .arg(tableLoc, QString::fromLocal8Bit(e.what())));
        FbOneTimeMigration = false;
        return true;
    }
    for (const QString& key : keys) {
        FsOneTimeMigrationKey = key;
        DoCompanyDBMigration(key);
    }
    return true;
}

void TdmDataDictionary::DoCompanyDBMigration(const QString& CompanyID)
{
    CreateAliasRecordsCurrentRec(QStringLiteral("COMPANY"),
                                 SlashDataDictionaryFiles(m_folders.DataPath) + QStringLiteral("Company ") + CompanyID);
    CreateAliasRecordsCurrentRec(QStringLiteral("BASE"), m_folders.BasePath);
}

// ---- small services ---------------------------------------------------------------------------------------

bool TdmDataDictionary::RenameFileForced(const QString& oldName, const QString& newName)
{
    if (QFile::rename(oldName, newName))
        return true;
    if (QFile::exists(newName))
        QFile::remove(newName);
    return QFile::rename(oldName, newName);
}

QString TdmDataDictionary::SQLDataType(const QString& fieldType, int len)
{
    const QString t = fieldType;
    if (t == QLatin1String("ftBoolean"))
        return QStringLiteral("boolean");
    if (t == QLatin1String("ftSmallint") || t == QLatin1String("ftInteger") || t == QLatin1String("ftWord"))
        return QStringLiteral("integer");
    if (t == QLatin1String("ftFloat"))
        return QStringLiteral("numeric(%1,2)").arg(len);
    if (t == QLatin1String("ftCurrency"))
        return QStringLiteral("MONEY");
    if (t == QLatin1String("ftDate"))
        return QStringLiteral("DATE");
    if (t == QLatin1String("ftTime"))
        return QStringLiteral("TIME");
    if (t == QLatin1String("ftDateTime"))
        return QStringLiteral("TIMESTAMP");
    if (t == QLatin1String("ftAutoInc"))
        return QStringLiteral("AUTOINC");
    if (t == QLatin1String("ftBlob") || t == QLatin1String("ftMemo"))
        return QStringLiteral("BLOB(0,1)");
    return QStringLiteral("  char(%1)").arg(len);
}

QString TdmDataDictionary::setNotation(const QString& stringOfChars)
{
    QStringList items;
    for (const QChar c : stringOfChars)
        items << QLatin1Char('\'') + c + QLatin1Char('\'');
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString TdmDataDictionary::EncipherValue(const QString& value) const
{
    return cebDMD->EncryptString(QVariant(value)).toString();
}

void TdmDataDictionary::Progress(const QString& table, int done, int total)
{
    if (!m_progressOn && total >= 10 && m_host.ShowProgress) {
        m_progressOn = true;
        m_host.ShowProgress(QStringLiteral("Updating ") + table, total);
    }
    if (m_progressOn && m_host.SetProgress)
        m_host.SetProgress(done);
}

void TdmDataDictionary::CloseProgress()
{
    if (m_progressOn && m_host.CloseProgress)
        m_host.CloseProgress();
    m_progressOn = false;
}

// ---- the program's module ---------------------------------------------------------------------------------

std::unique_ptr<TdmDataDictionary> NewDataDictionaryModule(TCustomKYXApplication* app)
{
    if (!app)
        ThrowInvalidOperation(QStringLiteral("The data dictionary needs the application object"));
    TDDFolders folders{app->ExePath(),         app->TblsPath(),     app->DataPath(),   app->BasePath(),
                       app->BaseCompanyPath(), app->BaseDataPath(), app->UpdatePath(), ProgramFolder()};
    TDDHost host;
    host.Log = [app](const QString& line) {
        app->Log(ltError, mtInformation, line, QStringLiteral("dmDataDictionary"));
    };
    host.LogError = [app](const QString& line) { app->LogError(line, QStringLiteral("dmDataDictionary")); };
    host.ActiveCompanyId = [app] { return app->GetActiveCompanyId(); };
    if (!app->DatabaseSession())
        ThrowInvalidOperation(QStringLiteral("The data dictionary needs the program's database session"));
    return std::make_unique<TdmDataDictionary>(app->DatabaseSession(), folders, host);
}

std::unique_ptr<TDataModule> CreateDataDictionaryModule(TCustomKYXApplication* app,
                                                        std::unique_ptr<TdmDataDictionary> made)
{
    std::unique_ptr<TdmDataDictionary> module = made ? std::move(made) : NewDataDictionaryModule(app);
    if (!app)
        ThrowInvalidOperation(QStringLiteral("The data dictionary needs the application object"));
    // Once a look begun ahead is over, the module is used on this thread alone.
    module->WaitForLookAhead();
    module->cebDMD = new TCDVEncBase(module.get());
    module->cebDMD->OnLog = ApplicationEncryptionLog(*app);
    QString keyError;
    if (!module->cebDMD->LoadInstallationKey(app->ExePath(), &keyError))
        app->LogError(keyError, QStringLiteral("dmDataDictionary"));
    // The workstation INI's secrets are sealed with the same key.
    RegisterSecretSealer(module->cebDMD);
    // The program does not run on tables it could not check: the start ends through the orderly shutdown.
    if (!module->DataModuleCreate() && !module->StartFailure().isEmpty())
        throw std::runtime_error(module->StartFailure().toStdString());
    // The single-line debit summary and the January mandate are required of every workstation: set at each start.
    app->SetSingleDidavReport(true);
    app->SetJAN1MandateStatus(true);
    return module;
}
