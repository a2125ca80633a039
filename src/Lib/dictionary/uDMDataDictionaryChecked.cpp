// The record of folders whose tables a full check found in line with the dictionary.
//
// Checking a folder table by table reads every table's columns and indexes back; at a start that finds nothing to
// do, that is most of the start's time. A folder is therefore looked at table by table only when something the
// check depends on differs from the last check that found nothing to do in it: the dictionary's rows, the program
// itself (another build may lay a table out otherwise from the same rows), and the definitions of the folder's own
// tables and indexes, which the engine gives in one statement. The record is "SchemaChecked.ini" in the data root:
// per alias and folder, one fingerprint of all three. A changed dictionary, a column dropped by hand, a new folder
// or a database file put back from a backup all give another fingerprint, and the full check runs as before; an
// update file waiting for a table of the folder does too. An engine that cannot give a schema's definitions in one
// statement (the database server) is always checked in full.
#include "Lib/dictionary/uDMDataDictionary.h"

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

// The fingerprint tells a changed folder or dictionary from an unchanged one; nobody forges it, so a fast digest
// serves. The values are gathered first and digested once: a dictionary gives some thirty thousand of them, and
// every start digests it.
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

QString InLineKey(const QString& alias, const QString& folder)
{
    TPrint key;
    key.Add(alias.trimmed().toUpper());
    key.Add(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
    return key.Hex().left(32);
}

} // namespace

QString TdmDataDictionary::InLineRecordFile() const
{
    return QDir(m_folders.ExePath).filePath(kInLineRecord);
}

// Every row of both dictionary tables, and the program file that reads them.
QString TdmDataDictionary::DictionaryPrint()
{
    if (!m_dictionaryPrint.isEmpty())
        return m_dictionaryPrint;
    TPrint print;
    for (const TDDTableRow& t : m_dictionary.Tables()) {
        for (const QString* v : {&t.TableName, &t.TableIdea, &t.Alias, &t.DBRecordVariants, &t.FileName, &t.MigrationSQL})
            print.Add(*v);
    }
    for (const TDDFieldRow& f : m_dictionary.FieldRows()) {
        for (const QString* v : {&f.TableName, &f.FieldIdea, &f.Description, &f.DbFieldName, &f.DbFieldType,
                                 &f.DbRecordVariants, &f.ParseFName, &f.ParseFtype, &f.Encryption})
            print.Add(*v);
        for (const int n : {f.DbOrder, f.DbFieldLen, f.ParseSNum, f.ParseFNum})
            print.Add(QString::number(n));
    }
    if (QCoreApplication::instance() != nullptr) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        print.Add(program.absoluteFilePath());
        print.Add(QString::number(program.size()));
        print.Add(QString::number(program.lastModified().toMSecsSinceEpoch()));
    }
    m_dictionaryPrint = print.Hex();
    return m_dictionaryPrint;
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

// An update file waiting for one of the alias's tables is merged by the check of every folder that holds it.
bool TdmDataDictionary::UpdateWaitingFor(const QString& alias) const
{
    if (!m_applyUpdates || QDir(m_folders.UpdatePath).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty())
        return false;
    for (const TDDTableRow& table : m_dictionary.TablesOfAlias(alias)) {
        if (!UpdateFileFor(table).isEmpty())
            return true;
    }
    return false;
}

bool TdmDataDictionary::FolderKnownInLine(const QString& alias, const QString& folder, const QString& database,
                                          QString& print)
{
    print.clear();
    if (UpdateWaitingFor(alias))
        return false;
    print = InLinePrint(alias, database);
    if (print.isEmpty())
        return false;
    try {
        return kyx::IniFile(InLineRecordFile()).readString(kInLineSection, InLineKey(alias, folder)) == print;
    } catch (const std::exception&) {
        return false;
    }
}

void TdmDataDictionary::RecordFolderInLine(const QString& alias, const QString& folder, const QString& print)
{
    if (print.isEmpty())
        return;
    try {
        kyx::IniFile record(InLineRecordFile());
        const QString key = InLineKey(alias, folder);
        if (record.readString(kInLineSection, key) != print)
            record.writeString(kInLineSection, key, print);
    } catch (const std::exception&) {
        // Not recorded: the next start checks the folder table by table, as it would have anyway.
    }
}
