// The record of folders a full check found in line.
//
// Checking a folder table by table reads every table's columns and indexes back; at a start that finds nothing to
// do, that is most of the start's time. A folder is therefore looked at table by table only when something the
// check depends on differs from a check that found nothing to do in it: the dictionary's rows, the program itself
// (another build may lay a table out otherwise from the same rows), and the definitions of the folder's own tables
// and indexes. The record is "SchemaChecked.ini" in the data root. Per alias and folder (named relative to the data
// root, so that a data root moved to another path keeps its record) it holds fingerprints of all three, each a fact
// that stays true once recorded:
//   - InLine: with the definitions as the engine gives them in one statement (the folder's database opened);
//   - Files: with the stamp of the folder's database file (DDSchemaStamp), which tells the same without opening it.
// A start compares the stamp. Only a file with another stamp (put back from a backup, rebuilt by copy, moved with its
// data root to another disk) is opened and its definitions compared, and only when those differ too (a changed
// dictionary, a column dropped by hand, a new folder) does the full check run. An update file waiting for a table of
// the folder always has the folder checked. An engine that cannot give a schema's definitions in one statement (the
// database server) is always checked in full.
#include "Lib/dictionary/uDMDataDictionary.h"

#include "Lib/dictionary/DDFolderFiles.h"

#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <exception>

using namespace kyx::db;

namespace
{

const QString kInLineRecord = QStringLiteral("SchemaChecked.ini");
const QString kInLineSection = QStringLiteral("InLine");
const QString kFilesSection = QStringLiteral("Files");

// The fingerprint tells a changed folder or dictionary from an unchanged one; nobody forges it, so a fast digest
// serves. The values are gathered first and digested once.
class TPrint
{
public:
    void Add(const QString& value)
    {
        m_text += QStringView(value);
        m_text += QChar(0x1f);
    }
    void Add(const QVariant& value) { Add(value.isNull() ? QStringLiteral("\x01null") : value.toString()); }
    QString Hex() const
    {
        const QByteArrayView bytes(reinterpret_cast<const char*>(m_text.utf16()), m_text.size() * 2);
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

private:
    QString m_text;
};

// Writes one print into the record unless it holds it already. A print that cannot be written is not recorded: the
// next start then looks at the folder more closely, as it would have anyway.
void WritePrint(const QString& recordFile, const QString& section, const QString& key, const QString& print)
{
    try {
        kyx::IniFile record(recordFile);
        if (record.readString(section, key) != print)
            record.writeString(section, key, print);
    } catch (const std::exception&) {
    }
}

} // namespace

QString TdmDataDictionary::InLineRecordFile() const
{
    return QDir(m_folders.ExePath).filePath(kInLineRecord);
}

// The key of a folder's entries: the alias and the folder, named relative to the data root when it lies in it.
QString TdmDataDictionary::InLineKey(const QString& alias, const QString& folder) const
{
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(m_folders.ExePath));
    QString name = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (name == root)
        name = QStringLiteral(".");
    else if (!root.isEmpty() && name.startsWith(root + u'/'))
        name = name.mid(root.size() + 1);
    TPrint key;
    key.Add(alias.trimmed().toUpper());
    key.Add(name);
    return key.Hex().left(32);
}

// The dictionary as loaded (a digest of the rows it was read from), and the program file that reads it.
QString TdmDataDictionary::DictionaryPrint()
{
    if (!m_dictionaryPrint.isEmpty())
        return m_dictionaryPrint;
    TPrint print;
    print.Add(QString::fromLatin1(m_dictionary.Print().toHex()));
    for (const QString& part : ProgramStamp())
        print.Add(part);
    m_dictionaryPrint = print.Hex();
    return m_dictionaryPrint;
}

// Asked of the application object on the thread that begins a look ahead, before the worker needs it.
const QStringList& TdmDataDictionary::ProgramStamp()
{
    if (!m_programStamp.isEmpty() || QCoreApplication::instance() == nullptr)
        return m_programStamp;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    m_programStamp = {program.absoluteFilePath(), QString::number(program.size()),
                      QString::number(program.lastModified().toMSecsSinceEpoch())};
    return m_programStamp;
}

// The definitions of every table and index of the folder's database, as one fingerprint; empty when the engine
// cannot give them in one statement or they cannot be read (the full check then looks, and says what is wrong).
QString TdmDataDictionary::FolderOutline(const QString& database) const
{
    if (m_session->GetEngine().EngineKind() != Engine::Kind::Sqlite)
        return {};
    try {
        Statement rows(*m_session, QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master "
                                                  "ORDER BY type, name")
                                       .arg(QuoteIdent(m_session->Schema(database))));
        TPrint print;
        print.Add(QStringLiteral("outline"));
        while (rows.Step()) {
            for (int c = 0; c < 4; ++c)
                print.Add(rows.Column(c));
        }
        return print.Hex();
    } catch (const std::exception&) {
        return {};
    }
}

// The fingerprint of the folder as a check of alias would find it now; empty when it cannot be had.
QString TdmDataDictionary::InLinePrint(const QString& alias, const QString& database)
{
    const QString outline = FolderOutline(database);
    if (outline.isEmpty())
        return {};
    TPrint print;
    print.Add(alias.trimmed().toUpper());
    print.Add(DictionaryPrint());
    print.Add(outline);
    return print.Hex();
}

// The same from the stamp of the folder's database file; empty when the file cannot tell (see DDSchemaStamp).
QString TdmDataDictionary::FilePrint(const QString& alias, const QString& folder)
{
    if (m_session->GetEngine().EngineKind() != Engine::Kind::Sqlite)
        return {};
    const QString stamp = DDSchemaStamp(QDir(folder).filePath(Session::DatabaseFileName));
    if (stamp.isEmpty())
        return {};
    TPrint print;
    print.Add(QStringLiteral("file"));
    print.Add(alias.trimmed().toUpper());
    print.Add(DictionaryPrint());
    print.Add(stamp);
    return print.Hex();
}

// An update file waiting for one of the alias's tables is merged by the check of every folder that holds it.
bool TdmDataDictionary::UpdateWaitingFor(const QString& alias) const
{
    if (!m_applyUpdates || !UpdateFilesPresent())
        return false;
    for (const TDDTableRow& table : m_dictionary.TablesOfAlias(alias)) {
        if (!UpdateFileFor(table).isEmpty())
            return true;
    }
    return false;
}

QString TdmDataDictionary::RecordedPrint(const QString& section, const QString& alias, const QString& folder) const
{
    try {
        return kyx::IniFile(InLineRecordFile()).readString(section, InLineKey(alias, folder));
    } catch (const std::exception&) {
        return {};
    }
}

bool TdmDataDictionary::FileKnownInLine(const QString& alias, const QString& folder)
{
    if (UpdateWaitingFor(alias))
        return false;
    const QString print = FilePrint(alias, folder);
    return !print.isEmpty() && RecordedPrint(kFilesSection, alias, folder) == print;
}

bool TdmDataDictionary::FolderKnownInLine(const QString& alias, const QString& folder, const QString& database,
                                          QString& print)
{
    print.clear();
    if (UpdateWaitingFor(alias))
        return false;
    print = InLinePrint(alias, database);
    return !print.isEmpty() && RecordedPrint(kInLineSection, alias, folder) == print;
}

void TdmDataDictionary::RecordFolderInLine(const QString& alias, const QString& folder, const QString& print)
{
    if (print.isEmpty())
        return;
    WritePrint(InLineRecordFile(), kInLineSection, InLineKey(alias, folder), print);
    RecordFileInLine(alias, folder);
}

// Called while the folder's definitions are those a check just found in line.
void TdmDataDictionary::RecordFileInLine(const QString& alias, const QString& folder)
{
    const QString print = FilePrint(alias, folder);
    if (print.isEmpty())
        return;
    WritePrint(InLineRecordFile(), kFilesSection, InLineKey(alias, folder), print);
}
