#pragma once
// What a restore keeps of the data it replaces: what the state host and the dealer's system already hold must
// not be issued or sent again when the data goes back to an earlier day.
//   - every control-number counter of every company row ("CompM1" registrations, "CompM2" inquiries) whose
//     replaced value is higher than the restored one (longer, or later at the same length, as the counter
//     counts): the numbers issued since the backup are known to the host;
//   - the posting status row of every day the replaced data holds as posted to the dealer's system ("Posted
//     to ..."), when the restored data does not hold that day as posted: the day is in the dealer's books.
// The rules are SQL run over a copy of the replaced rows (temporary tables "kyx_carry_company" and
// "kyx_carry_posted") and the restored tables, on each engine in its own terms: on the embedded files before the
// restored files take the live ones' places, on the server inside the restore's one transaction.
#include <QString>
#include <QStringList>

struct sqlite3;

// The tables the rules work on, named for the engine.
struct TCarryTables {
    bool Server = false;     // the database server (else the embedded files)
    QString Company;         // the restored company table
    QString Posted;          // the restored posting status table
    QString Temp;            // the schema of the temporary tables ("temp", "pg_temp")
};

// The statements that record what is carried into "<Temp>.kyx_carried(line)" and carry it, the counters'.
QStringList CarryCounterStatements(const TCarryTables& tables);
// The same for the posting status rows; columns: those of the restored table that the replaced copy has too.
QStringList CarryPostedStatements(const TCarryTables& tables, const QString& columns);

// The clerk's words for the recorded lines ("counter|<company id>|<column>|<kept>|<restored>",
// "posted|<day>|<status>").
QStringList DescribeCarriedOver(const QStringList& recorded);

// What the embedded files' carrying did.
struct TCarryOver {
    QStringList Lines;         // the recorded lines
    bool DataUnread = false;   // the live data database could not be read (damaged): none of its counters was kept
    bool CompanyUnread = false; // the same of the live company database: none of its postings was kept
};

// The embedded files: carries from the live databases (read through the connections that hold their exclusive
// locks; null when there is none) into the staged files that are about to replace them. Either file may be
// missing (empty name). A live database that cannot be read is passed over and said so: a damaged file is what a
// restore is for. Throws std::runtime_error with a message for the clerk when a staged file cannot be written.
TCarryOver CarryOverIntoStaged(sqlite3* liveData, const QString& stagedData, sqlite3* liveCompany,
                               const QString& stagedCompany);

// The database server: what the restore's transaction runs before it drops the schemas (the replaced rows are
// copied aside, their tables held against writers meanwhile) and after it made them anew (the rules, then the
// recorded lines, each printed as "kyx-carried|<line>").
QString PgCarryOverBefore(int companyId);
QString PgCarryOverAfter(int companyId);
// The recorded lines among the restore's printed output.
QStringList PgCarriedOverLines(const QByteArray& output);
