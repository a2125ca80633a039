#pragma once
// Saving what can still be read of a table whose file pages are damaged.
// SQLite only: this works on the embedded engine's files and connection (Session::Handle()), never on the
// database server.
//
// SQLite cannot copy or drop a table once one of its pages is damaged: every statement that reaches the page
// fails. The rows on sound pages can still be read by seeking past the damaged range, so the salvage walks the
// table by rowid: it reads until a page fails, then probes further rowids (each step twice as far) until a seek
// lands on a sound page again, narrows that down to the first readable rowid, and goes on from there. The rows
// read go into a table of the repair folder's database; the rowid ranges that could not be read are reported,
// with the number of rows they held when an index of the table can still count them.
//
// The damaged table is then taken out of the file by its schema entry alone (its pages are never read) and the
// file is compacted, so that no page of it is left behind to fail a later integrity check.
#include <QString>
#include <QStringList>

namespace kyx::db
{
class Session;
}

struct TSalvageResult {
    int Read = 0;     // rows saved
    int Lost = -1;    // rows that could not be read; -1 when nothing can count them
    QStringList Gaps; // "rowid a to b" for each range that could not be read
};

// Copies the readable rows of the table of the database file sourceFile into the session's
// repairSchema.SALVAGED_<table> (made anew, same columns).
TSalvageResult SalvageRows(kyx::db::Session& session, const QString& sourceFile, const QString& table,
                           const QString& repairSchema);

// Removes the damaged table (and its indexes) from the database `name` without reading its pages, then
// compacts the file. Every database of the session is closed meanwhile and opened again afterwards. Throws
// kyx::db::DbError when the file cannot be changed.
void RemoveDamagedTable(kyx::db::Session& session, const QString& name, const QString& table);
