#pragma once
// Checking and rebuilding the tables of a company's database against the clean tables of the template company.
// On the embedded files it works on the engine's files and connection (Session::Handle()); on the database server,
// which keeps its own pages sound, a table is checked for its layout alone and nothing is salvaged.
//
// Each table (names beginning "OLD_" are skipped) gets SQLite's quick check; a table that the template also holds
// is compared with the template's layout (fields and indexes). Only a table that fails its check or differs is
// rebuilt, by the dictionary's rebuild by copy, to the template's layout: one transaction that leaves the old table
// as it was on any failure, so no copy of the whole table is made beforehand. Rows whose unique key repeats an
// earlier row's cannot be carried into the rebuilt table; they are kept in the repair folder's database as
// "KEYVIOL_<table>", counted and logged. A table whose pages are damaged is salvaged first: its readable rows
// are saved, the damaged table is taken out of the file and made anew with them; a copy of the damaged file
// stays in the repair folder with the rows that could not be read, whose number is logged. The repair folder
// is emptied only when every table is sound and no row was left behind. The walk stops at the first table that
// cannot be fixed.
#include "platform/db/FieldType.h"

#include <QString>
#include <QStringList>

namespace kyx::db
{
class Session;
}
struct TSalvageResult;

struct TTableRepairResult {
    bool Ok = false;
    int Checked = 0;
    int Rebuilt = 0;
    int KeptRows = 0; // rows left in the repair folder
    int Salvaged = 0; // damaged tables made anew from their readable rows
    int LostRows = 0; // rows of damaged tables that could not be read (counted where an index still counts)
    bool LostUncounted = false; // a damaged table lost rows that nothing could count
    QStringList Errors;
    QStringList LogLines;
};

class TTableRepair
{
public:
    // sourceFolder: the company folder; templateFolder: the template company folder; repairFolder: work folder.
    TTableRepair(kyx::db::Session& session, QString sourceFolder, QString templateFolder, QString repairFolder);

    // Throws std::runtime_error (an abort: nothing was checked) when a folder is missing.
    TTableRepairResult FixAll();

private:
    bool CheckRepairFolders() const;
    QStringList OpenRepairDatabases();
    bool FixTable(const QString& table, TTableRepairResult& result);
    bool RebuildToTemplate(const QString& table, TTableRepairResult& result);
    bool Salvage(const QString& table, const QString& problem, TTableRepairResult& result);
    void RestoreSalvagedRows(const QString& table, const kyx::db::FieldDefList& fields,
                             const kyx::db::IndexDefList& indexes);
    void NoteSalvage(const QString& table, const QString& problem, const TSalvageResult& saved,
                     TTableRepairResult& result) const;
    void KeepDamagedFile();
    QString QuickCheck(const QString& schema, const QString& table);
    bool SameLayout(const QString& table);
    int KeepRejectedRows(const QString& table, const QString& carried);
    int CountRows(const QString& qualifiedTable);
    bool HasRows(const QString& select);
    void Exec(const QString& sql);
    QString RepairSchema();
    void CloseRepair();

    kyx::db::Session& m_session;
    QString m_source, m_template, m_repair;
    QString m_sourceDb, m_templateDb, m_repairDb;
    bool m_damagedKept = false;
};
