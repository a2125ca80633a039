#pragma once
// Copying and moving single records between open datasets. Fields are matched by name; an auto-increment field
// is never copied, so the destination numbers its own rows. Every operation on a closed dataset raises a
// DbError with its text and changes neither dataset.
#include <QString>

namespace kyx::db
{
class Dataset;
}

class TRecUtils
{
public:
    // Dest into edit mode (unless it is inserting already), every common field copied, Dest posted. A field that
    // cannot be copied is reported ("CopyRecord error: " + field name) and the copy goes on.
    void CopyRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    void AppendRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    void InsertRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    // The source record is deleted only after the destination record was posted.
    void MoveRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    void MoveAppendRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    void MoveInsertRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);

private:
    static void CheckOpen(const kyx::db::Dataset& Source, const kyx::db::Dataset& Dest, const QString& text);
    void Copy(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
};

// Front end through which log-on and restore have the data dictionary check the table structures; the
// dictionary's tables are closed afterwards, also when the check failed.
class TGenTblInterface
{
public:
    void CheckBaseDBs();
    void CheckCompanyDBs();
};
