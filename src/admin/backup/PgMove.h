#pragma once
// Moving a single workstation's installation onto the database server: every table of the data root's embedded
// files (DATA, the base templates DATA/BASE/DATA and DATA/BASE/COMPANY, and each "Company <id>" folder) is copied
// into an empty server database through COPY, each file into its schema ("data", "base_data", "base_company",
// "company_<id>"). Each server table is made as the dictionary makes it there (PgSchema.h: the row number column,
// the engine's column types, the fields' declarations, the indexes), from the fields and indexes the embedded
// engine reads from its file, so that the first start on the server finds every table in line and restructures
// none; the rows keep their row numbers. After the copy every table's row count and the sum of every numeric
// column are compared on both sides. The whole move is one transaction: a failure, or a count or sum that
// differs, leaves the server database as empty as it was. Only then may the workstation INI name the server
// (WriteDatabaseServer, cDatabaseSettings.h).
#include "admin/backup/PgServer.h"

#include <QList>
#include <QString>
#include <functional>

// One embedded database file and the schema its tables go to.
struct TPgMoveSource {
    QString File;
    QString Schema;
};
// The embedded databases of the data root, DATA's first, then the base templates, then the companies by id.
QList<TPgMoveSource> PgMoveSources(const QString& dataRoot);

struct TPgMovedTable {
    QString Schema;
    QString Table;
    qint64 Rows = 0;
};

// Copies the data root into the server database of `link`, which must hold no table of its own yet. Returns the
// tables copied. Throws std::runtime_error with a message for the administrator; the server is then unchanged.
QList<TPgMovedTable> MoveDataRootToServer(const QString& dataRoot, TPgLink& link,
                                          const std::function<void(const QString& line)>& progress = {});
