/*
 * Gives tests a scratch folder tree with known rows, and helpers to fill, read and disturb its
 * databases. exec and scalar open a SQLite file directly by path, while joined and refuseRows work
 * through a session and so serve both engines. The DataRoot constructor writes the plain files
 * first and then creates the two databases with exec. Its rows method reads both back as one
 * string, so a test can compare the state before and after an operation at once.
 */
#pragma once
// A small data root for the administration tests: DATA and one company folder, each with its SQLite file.
#include "admin/backup/BackupMembers.h"
#include "platform/db/Field.h"
#include "platform/db/Engine.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "support/TestSupport.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace admintest
{

inline void exec(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message belongs to SQLite, so it is copied before it is freed. The throw waits until the
    // connection is closed, which keeps a failing statement from leaking the handle.
    const QString why = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(why.toStdString());
}

// Opens read-only, so a missing file is not created by looking at it. A failed statement, no row
// and a NULL value all give an empty string; a caller cannot tell them apart.
inline QString scalar(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The column text lives only until the statement is finalized, so the value was copied above.
    // The statement must go before the connection, which would otherwise refuse to close.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// The first column of every row a query gives through the session, joined by commas: the engines' own
// aggregates differ, and the session is the way both engines are read alike.
inline QString joined(kyx::db::Session& session, const QString& sql, const QString& database)
{
    // Rows come in the order the query gives them, so a caller comparing the text needs an ORDER
    // BY. No rows give an empty string.
    kyx::db::Query query(&session, database, sql);
    query.Open();
    QStringList values;
    for (query.First(); !query.Eof(); query.Next())
        values << query.Fields(0)->AsString();
    query.Close();
    return values.join(QLatin1Char(','));
}

// A trigger that refuses (event "INSERT" or "DELETE") every row of the table whose column holds the value: a
// write the engine fails part-way, in each engine's own terms.
inline void refuseRows(kyx::db::Session& session, const QString& database, const QString& event, const QString& table,
                       const QString& column, const QString& value)
{
    using kyx::db::QuoteIdent;
    using kyx::db::QuoteLiteral;
    // A row being deleted exists only as OLD and one being inserted only as NEW.
    const QString row = event == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
    // The name depends on the event alone, so a second trigger for the same event in the same
    // database clashes with the first.
    const QString name = QStringLiteral("refuse_") + event.toLower();
    if (session.GetEngine().EngineKind() != kyx::db::Engine::Kind::Postgres) {
        // With INSERT, Regt, Control and A2, inserting a row whose Control is A2 fails. ABORT
        // undoes the failing statement but leaves earlier ones of the transaction in place.
        session.ExecSQL(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4.%5 = %6 BEGIN SELECT RAISE(ABORT, "
                                       "'refused'); END")
                            .arg(name, event, table, row, column, QuoteLiteral(value)),
                        {}, database);
        return;
    }
    // Quoted names are case-sensitive in PostgreSQL, so schema, table and column are lowered
    // before quoting.
    const QString schema = QuoteIdent(session.Schema(session.ResolveDatabase(database)).toLower());
    // The function must exist before the trigger that names it. It returns the row it tested,
    // because a BEFORE trigger that returns NULL silently skips the row, and NEW is null on a
    // delete.
    kyx::db::Statement(session, QStringLiteral("CREATE FUNCTION %1.%2() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                                               "IF %3.%4 = %5 THEN RAISE EXCEPTION 'refused'; END IF; RETURN %3; END "
                                               "$body$")
                                    .arg(schema, name, row, QuoteIdent(column.toLower()), QuoteLiteral(value)))
        .Exec();
    kyx::db::Statement(session, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3.%4 FOR EACH ROW EXECUTE FUNCTION %3.%1()")
                                    .arg(name, event, schema, QuoteIdent(table.toLower())))
        .Exec();
}

struct DataRoot {
    kyxtest::ScratchDir dir;
    TBackupScope scope;

    // The plain files come first because SQLite creates a missing database file but not the
    // folders above it.
    DataRoot()
    {
        scope.DataRoot = dir.path();
        scope.CompanyFolder = dir.file(QStringLiteral("DATA/Company 1"));
        scope.CompanyId = 1;
        dir.write(QStringLiteral("DATA/Company 1/Printer/20240101.ndr"), "report");
        dir.write(QStringLiteral("DATA/Company 1/Printer/notes.txt"), "not a report");
        dir.write(QStringLiteral("DATA/Company 1/Backup/20240101pre.zip"), "old archive");
        dir.write(QStringLiteral("DATA/Company 1/Repair/KEYVIOL.sqlite"), "work");
        dir.write(QStringLiteral("DATA/Company 1/Recover.txt"), "A1=\r\n");
        // A zero-length file is a valid, empty SQLite database.
        dir.write(QStringLiteral("DATA/BASE/COMPANY/Tables.sqlite"), "");
        dir.write(QStringLiteral("DATA/SCHEMA.LCK"), "lock");
        dir.write(QStringLiteral("FieldCipher.key"), QByteArray(32, 'k'));
        exec(data(), QStringLiteral("CREATE TABLE Company(Id INTEGER PRIMARY KEY, Name TEXT, ControlNo INTEGER);"
                                    "INSERT INTO Company VALUES(1, 'Alpha', 100);"));
        exec(company(), QStringLiteral("CREATE TABLE Regt(ID INTEGER PRIMARY KEY, Control TEXT UNIQUE, "
                                       "TransactionStatus TEXT);"
                                       "INSERT INTO Regt VALUES(1, 'A1', 'T'), (2, 'A2', 'P');"));
    }
    QString data() const { return dir.file(QStringLiteral("DATA/Tables.sqlite")); }
    QString company() const { return dir.file(QStringLiteral("DATA/Company 1/Tables.sqlite")); }
    // A fresh root gives "A1T,A2P|100": control and status of each Regt row in ID order, then the
    // company's ControlNo.
    QString rows() const
    {
        return scalar(company(), QStringLiteral("SELECT group_concat(Control || TransactionStatus, ',') FROM "
                                                "(SELECT * FROM Regt ORDER BY ID)")) +
               QLatin1Char('|') + scalar(data(), QStringLiteral("SELECT ControlNo FROM Company"));
    }
};

} // namespace admintest
