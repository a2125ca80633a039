#include "admin/backup/PgBackup.h"

#include "Lib/encryption/CDVKeyFile.h"
#include "admin/backup/BackupWorkFolder.h"
#include "admin/backup/RestoreCarryOver.h"
#include "admin/backup/ZipMembers.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/pg/PgEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <stdexcept>

// The zip pieces every archive writer uses (ZipMembers.h).
using namespace kyx::admin;

namespace
{
// The schemas the dump makes, from pg_restore's listing ("<id>; <oid> <oid> SCHEMA - <name> <owner>").
QStringList listedSchemas(const QByteArray& listing)
{
    static const QRegularExpression schemaLine(QStringLiteral("^\\d+; \\d+ \\d+ SCHEMA - (\\S+) "));
    QStringList schemas;
    for (const QString& line : QString::fromUtf8(listing).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = schemaLine.match(line);
        if (match.hasMatch())
            schemas << match.captured(1);
    }
    return schemas;
}

// The server's dump, the files a backup of the embedded files carries beside its databases, and the manifest.
void AddPgBackupMembers(TZipArchive& zip, const TBackupScope& scope, const QString& dump)
{
    TBackupManifest manifest = NewBackupManifest(scope);
    AddZipFile(zip, kPgDumpMember, dump, {TZipPacking::Store, {}}); // pg_dump's custom format is compressed already
    manifest.Members << kPgDumpMember;
    // The field key and the saved reports travel as in a backup of the embedded files; embedded databases left
    // in the data root are not the installation's tables and stay out.
    for (const TBackupMember& member : CollectBackupMembers(scope)) {
        if (member.IsDatabase)
            continue;
        if (member.Name == kFieldKeyFileName)
            manifest.FieldKeySha256 = FieldKeyFingerprint(member.FilePath);
        else
            manifest.Members << member.Name;
        AddZipFile(zip, member.Name, member.FilePath);
    }
    AddZipBuffer(zip, kBackupManifestName, manifest.ToText());
}
} // namespace

QStringList PgBackupSchemas(int companyId)
{
    return {QStringLiteral("data"), QStringLiteral("company_%1").arg(companyId)};
}

namespace
{
// The company's and the shared schemas, dumped by pg_dump into the work folder; returns the dump's path.
QString DumpPgBackupSchemas(const TPgServer& server, const TBackupScope& scope, const TBackupWorkFolder& work)
{
    const QString dump = work.filePath(QStringLiteral("Server.pgdump"));
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file"), dump,
                     QStringLiteral("--dbname"), server.ToolConninfo()};
    for (const QString& schema : PgBackupSchemas(scope.CompanyId))
        args << QStringLiteral("--schema") << schema;
    const TPgToolRun run = RunPgTool(server, QStringLiteral("pg_dump"), args);
    if (!run.Ok)
        Fail(QStringLiteral("The server's tables could not be backed up: %1").arg(run.Errors));
    return dump;
}
} // namespace

void WritePgBackupArchive(const TPgServer& server, const TBackupScope& scope, const QString& zipName,
                          const TPgBackupOptions& options)
{
    const TBackupWorkFolder work(options.WorkFolder, kPgBackupWork);
    if (!work.isValid())
        Fail(QStringLiteral("Cannot make a work folder for the backup."));
    const QString dump = DumpPgBackupSchemas(server, scope, work);
    WriteArchiveInPlace(zipName, work, [&](TZipArchive& zip) { AddPgBackupMembers(zip, scope, dump); });
}

// Whether the restore script makes an index of the trigram extension's (read in pieces: a script is large).
static bool scriptUsesTrigrams(const QString& script)
{
    QFile in(script);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray mark("gin_trgm_ops");
    QByteArray carry;
    while (!in.atEnd()) {
        const QByteArray piece = carry + in.read(1 << 20);
        if (piece.contains(mark))
            return true;
        carry = piece.right(mark.size() - 1);
    }
    return false;
}

namespace
{
// The server's part of a restore: the dump is proven with pg_restore (which needs no server) and turned into one
// script; applying it runs that script in one transaction.
class PgTablesRestore : public IServerTablesRestore
{
public:
    PgTablesRestore(const TPgServer& server, const TBackupScope& scope, const TPgRestoreOptions& options)
        : m_server(server), m_scope(scope), m_options(options),
          m_work(options.WorkFolder, kPgRestoreWork)
    {
        if (!m_work.isValid())
            Fail(QStringLiteral("Cannot make a work folder for the restore."));
    }

    void Prove(const QString& dump) override
    {
        // The engine's own connection first: it refuses a wrong password or a server too old with a clear
        // message before anything changes, and makes the case-insensitive collation that the tables' columns
        // name, which a database no workstation has used yet lacks.
        try {
            TPgLink link(m_server);
        } catch (const std::exception& e) {
            Fail(QStringLiteral("The restore did not start and nothing was changed: %1").arg(QString::fromUtf8(e.what())));
        }
        const TPgToolRun listing = RunPgTool(m_server, QStringLiteral("pg_restore"), {QStringLiteral("--list"), dump});
        if (!listing.Ok)
            Fail(QStringLiteral("The archive's copy of the server's tables is damaged: %1").arg(listing.Errors));
        m_schemas = listedSchemas(listing.Output);
        const QStringList companySchemas = PgBackupSchemas(m_scope.CompanyId);
        const QSet<QString> allowed(companySchemas.cbegin(), companySchemas.cend());
        if (m_schemas.isEmpty())
            Fail(QStringLiteral("The archive's copy of the server's tables holds no schema of this company."));
        for (const QString& schema : std::as_const(m_schemas)) {
            if (!allowed.contains(schema))
                Fail(QStringLiteral("The archive's copy of the server's tables holds the schema %1, which is not this "
                                    "company's: the archive cannot be restored.")
                         .arg(schema));
        }
        // The dump as SQL (pg_restore alone, no server yet).
        m_script = m_work.filePath(QStringLiteral("restore.sql"));
        const TPgToolRun asSql =
            RunPgTool(m_server, QStringLiteral("pg_restore"), {QStringLiteral("--file"), m_script, dump});
        if (!asSql.Ok)
            Fail(QStringLiteral("The archive's copy of the server's tables is damaged: %1").arg(asSql.Errors));
    }

    QStringList Apply() override
    {
        const QString drops = writeDrops();
        const QString carry = writeScript(QStringLiteral("carry.sql"), PgCarryOverAfter(m_scope.CompanyId).toUtf8());
        // One transaction for the drops, the whole dump and what is kept of the replaced tables: psql stops at the
        // first error and the server rolls everything back, as it does when the connection is lost part-way.
        const TPgToolRun applied =
            RunPgTool(m_server, QStringLiteral("psql"),
                      {QStringLiteral("--no-psqlrc"), QStringLiteral("--no-password"), QStringLiteral("--quiet"),
                       QStringLiteral("--tuples-only"), QStringLiteral("--no-align"),
                       QStringLiteral("--single-transaction"), QStringLiteral("--set"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("--dbname"), m_server.ToolConninfo(), QStringLiteral("--file"), drops,
                       QStringLiteral("--file"), m_script, QStringLiteral("--file"), carry},
                      3600 * 1000, m_options.Applying);
        if (!applied.Ok)
            Fail(QStringLiteral("The restore did not finish and nothing was changed: %1").arg(applied.Errors));
        analyseRestoredTables();
        return PgCarriedOverLines(applied.Output);
    }

private:
    // The server plans a clerk's first page (a filter, a sort) by a table's statistics: a table made anew by the
    // restore has none until the server's background analysis comes round, and may be read whole for a page of
    // 40 until then. The restore has committed: a failure here loses nothing, the statistics come later.
    void analyseRestoredTables() const
    {
        try {
            TPgLink link(m_server);
            for (const QString& schema : std::as_const(m_schemas)) {
                for (const QStringList& row : link.Exec(
                         QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = $1 ORDER BY tablename"),
                         {schema}))
                    link.Exec(QStringLiteral("ANALYZE %1.%2")
                                  .arg(kyx::db::QuoteIdent(schema), kyx::db::QuoteIdent(row.value(0))));
            }
        } catch (const std::exception&) {
        }
    }

    // What precedes the dump in the transaction: the drop of the schemas it makes again.
    QString writeDrops() const
    {
        // A workstation in the middle of its own work holds its tables: the restore waits a bounded time for
        // them, then gives up with nothing changed, instead of hanging.
        QByteArray sql =
            QStringLiteral("SET LOCAL lock_timeout = %1;\n").arg(std::max(1, m_options.LockWaitMs)).toUtf8();
        // The name searches' trigram indexes need the server's pg_trgm, which a database that never had a
        // workstation's tables (a new server, a copy) lacks: it comes first, inside the same transaction.
        if (scriptUsesTrigrams(m_script))
            sql += "CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public;\n";
        // The workstations that keep the shapes of tables hear of the tables made anew when the restore commits.
        sql += QStringLiteral("NOTIFY %1;\n").arg(QLatin1String(kyx::db::kPgTablesChangedChannel)).toUtf8();
        // What the host and the dealer's system hold of the replaced tables is copied aside before they go.
        sql += PgCarryOverBefore(m_scope.CompanyId).toUtf8();
        // In the order of the company's schemas, whatever the dump's order.
        for (const QString& schema : PgBackupSchemas(m_scope.CompanyId))
            if (m_schemas.contains(schema))
                sql += QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;\n").arg(kyx::db::QuoteIdent(schema)).toUtf8();
        return writeScript(QStringLiteral("drop.sql"), sql);
    }

    QString writeScript(const QString& name, const QByteArray& sql) const
    {
        const QString path = m_work.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(sql) != sql.size())
            Fail(QStringLiteral("Cannot write %1").arg(path));
        return path;
    }

    const TPgServer& m_server;
    const TBackupScope& m_scope;
    const TPgRestoreOptions& m_options;
    TBackupWorkFolder m_work;
    QStringList m_schemas;
    QString m_script;
};
} // namespace

TRestoreOutcome RestorePgBackupArchive(const TPgServer& server, const TBackupScope& scope, const QString& zipName,
                                       const TPgRestoreOptions& options)
{
    PgTablesRestore tables(server, scope, options);
    TRestoreOptions files = options.Files;
    files.ServerTables = &tables;
    return RestoreBackupArchive(scope, zipName, files);
}

namespace
{
// Every table of the schemas (a text array in list) through amcheck's heap check, installed in schema where.
void VerifyPgHeaps(TPgLink& link, const QString& where, const QString& list, TPgVerifyOutcome& outcome)
{
    const auto tables = link.Exec(QStringLiteral("SELECT c.oid::regclass::text FROM pg_class c JOIN pg_namespace n "
                                                 "ON n.oid = c.relnamespace WHERE c.relkind = 'r' AND "
                                                 "n.nspname = ANY($1::text[]) ORDER BY 1"),
                                  {list});
    for (const QStringList& row : tables) {
        try {
            const QString damaged = link.Scalar(
                QStringLiteral("SELECT string_agg(msg, '; ') FROM %1.verify_heapam($1::regclass)")
                    .arg(kyx::db::QuoteIdent(where)),
                {row.front()});
            if (!damaged.isNull())
                outcome.Problems << QStringLiteral("%1: %2").arg(row.front(), damaged);
        } catch (const std::exception& e) {
            outcome.Problems << QStringLiteral("%1: %2").arg(row.front(), QString::fromUtf8(e.what()));
        }
    }
}

// Every B-tree index of the schemas through amcheck's index check with its heap.
void VerifyPgIndexes(TPgLink& link, const QString& where, const QString& list, TPgVerifyOutcome& outcome)
{
    const auto indexes = link.Exec(QStringLiteral("SELECT c.oid::regclass::text FROM pg_class c JOIN pg_namespace n "
                                                  "ON n.oid = c.relnamespace JOIN pg_am a ON a.oid = c.relam WHERE "
                                                  "c.relkind = 'i' AND a.amname = 'btree' AND "
                                                  "n.nspname = ANY($1::text[]) ORDER BY 1"),
                                   {list});
    for (const QStringList& row : indexes) {
        try {
            link.Exec(QStringLiteral("SELECT %1.bt_index_check($1::regclass, true)").arg(kyx::db::QuoteIdent(where)),
                      {row.front()});
        } catch (const std::exception& e) {
            outcome.Problems << QStringLiteral("%1: %2").arg(row.front(), QString::fromUtf8(e.what()));
        }
    }
}
} // namespace

TPgVerifyOutcome VerifyPgSchemas(TPgLink& link, const QStringList& schemas)
{
    TPgVerifyOutcome outcome;
    // Its functions are called by the schema it was installed in: the connection's search path need not hold it.
    const QString where = link.Scalar(QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON "
                                                     "n.oid = e.extnamespace WHERE e.extname = 'amcheck'"));
    if (where.isNull()) {
        outcome.Note = QStringLiteral("The server cannot check the tables: the extension amcheck is not installed "
                                      "in this database (CREATE EXTENSION amcheck, as its owner).");
        return outcome;
    }
    outcome.Checked = true;
    const QString list = QStringLiteral("{%1}").arg(schemas.join(QLatin1Char(',')));
    VerifyPgHeaps(link, where, list, outcome);
    VerifyPgIndexes(link, where, list, outcome);
    return outcome;
}

qint64 RebuildPgTable(TPgLink& link, const QString& schema, const QString& table)
{
    const QString name = kyx::db::QuoteIdent(schema) + QLatin1Char('.') + kyx::db::QuoteIdent(table);
    link.Exec(QStringLiteral("BEGIN"));
    try {
        link.Exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(name));
        link.Exec(QStringLiteral("CREATE TEMP TABLE kyx_rebuild ON COMMIT DROP AS SELECT * FROM %1").arg(name));
        const qint64 before = link.Scalar(QStringLiteral("SELECT count(*) FROM kyx_rebuild")).toLongLong();
        // TRUNCATE gives the table new files for its rows and indexes; the rows then come back from the copy.
        link.Exec(QStringLiteral("TRUNCATE %1").arg(name));
        link.Exec(QStringLiteral("INSERT INTO %1 OVERRIDING SYSTEM VALUE SELECT * FROM kyx_rebuild").arg(name));
        const qint64 after = link.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(name)).toLongLong();
        if (after != before)
            Fail(QStringLiteral("The rebuild of %1 kept %2 of %3 rows and was undone.").arg(name).arg(after).arg(before));
        link.Exec(QStringLiteral("COMMIT"));
        return after;
    } catch (...) {
        try {
            link.Exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}
