/*
 * Copies or moves single records between two open datasets by field name, and runs the
 * dictionary's table checks. The append and insert variants first put the destination into insert
 * state and then share the plain copy or move, which fills that new record and posts it. Each
 * entry point checks that both datasets are open before it touches either.
 */
#include "admin/RecUtils.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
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
    // An insert begun by the caller is kept; otherwise the destination's current record is edited
    // and overwritten.
    if (Dest.State() != kyx::db::dsInsert && Dest.State() != kyx::db::dsEdit)
        Dest.Edit();
    for (int i = 0; i < Source.FieldCount(); ++i) {
        kyx::db::Field* from = Source.Fields(i);
        kyx::db::Field* to = Dest.FindField(from->FieldName());
        // Fields the destination lacks are skipped, and so are auto-increment fields on either
        // side, so the destination's own numbering is left alone.
        if (to == nullptr || to->DataType() == kyx::db::ftAutoInc || from->DataType() == kyx::db::ftAutoInc)
            continue;
        // A value that cannot be set is reported by field name and the rest are still copied, so
        // the record is posted without it.
        try {
            to->SetValue(from->Value());
        } catch (const std::exception&) {
            MessageDlg(QStringLiteral("CopyRecord error: ") + from->FieldName(), mtError, mbOK);
        }
    }
    Dest.Post();
}

void TRecUtils::CopyRecord(Dataset& Source, Dataset& Dest)
{
    CheckOpen(Source, Dest, QStringLiteral("Cannot copy when source or destination table is closed"));
    Copy(Source, Dest);
    QCoreApplication::processEvents();
}

void TRecUtils::AppendRecord(Dataset& Source, Dataset& Dest)
{
    CheckOpen(Source, Dest, QStringLiteral("Cannot append when source or destination table is closed"));
    // Comes before the copy, so that Copy finds insert state and does not edit the current record.
    Dest.Append();
    CopyRecord(Source, Dest);
}

void TRecUtils::InsertRecord(Dataset& Source, Dataset& Dest)
{
    CheckOpen(Source, Dest, QStringLiteral("Cannot insert when source or destination table is closed"));
    Dest.Insert();
    CopyRecord(Source, Dest);
}

void TRecUtils::MoveRecord(Dataset& Source, Dataset& Dest)
{
    CheckOpen(Source, Dest, QStringLiteral("Cannot move when source or destination table is closed"));
    Copy(Source, Dest);
    // Deleted only after Copy has posted: an exception from Post leaves the source record in
    // place.
    Source.Delete();
    QCoreApplication::processEvents();
}

void TRecUtils::MoveAppendRecord(Dataset& Source, Dataset& Dest)
{
    CheckOpen(Source, Dest, QStringLiteral("Cannot move/append when source or destination table is closed"));
    // MoveRecord alone would overwrite the destination's current record; the append gives it a new
    // one to fill.
    Dest.Append();
    MoveRecord(Source, Dest);
}

void TRecUtils::MoveInsertRecord(Dataset& Source, Dataset& Dest)
{
    CheckOpen(Source, Dest, QStringLiteral("Cannot move/insert when source or destination table is closed"));
    Dest.Insert();
    MoveRecord(Source, Dest);
}

void TGenTblInterface::CheckBaseDBs()
{
    // Without a dictionary there is nothing to check, and the call returns quietly.
    if (dmDataDictionary == nullptr)
        return;
    // The destructor closes the tables on both normal return and exception. It must swallow its
    // own errors, since an exception leaving a destructor ends the program.
    struct Close {
        ~Close()
        {
            try {
                dmDataDictionary->CloseAllTables();
            } catch (const std::exception&) { // the check's own failure is the one to report
            }
        }
    } close;
    dmDataDictionary->CheckTblsDBs();
}

void TGenTblInterface::CheckCompanyDBs()
{
    if (dmDataDictionary == nullptr)
        return;
    struct Close {
        ~Close()
        {
            try {
                dmDataDictionary->CloseAllTables();
            } catch (const std::exception&) { // the check's own failure is the one to report
            }
        }
    } close;
    // A failure here reaches the caller after close has shut the tables.
    dmDataDictionary->CheckCompanyDBs();
}
