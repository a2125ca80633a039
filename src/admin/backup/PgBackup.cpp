#include "admin/backup/PgBackup.h"

#include "Lib/encryption/CDVKeyFile.h"
#include "admin/backup/ZipMembers.h"
#include "platform/db/SqlTranslator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

using kyx::admin::AddZipBuffer;
using kyx::admin::AddZipFile;
using kyx::admin::ExtractZipMember;
using kyx::admin::Fail;
using kyx::admin::IsZipLink;
using kyx::admin::ReadZipMember;
using kyx::admin::TZipArchive;
using kyx::admin::TZipPacking;
using kyx::admin::TZipRead;

namespace
{
QTemporaryDir workDir(const QString& folder, const QString& pattern)
{
    return QTemporaryDir((folder.isEmpty() ? QDir::tempPath() : folder) + QLatin1Char('/') + pattern);
}

// Fails with the member's name when it could not be read whole and sound.
void checkRead(TZipRead read, const QString& name)
{
    if (read == TZipRead::Unopened)
        Fail(QStringLiteral("The archive cannot be read at %1.").arg(name));
    if (read == TZipRead::Damaged)
        Fail(QStringLiteral("The archive is damaged at %1.").arg(name));
}

// Reads a whole member; libzip checks its CRC on the last read and fails it on a mismatch.
QByteArray readMember(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const QString& name)
{
    QByteArray bytes;
    checkRead(ReadZipMember(archive, index, size, bytes), name);
    return bytes;
}

struct ProvenArchive {
    TBackupManifest manifest;
};

// Proves the archive and extracts its dump to dumpFile.
ProvenArchive proveArchive(const QString& zipName, const TBackupScope& scope, const QString& dumpFile)
{
    const QString companyRel = RelativeCompanyFolder(scope);
    TZipArchive zip;
    int error = 0;
    zip.archive = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip.archive)
        Fail(QStringLiteral("%1 is not a readable backup archive.").arg(zipName));
    ProvenArchive proven;
    bool haveManifest = false;
    bool haveDump = false;
    QStringList present;
    const zip_int64_t count = zip_get_num_entries(zip.archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip.archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE))
            Fail(QStringLiteral("The archive is damaged."));
        const QString name = QString::fromUtf8(stat.name);
        if (!IsAllowedMemberName(name, companyRel) || IsZipLink(zip.archive, zip_uint64_t(i)))
            Fail(QStringLiteral("The archive holds a member outside the data folders: %1").arg(name));
        if (name == kBackupManifestName) {
            if (stat.size > (1u << 20) ||
                !TBackupManifest::FromText(readMember(zip.archive, zip_uint64_t(i), stat.size, name), proven.manifest))
                Fail(QStringLiteral("The archive is not a backup of this program."));
            haveManifest = true;
            continue;
        }
        if (name == kPgDumpMember) {
            // A dump may be large: it goes to the file in pieces, with the same check of its size and CRC.
            checkRead(ExtractZipMember(zip.archive, zip_uint64_t(i), stat.size, dumpFile), name);
            haveDump = true;
        } else {
            readMember(zip.archive, zip_uint64_t(i), stat.size, name); // proves its CRC
        }
        if (name != kFieldKeyFileName)
            present << name;
    }
    if (!haveManifest)
        Fail(QStringLiteral("The archive is not a backup of this program."));
    if (proven.manifest.CompanyId != scope.CompanyId || proven.manifest.CompanyFolder != companyRel)
        Fail(QStringLiteral("The archive holds company %1, not the current company.").arg(proven.manifest.CompanyId));
    QStringList listed = proven.manifest.Members;
    present.sort();
    listed.sort();
    if (present != listed)
        Fail(QStringLiteral("The archive's members do not match its manifest: it is incomplete or altered."));
    if (!haveDump)
        Fail(QStringLiteral("The archive holds no copy of the server's tables: it is a backup of the embedded files."));
    return proven;
}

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
} // namespace

QStringList PgBackupSchemas(int companyId)
{
    return {QStringLiteral("data"), QStringLiteral("company_%1").arg(companyId)};
}

void WritePgBackupArchive(const TPgServer& server, const TBackupScope& scope, const QString& zipName,
                          const TPgBackupOptions& options)
{
    const QFileInfo target(zipName);
    if (!QDir().mkpath(target.absolutePath()))
        Fail(QStringLiteral("Unable to create directory %1").arg(target.absolutePath()));
    QTemporaryDir work = workDir(options.WorkFolder, QStringLiteral("kyx-pgbackup-XXXXXX"));
    if (!work.isValid())
        Fail(QStringLiteral("Cannot make a work folder for the backup."));
    const QString dump = work.filePath(QStringLiteral("Server.pgdump"));
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file"), dump,
                     QStringLiteral("--dbname"), server.ToolConninfo()};
    for (const QString& schema : PgBackupSchemas(scope.CompanyId))
        args << QStringLiteral("--schema") << schema;
    const TPgToolRun run = RunPgTool(server, QStringLiteral("pg_dump"), args);
    if (!run.Ok)
        Fail(QStringLiteral("The server's tables could not be backed up: %1").arg(run.Errors));

    TBackupManifest manifest;
    manifest.Program = kBackupProgram;
    manifest.Format = kBackupFormat;
    manifest.Created = QDateTime::currentDateTime();
    manifest.CompanyId = scope.CompanyId;
    manifest.CompanyFolder = RelativeCompanyFolder(scope);
    const QString part = target.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(part);
    TZipArchive zip;
    int error = 0;
    zip.archive = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip.archive)
        Fail(QStringLiteral("Cannot create %1").arg(part));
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
    if (zip_close(zip.archive) != 0) {
        const QString why = zip.Error();
        QFile::remove(part);
        Fail(QStringLiteral("Cannot write %1: %2").arg(zipName, why));
    }
    zip.archive = nullptr;
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(part);
        Fail(QStringLiteral("Cannot put the archive in place as %1").arg(zipName));
    }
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

TBackupManifest RestorePgBackupArchive(const TPgServer& server, const TBackupScope& scope, const QString& zipName,
                                       const TPgRestoreOptions& options)
{
    QTemporaryDir work = workDir(options.WorkFolder, QStringLiteral("kyx-pgrestore-XXXXXX"));
    if (!work.isValid())
        Fail(QStringLiteral("Cannot make a work folder for the restore."));
    const QString dump = work.filePath(QStringLiteral("Server.pgdump"));
    const ProvenArchive proven = proveArchive(zipName, scope, dump);
    const TPgToolRun listing = RunPgTool(server, QStringLiteral("pg_restore"), {QStringLiteral("--list"), dump});
    if (!listing.Ok)
        Fail(QStringLiteral("The archive's copy of the server's tables is damaged: %1").arg(listing.Errors));
    const QStringList schemas = listedSchemas(listing.Output);
    const QStringList companySchemas = PgBackupSchemas(scope.CompanyId);
    const QSet<QString> allowed(companySchemas.cbegin(), companySchemas.cend());
    if (schemas.isEmpty())
        Fail(QStringLiteral("The archive's copy of the server's tables holds no schema of this company."));
    for (const QString& schema : schemas) {
        if (!allowed.contains(schema))
            Fail(QStringLiteral("The archive's copy of the server's tables holds the schema %1, which is not this "
                                "company's: the archive cannot be restored.")
                     .arg(schema));
    }
    // The dump as SQL (pg_restore alone, no server yet), preceded by the drop of the schemas it makes again.
    const QString script = work.filePath(QStringLiteral("restore.sql"));
    const TPgToolRun asSql = RunPgTool(server, QStringLiteral("pg_restore"), {QStringLiteral("--file"), script, dump});
    if (!asSql.Ok)
        Fail(QStringLiteral("The archive's copy of the server's tables is damaged: %1").arg(asSql.Errors));
    const QString drops = work.filePath(QStringLiteral("drop.sql"));
    {
        QFile out(drops);
        // A workstation in the middle of its own work holds its tables: the restore waits a bounded time for
        // them, then gives up with nothing changed, instead of hanging.
        QByteArray sql = QStringLiteral("SET LOCAL lock_timeout = %1;\n").arg(std::max(1, options.LockWaitMs)).toUtf8();
        // The name searches' trigram indexes need the server's pg_trgm, which a database that never had a
        // workstation's tables (a new server, a copy) lacks: it comes first, inside the same transaction.
        if (scriptUsesTrigrams(script))
            sql += "CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public;\n";
        // In the order of the company's schemas, whatever the dump's order.
        for (const QString& schema : companySchemas)
            if (schemas.contains(schema))
                sql += QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;\n").arg(kyx::db::QuoteIdent(schema)).toUtf8();
        if (!out.open(QIODevice::WriteOnly) || out.write(sql) != sql.size())
            Fail(QStringLiteral("Cannot write %1").arg(drops));
    }
    // One transaction for the drops and the whole dump: psql stops at the first error and the server rolls
    // everything back, as it does when the connection is lost part-way.
    const TPgToolRun applied =
        RunPgTool(server, QStringLiteral("psql"),
                  {QStringLiteral("--no-psqlrc"), QStringLiteral("--no-password"), QStringLiteral("--quiet"),
                   QStringLiteral("--single-transaction"), QStringLiteral("--set"), QStringLiteral("ON_ERROR_STOP=1"),
                   QStringLiteral("--dbname"), server.ToolConninfo(), QStringLiteral("--file"), drops,
                   QStringLiteral("--file"), script},
                  3600 * 1000, options.Applying);
    if (!applied.Ok)
        Fail(QStringLiteral("The restore did not finish and nothing was changed: %1").arg(applied.Errors));
    return proven.manifest;
}

TPgVerifyOutcome VerifyPgSchemas(TPgLink& link, const QStringList& schemas)
{
    TPgVerifyOutcome outcome;
    if (link.Scalar(QStringLiteral("SELECT extversion FROM pg_extension WHERE extname = 'amcheck'")).isNull()) {
        outcome.Note = QStringLiteral("The server cannot check the tables: the extension amcheck is not installed "
                                      "in this database (CREATE EXTENSION amcheck, as its owner).");
        return outcome;
    }
    outcome.Checked = true;
    const QString list = QStringLiteral("{%1}").arg(schemas.join(QLatin1Char(',')));
    const auto tables = link.Exec(QStringLiteral("SELECT c.oid::regclass::text FROM pg_class c JOIN pg_namespace n "
                                                 "ON n.oid = c.relnamespace WHERE c.relkind = 'r' AND "
                                                 "n.nspname = ANY($1::text[]) ORDER BY 1"),
                                  {list});
    for (const QStringList& row : tables) {
        try {
            const QString damaged = link.Scalar(
                QStringLiteral("SELECT string_agg(msg, '; ') FROM verify_heapam($1::regclass)"), {row.front()});
            if (!damaged.isNull())
                outcome.Problems << QStringLiteral("%1: %2").arg(row.front(), damaged);
        } catch (const std::exception& e) {
            outcome.Problems << QStringLiteral("%1: %2").arg(row.front(), QString::fromUtf8(e.what()));
        }
    }
    const auto indexes = link.Exec(QStringLiteral("SELECT c.oid::regclass::text FROM pg_class c JOIN pg_namespace n "
                                                  "ON n.oid = c.relnamespace JOIN pg_am a ON a.oid = c.relam WHERE "
                                                  "c.relkind = 'i' AND a.amname = 'btree' AND "
                                                  "n.nspname = ANY($1::text[]) ORDER BY 1"),
                                   {list});
    for (const QStringList& row : indexes) {
        try {
            link.Exec(QStringLiteral("SELECT bt_index_check($1::regclass, true)"), {row.front()});
        } catch (const std::exception& e) {
            outcome.Problems << QStringLiteral("%1: %2").arg(row.front(), QString::fromUtf8(e.what()));
        }
    }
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
