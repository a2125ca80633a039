/*
 * Copies records along two routes. Between open datasets, the public record routines differ only
 * in the arguments they give Transfer, which checks both sides, picks the destination row, has
 * Copy fill and post it, and then deletes the source row for a move. Between folders, CopyTable
 * and CopyAllRecords resolve both sides through OpenedFolders and let InsertCommon build a single
 * INSERT from a SELECT, which the database runs itself. The dictionary front end runs a check and
 * closes the dictionary's tables behind it.
 */
#include "admin/repair/RecUtils.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>

using kyx::db::Dataset;

void TRecUtils::CheckOpen(const Dataset& Source, const Dataset& Dest, const QString& text)
{
    if (!Source.Active() || !Dest.Active())
        throw kyx::db::DbError(kyx::db::DbError::Kind::General, text);
}

void TRecUtils::Copy(Dataset& Source, Dataset& Dest)
{
    // Append and Insert in Transfer have already put Dest into a state that takes values; Edit is
    // needed for an existing row only.
    if (Dest.State() != kyx::db::dsInsert && Dest.State() != kyx::db::dsEdit)
        Dest.Edit();
    for (int i = 0; i < Source.FieldCount(); ++i) {
        kyx::db::Field* from = Source.Fields(i);
        kyx::db::Field* to = Dest.FindField(from->FieldName());
        // The lookup goes by name, so field order may differ and a source field unknown to Dest is
        // skipped. Auto-increment on either side is enough to skip the pair.
        if (to == nullptr || to->DataType() == kyx::db::ftAutoInc || from->DataType() == kyx::db::ftAutoInc)
            continue;
        try {
            to->SetValue(from->Value());
        } catch (const std::exception&) {
            MessageDlg(QStringLiteral("CopyRecord error: ") + from->FieldName(), mtError, mbOK);
        }
    }
    Dest.Post();
}

void TRecUtils::Transfer(Dataset& Source, Dataset& Dest, const QString& verb, TNewRow row, bool move)
{
    CheckOpen(Source, Dest, QStringLiteral("Cannot %1 when source or destination table is closed").arg(verb));
    if (row == TNewRow::Append)
        Dest.Append();
    else if (row == TNewRow::Insert)
        Dest.Insert();
    Copy(Source, Dest);
    // Copy ends with Post, so an exception from posting leaves before this line and the source row
    // stays.
    if (move)
        Source.Delete();
    // Pending events are handled after each record, so other handlers may run before the caller
    // gets control back.
    QCoreApplication::processEvents();
}

void TRecUtils::CopyRecord(Dataset& Source, Dataset& Dest)
{
    Transfer(Source, Dest, QStringLiteral("copy"), TNewRow::Current, false);
}

void TRecUtils::AppendRecord(Dataset& Source, Dataset& Dest)
{
    Transfer(Source, Dest, QStringLiteral("append"), TNewRow::Append, false);
}

void TRecUtils::InsertRecord(Dataset& Source, Dataset& Dest)
{
    Transfer(Source, Dest, QStringLiteral("insert"), TNewRow::Insert, false);
}

void TRecUtils::MoveRecord(Dataset& Source, Dataset& Dest)
{
    Transfer(Source, Dest, QStringLiteral("move"), TNewRow::Current, true);
}

void TRecUtils::MoveAppendRecord(Dataset& Source, Dataset& Dest)
{
    Transfer(Source, Dest, QStringLiteral("move/append"), TNewRow::Append, true);
}

void TRecUtils::MoveInsertRecord(Dataset& Source, Dataset& Dest)
{
    Transfer(Source, Dest, QStringLiteral("move/insert"), TNewRow::Insert, true);
}

namespace
{

QString Quoted(const QString& name)
{
    // An embedded quote is doubled, so a"b becomes "a""b" and stays one identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Where(const QString& dir, const QString& table)
{
    return dir + QLatin1Char('\\') + table;
}

// Folders the operation opened are closed again when it ends; the program's own databases stay as they were.
class OpenedFolders
{
public:
    // The names open now are remembered; whatever is listed beyond them at destruction counts as
    // opened by this operation, so the object must exist before the first folder is resolved.
    explicit OpenedFolders(kyx::db::Session& session) : m_session(session), m_before(session.DatabaseNames()) {}
    ~OpenedFolders()
    {
        for (const QString& name : m_session.DatabaseNames())
            if (!m_before.contains(name)) {
                try {
                    m_session.CloseDatabase(name);
                } catch (const std::exception&) { // the operation's own outcome is the one to report
                }
            }
    }
    QString operator()(const QString& folder) { return m_session.ResolveDatabase(folder); }

private:
    kyx::db::Session& m_session;
    const QStringList m_before;
};

} // namespace

kyx::db::Session& TRecUtils::Session() const
{
    // The table operations call this inside their try blocks, so this text reaches their caller
    // wrapped with the folder and table names.
    if (m_session == nullptr)
        throw kyx::db::DbError(kyx::db::DbError::Kind::General, QStringLiteral("No database session is open"));
    return *m_session;
}

void TRecUtils::InsertCommon(const QString& fromDb, const QString& src, const QString& toDb, const QString& dest,
                             bool keepIds)
{
    kyx::db::Session& session = Session();
    const kyx::db::FieldDefList from = kyx::db::TableColumns(session, fromDb, src);
    const QString target = Quoted(session.Schema(toDb)) + QLatin1Char('.') + Quoted(kyx::db::StripTableExtension(dest));
    QStringList columns, values;
    // The destination's columns lead: each adds to both lists at once, which keeps name and value
    // at the same position. A column the source lacks is left out of the statement, unless it is
    // numbered below.
    for (const kyx::db::FieldDef& field : kyx::db::TableColumns(session, toDb, dest)) {
        const bool common = std::any_of(from.begin(), from.end(), [&field](const kyx::db::FieldDef& f) {
            return f.Name.compare(field.Name, Qt::CaseInsensitive) == 0;
        });
        // This case comes before the name match, so source numbers are ignored even when both
        // tables have the column. With a highest number of 40 the rows get 41, 42 and so on; in an
        // empty table max is null, coalesce makes it 0 and numbering starts at 1.
        if (field.DataType == kyx::db::ftAutoInc && !keepIds) {
            // The destination numbers the appended rows on from its highest number, as a new row gets it.
            columns << Quoted(field.Name);
            values << QStringLiteral("(SELECT coalesce(max(%1), 0) FROM %2) + row_number() OVER ()")
                          .arg(Quoted(field.Name), target);
        } else if (common) {
            columns << Quoted(field.Name);
            values << Quoted(field.Name);
        }
    }
    // One arg call fills in all five texts, so a percent sign inside a name is not taken for a
    // placeholder.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4.%5")
                            .arg(target, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
                                 Quoted(session.Schema(fromDb)), Quoted(kyx::db::StripTableExtension(src)));
    // One unit of work: the rows land together or not at all.
    kyx::db::Transaction tx(session, QStringLiteral("CopyAllRecords"));
    session.ExecSQL(sql);
    tx.Commit();
}

void TRecUtils::CopyTable(const QString& FromDir, const QString& SrcTblName, const QString& DestTblName,
                          const QString& ToDir)
{
    try {
        kyx::db::Session& session = Session();
        // Declared inside the try, so the folders are closed again before the handler below builds
        // its error.
        OpenedFolders open(session);
        const QString from = open(FromDir);
        const QString to = open(ToDir);
        kyx::db::CreateTable(session, to, DestTblName, kyx::db::TableColumns(session, from, SrcTblName),
                             kyx::db::TableIndexes(session, from, SrcTblName));
        // The table was just created and holds no rows, so the source's own numbers cannot collide
        // with existing ones.
        InsertCommon(from, SrcTblName, to, DestTblName, true);
    } catch (const std::exception& e) {
        throw kyx::db::DbError(kyx::db::DbError::Kind::General,
                               QStringLiteral("While copying %1 to %2, the  database engine generated the error '%3'")
                                   .arg(Where(FromDir, SrcTblName), Where(ToDir, DestTblName), QString::fromUtf8(e.what())));
    }
}

void TRecUtils::DeleteTable(const QString& Dir, const QString& TblName)
{
    try {
        kyx::db::Session& session = Session();
        OpenedFolders open(session);
        const QString db = open(Dir);
        kyx::db::TableColumns(session, db, TblName); // a missing table is an error, as for the file family
        kyx::db::DropTable(session, db, TblName);
    } catch (const std::exception& e) {
        throw kyx::db::DbError(kyx::db::DbError::Kind::General,
                               QStringLiteral("While deleting %1, the database engine generated the error '%2'")
                                   .arg(Where(Dir, TblName), QString::fromUtf8(e.what())));
    }
}

void TRecUtils::CopyAllRecords(const QString& FromDir, const QString& SrcTblName, const QString& DestTblName,
                               const QString& ToDir)
{
    try {
        OpenedFolders open(Session());
        const QString from = open(FromDir);
        InsertCommon(from, SrcTblName, open(ToDir), DestTblName, false);
    } catch (const std::exception& e) {
        throw kyx::db::DbError(
            kyx::db::DbError::Kind::General,
            QStringLiteral("While copying record from %1 to %2, the exception '%3' was raised")
                .arg(Where(FromDir, SrcTblName), Where(ToDir, DestTblName), QString::fromUtf8(e.what())));
    }
}

void TGenTblInterface::CheckThenClose(void (TdmDataDictionary::*check)())
{
    if (m_dictionary == nullptr)
        return;
    // The guard exists before the check starts, so its destructor runs on a normal return and on
    // an exception alike; the exception then goes on to the caller.
    struct Close {
        TdmDataDictionary& dictionary;
        ~Close()
        {
            try {
                dictionary.CloseAllTables();
            } catch (const std::exception&) { // the check's own failure is the one to report
            }
        }
    } close{*m_dictionary};
    (m_dictionary->*check)();
}

void TGenTblInterface::CheckBaseDBs()
{
    CheckThenClose(&TdmDataDictionary::CheckTblsDBs);
}

void TGenTblInterface::CheckCompanyDBs()
{
    CheckThenClose(&TdmDataDictionary::CheckCompanyDBs);
}
