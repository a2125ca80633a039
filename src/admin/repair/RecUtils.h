#pragma once
// Copying and moving single records between open datasets. Fields are matched by name; an auto-increment field
// is never copied, so the destination numbers its own rows. Every operation on a closed dataset raises a
// DbError with its text and changes neither dataset.
#include <QString>

#include <QList>
#include <QStringList>

namespace kyx::db
{
class Dataset;
class Field;
class Session;
class Table;
} // namespace kyx::db

class TdmDataDictionary;

class TRecUtils
{
public:
    // session: where the table operations on folders open them (nullptr: none, and they throw); the record and
    // structure operations work through the datasets they are handed.
    explicit TRecUtils(kyx::db::Session* session) : m_session(session) {}

    // Dest into edit mode (unless it is inserting already), every common field copied, Dest posted. A field that
    // cannot be copied is reported ("CopyRecord error: " + field name) and the copy goes on.
    void CopyRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    void AppendRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    void InsertRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    // The source record is deleted only after the destination record was posted.
    void MoveRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    void MoveAppendRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    void MoveInsertRecord(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);

    // Table operations on the tables of data folders (no command of the program calls them). Each failure
    // raises a DbError naming the folders, the tables and the database's own text.
    // Copies a table with its structure, indexes and rows; a destination table of that name is replaced.
    void CopyTable(const QString& FromDir, const QString& SrcTblName, const QString& DestTblName, const QString& ToDir);
    void DeleteTable(const QString& Dir, const QString& TblName);
    // Appends every record of the source table to the destination table, field by field by name; the
    // destination numbers the appended rows itself.
    void CopyAllRecords(const QString& FromDir, const QString& SrcTblName, const QString& DestTblName,
                        const QString& ToDir);

    // Restructures the table of the given string fields (all of one open or closed table) so that each gets its
    // new length; the table is re-opened as it was. A stored value longer than its new length refuses the
    // change: shortening a column never cuts the clerk's data.
    void ChangeStringFieldLength(const QList<kyx::db::Field*>& fields, const QList<int>& newLen);
    // Restructures the table so that each given string field gets its new default value (empty: none).
    void SetStringFieldDefault(const QList<kyx::db::Field*>& fields, const QStringList& newVal);
    // The stored default value of a string field of a table (empty when it has none).
    QString GetStringFieldDefault(const kyx::db::Field& field);
    // Rebuilds the table's database file without the space of deleted records; the table is re-opened as it was.
    void CompactTable(kyx::db::Table& table);

private:
    kyx::db::Session& Session() const;
    // Inserts the rows of source into dest over the columns both have, matched by name; the source's numbers
    // of the destination's auto-increment column only with keepIds (a copy of the table), else new ones.
    void InsertCommon(const QString& fromDb, const QString& src, const QString& toDb, const QString& dest, bool keepIds);
    static void CheckOpen(const kyx::db::Dataset& Source, const kyx::db::Dataset& Dest, const QString& text);
    void Copy(kyx::db::Dataset& Source, kyx::db::Dataset& Dest);
    // What each of the copy and move routines does, after refusing closed tables ("Cannot <verb> when ..."): the
    // row written to is Dest's current one or a new one, and a move deletes the source's row after the copy.
    enum class TNewRow { Current, Append, Insert };
    void Transfer(kyx::db::Dataset& Source, kyx::db::Dataset& Dest, const QString& verb, TNewRow row, bool move);

    kyx::db::Session* m_session;
};

// Front end through which log-on and restore have the data dictionary check the table structures; the
// dictionary's tables are closed afterwards, also when the check failed.
class TGenTblInterface
{
public:
    // dictionary: nullptr when the program has none; nothing is checked then.
    explicit TGenTblInterface(TdmDataDictionary* dictionary) : m_dictionary(dictionary) {}
    void CheckBaseDBs();
    void CheckCompanyDBs();

private:
    // Runs one of the dictionary's checks and closes its tables afterwards, whatever the check's outcome.
    void CheckThenClose(void (TdmDataDictionary::*check)());

    TdmDataDictionary* m_dictionary;
};
