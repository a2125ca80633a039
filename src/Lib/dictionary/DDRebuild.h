#pragma once
// Building a table anew from its dictionary layout, with its rows kept.
//
// The whole rebuild is ONE transaction on the folder's database: the new table is made under a work name
// ("__rebuild_" + table), filled (update rows, seed rows, the old rows copied over by column name), its row
// count checked against what was written, then the old table is dropped, the new one takes its name and gets
// its indexes, and only then is the transaction committed. Any failure (a statement that fails, a full disk, a
// program that is killed) leaves the old table exactly as it was; the database's journal undoes a half-done
// rebuild when the file is next opened.
//
// Copying the old rows:
//   - fields are matched by name ignoring case; a value is converted when the field's type changed; a text cut
//     to a narrower field, a value that no longer fits its field and a field that is not carried over are
//     counted and logged (a value of a key or enciphered field that does not fit fails the rebuild; with
//     KeepEveryValue each of them fails it);
//   - ids are kept. Only an id that an update row already holds is changed (to the highest id + 1) when the old
//     table has a "Migration" field; without one the old row is an earlier copy of that vendor row and is left
//     out. Both are logged;
//   - an old row equal to an update row (all fields but Id, Favorite and Migration) is not copied; when the old
//     table has a "Favorite" field the update row gets Favorite "Y";
//   - where the layouts allow it (no update rows, no value to encipher, every carried field keeps its kind of
//     stored value) the rows are copied by one INSERT ... SELECT whose column names are the dictionary's fields
//     matched against the old table's; only the rows that statement cannot take as they are (an empty or a
//     repeated id, an empty counter) go through the copy one row at a time, which gives them free ids;
//   - otherwise the rows are read and written one at a time, so memory does not grow with the table.
//
// A unique index (other than the primary key) over rows that already hold a key more than once is made plain
// instead of failing the rebuild: the rows are kept, the repeated keys are handed back to be reported, and the
// table stays out of line with its layout, so the next rebuild tries again.
#include "Lib/dictionary/DDDictionary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kyx::db
{
class Session;
}

struct TDDRebuildRequest {
    QString Database; // the folder's database (registered name or folder path)
    QString Table;    // the table's name in the folder (the dictionary's "Table Idea")
    TDDTableLayout Layout;
    bool CopyOver = false;           // copy the rows of the existing table
    QString UpdateFile;              // CSV of update rows merged first (empty: none)
    bool UpdateReplacesRows = false; // a reference table: the update rows replace the old rows
    QString SeedFile;                // CSV of rows for a new table (empty: none)
    // The statement that yields the old rows to keep (empty: every row, or with an update file and a
    // "Migration" field the rows with Migration = 'Y'). Program data, trusted.
    QString MigrationSql;
    QList<QVariant> MigrationParams;
    // A condition on the old table's rows (program-made, with the table named as schema-qualified): only the
    // rows it holds true for are copied. Ignored with MigrationSql.
    QString SourceFilter;
    // Every old value is kept or the rebuild fails, naming the table and each column at fault, with the old table
    // left as it was: a value that would be cut to its field's width or does not fit its field's type, and a
    // column that the layout has no field for while a row holds a value in it. For a database that workstations of
    // other installations or program versions share, whose layout may be newer than this dictionary's.
    bool KeepEveryValue = false;
    // Enciphers a value for a field marked Encryption "Y" (empty and already enciphered values unchanged).
    std::function<QString(const QString& value)> Encipher;
    // Progress of the copy: rows done, rows in all (0 when not counted).
    std::function<void(int done, int total)> Progress;
    // For tests: called at named steps ("created", "copied", "replaced"); may throw to simulate a failure.
    std::function<void(const QString& step)> StepHook;
};

// A unique index that was made plain because rows of the table hold one key more than once.
struct TDDRepeatedKeys {
    QString Index;    // the index's name
    QString Fields;   // its fields, joined by ";"
    QStringList Keys; // each key held more than once (fields joined by " / "), in order
};

struct TDDRebuildResult {
    int UpdateRows = 0;
    int SeedRows = 0;
    int OldRows = 0;      // rows the migration statement yielded
    int OldTableRows = 0; // rows the old table held
    int Copied = 0;
    int SkippedEqual = 0;   // equal to an update row
    int SkippedIdTaken = 0; // id held by an update row, no Migration field
    int Renumbered = 0;
    int CopiedBySet = 0; // rows of Copied that the set-based copy took
    QStringList LogLines; // what was changed or left out, for the log
    // The unique indexes that were made plain; the next rebuild tries again.
    QList<TDDRepeatedKeys> RepeatedKeys;
};

// Throws kyx::db::DbError (or std::exception) when the rebuild failed; the old table is then unchanged.
TDDRebuildResult DDRebuildTable(kyx::db::Session& session, const TDDRebuildRequest& request);

// The name a table is built under before it takes its own name.
QString DDWorkTableName(const QString& table);
