#include "admin/backup/RestoreArchive.h"

#include "Lib/encryption/CDVKeyFile.h"
#include "admin/backup/RestoreCarryOver.h"
#include "admin/backup/SqliteFiles.h"
#include "admin/backup/ZipMembers.h"
#include "platform/db/Session.h"
#include "platform/text/CaseInsensitivePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

using kyx::admin::ExtractZipMember;
using kyx::admin::Fail;
using kyx::admin::IsZipLink;
using kyx::admin::ReadZipMember;
using kyx::admin::TZipArchive;
using kyx::admin::TZipRead;

namespace
{
struct Entry {
    zip_uint64_t index = 0;
    QString name;
    zip_uint64_t size = 0;
};

QByteArray readEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size)
{
    QByteArray bytes;
    const TZipRead read = ReadZipMember(archive, index, size, bytes);
    if (read == TZipRead::Unopened)
        Fail(QStringLiteral("The archive cannot be read: %1").arg(QString::fromUtf8(zip_strerror(archive))));
    if (read == TZipRead::Damaged)
        Fail(QStringLiteral("The archive is damaged."));
    return bytes;
}

// Copies one member to a file, checking its CRC.
void extractEntry(zip_t* archive, const Entry& entry, const QString& target)
{
    const TZipRead read = ExtractZipMember(archive, entry.index, entry.size, target);
    if (read == TZipRead::Unopened)
        Fail(QStringLiteral("The archive cannot be read: %1").arg(entry.name));
    if (read == TZipRead::Damaged)
        Fail(QStringLiteral("The archive is damaged at %1.").arg(entry.name));
    if (read == TZipRead::Oversized)
        Fail(QStringLiteral("The archive is damaged at %1: it holds more than the %2 bytes its headers declare, so its "
                            "extraction was stopped.")
                 .arg(entry.name)
                 .arg(entry.size));
}

bool moveFileRestoreArchive(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

const QString kPendingSwap = QStringLiteral("RESTORE/swap.pending");

// The note of a swap in progress: the replaced-files folder, then one member name per line. A program killed
// part-way leaves it behind, and the next start puts the replaced files back.
void writePendingSwap(const QString& root, const QString& replacedFolder, const QStringList& names)
{
    QDir().mkpath(root + QStringLiteral("/RESTORE"));
    QSaveFile note(root + QLatin1Char('/') + kPendingSwap);
    if (!note.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Cannot write %1").arg(note.fileName()));
    note.write((QStringList{replacedFolder} + names).join(QLatin1Char('\n')).toUtf8());
    if (!note.commit())
        Fail(QStringLiteral("Cannot write %1").arg(note.fileName()));
}

struct Proven {
    TBackupManifest manifest;
    QList<Entry> entries; // every member but the manifest
    zip_uint64_t bytes = 0;
};

Proven prove(zip_t* archive, const TBackupScope& scope)
{
    const QString companyRel = RelativeCompanyFolder(scope);
    Proven proven;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    bool haveManifest = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE))
            Fail(QStringLiteral("The archive is damaged."));
        Entry entry{static_cast<zip_uint64_t>(i), QString::fromUtf8(stat.name), stat.size};
        if (!IsAllowedMemberName(entry.name, companyRel) || IsZipLink(archive, entry.index))
            Fail(QStringLiteral("The archive holds a member outside the data folders: %1").arg(entry.name));
        if (entry.name == kBackupManifestName) {
            if (stat.size > (1u << 20) || !TBackupManifest::FromText(readEntry(archive, entry.index, stat.size),
                                                                     proven.manifest))
                Fail(QStringLiteral("The archive is not a backup of this program."));
            haveManifest = true;
            continue;
        }
        proven.bytes += stat.size;
        proven.entries << entry;
    }
    if (!haveManifest)
        Fail(QStringLiteral("The archive is not a backup of this program."));
    if (proven.manifest.CompanyId != scope.CompanyId || proven.manifest.CompanyFolder != companyRel)
        Fail(QStringLiteral("The archive holds company %1, not the current company.").arg(proven.manifest.CompanyId));
    QStringList present;
    for (const Entry& entry : std::as_const(proven.entries)) {
        if (entry.name != kFieldKeyFileName)
            present << entry.name;
    }
    present.sort();
    QStringList listed = proven.manifest.Members;
    listed.sort();
    if (present != listed)
        Fail(QStringLiteral("The archive's members do not match its manifest: it is incomplete or altered."));
    return proven;
}

// A member that is a database by its name, by its own first bytes or by the live file it replaces must be a
// sound database: anything else under that name would leave the program without its tables.
void proveDatabase(const QString& name, const QString& staged)
{
    if (!IsSqliteFile(staged))
        Fail(QStringLiteral("The archive's copy of %1 is not a database: the archive cannot be restored.").arg(name));
    const QString problem = IntegrityProblem(staged);
    if (!problem.isEmpty())
        Fail(QStringLiteral("The archive's copy of %1 is damaged: %2").arg(name, problem));
}

// The live files that were moved aside, for undoing a swap that failed part-way.
struct Swap {
    QList<QPair<QString, QString>> moved; // (from, to) in order
    void undo()
    {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            moveFileRestoreArchive(it->second, it->first);
        moved.clear();
    }
    bool move(const QString& from, const QString& to)
    {
        if (!moveFileRestoreArchive(from, to))
            return false;
        moved << qMakePair(from, to);
        return true;
    }
};
} // namespace

namespace
{
// One restore at a time over a shared data root: its lock file is held for the whole restore. A lock left by a
// program that died on this machine is taken over; one left by another workstation stays (it never goes stale by
// age, since a restore may take long) and is reported.
std::unique_ptr<QLockFile> restoreLock(const QString& root, int waitMs)
{
    QDir().mkpath(root + QStringLiteral("/RESTORE"));
    auto lock = std::make_unique<QLockFile>(root + QStringLiteral("/RESTORE/restore.lck"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(waitMs))
        return nullptr;
    return lock;
}

QFileInfoList stagingFolders(const QString& root)
{
    return kyx::entriesStartingWith(root, QLatin1String(".restore-"), QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
}

// Whether a restore left anything behind: its note of a swap under way, or a staging folder.
bool restoreLeftSomething(const QString& root)
{
    return QFileInfo::exists(root + QLatin1Char('/') + kPendingSwap) || !stagingFolders(root).isEmpty();
}

int undoInterruptedSwap(const QString& root)
{
    // Staging folders of restores that never reached their swap hold nothing live.
    const QFileInfoList staging = stagingFolders(root);
    for (const QFileInfo& folder : staging)
        QDir(folder.absoluteFilePath()).removeRecursively();
    QFile note(root + QLatin1Char('/') + kPendingSwap);
    if (!note.open(QIODevice::ReadOnly))
        return 0;
    const QStringList lines = QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    note.close();
    int restored = 0;
    if (lines.size() > 1 && lines.first().startsWith(root + QLatin1Char('/'))) {
        const QString replaced = lines.first();
        for (const QString& name : lines.mid(1)) {
            if (name.contains(QStringLiteral("..")) || name.startsWith(QLatin1Char('/')))
                continue;
            for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
                const QString kept = replaced + QLatin1Char('/') + name + suffix;
                const QString live = root + QLatin1Char('/') + name + suffix;
                if (!QFileInfo::exists(kept))
                    continue;
                QFile::remove(live);
                restored += moveFileRestoreArchive(kept, live) ? 1 : 0;
            }
        }
    }
    QFile::remove(note.fileName());
    return restored;
}
} // namespace

int FinishInterruptedRestore(const QString& dataRoot)
{
    const QString root = QDir(dataRoot).absolutePath();
    // Nearly every start finds nothing to undo, and taking the lock writes a file and waits for the disk: it is
    // taken only when a restore left something behind.
    if (!restoreLeftSomething(root))
        return 0;
    // A restore that another workstation is running right now is not interrupted: leave it alone.
    const std::unique_ptr<QLockFile> lock = restoreLock(root, 0);
    return lock ? undoInterruptedSwap(root) : 0;
}

namespace
{
// Unpacks one member into the staging folder and proves it; false when it does not go into the data folders.
bool stageMember(zip_t* archive, const Entry& entry, const QString& root, const QString& staged,
                 const TRestoreOptions& options)
{
    if (entry.name == kPgDumpMember) {
        if (!options.ServerTables)
            Fail(QStringLiteral("The archive is a backup of the database server's tables; this workstation keeps "
                                "its tables in its own files: it cannot be restored here."));
        extractEntry(archive, entry, staged);
        options.ServerTables->Prove(staged);
        return false; // it goes to the server, never into the data folders
    }
    extractEntry(archive, entry, staged);
    if (entry.name == kFieldKeyFileName)
        QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    if (IsDatabaseMember(entry.name) || IsSqliteFile(staged) || IsSqliteFile(root + QLatin1Char('/') + entry.name)) {
        if (options.ServerTables)
            Fail(QStringLiteral("The archive holds the embedded database %1; this workstation keeps its tables on "
                                "the database server: it cannot be restored here.")
                     .arg(entry.name));
        proveDatabase(entry.name, staged);
    }
    return true;
}

// Unpacks and proves every member; returns the names that go into the data folders. The installation's own
// field key (liveKeyPrint not empty) stays and is not unpacked.
QStringList stageMembers(zip_t* archive, const Proven& proven, const QString& root, const QString& liveKeyPrint,
                         const QTemporaryDir& staging, const TRestoreOptions& options)
{
    QStringList toPlace;
    int taken = 0;
    bool haveServerTables = false;
    for (const Entry& entry : proven.entries) {
        if (options.Member)
            options.Member(entry.name, ++taken, int(proven.entries.size()));
        if (entry.name == kFieldKeyFileName && !liveKeyPrint.isEmpty())
            continue; // the installation's key stays
        if (stageMember(archive, entry, root, staging.filePath(entry.name), options))
            toPlace << entry.name;
        else
            haveServerTables = true;
    }
    if (options.ServerTables && !haveServerTables)
        Fail(QStringLiteral("The archive holds no copy of the server's tables: it is a backup of the embedded files."));
    return toPlace;
}

// The exclusive locks of the live databases, by member name.
using LiveLocks = std::map<QString, std::unique_ptr<TExclusiveFileLock>>;

// Holds every live database that will be replaced, so that no workstation is writing while it is swapped. A live
// file that is not a readable database where the archive brings one is damaged: it is replaced unheld (no
// workstation can work on it) and named in damaged.
LiveLocks lockLiveDatabases(const QString& root, const QStringList& toPlace, const QTemporaryDir& staging, int waitMs,
                            QStringList& damaged)
{
    LiveLocks locks;
    for (const QString& name : toPlace) {
        const QString live = root + QLatin1Char('/') + name;
        if (!IsSqliteFile(live)) {
            if (QFileInfo(live).isFile() && IsSqliteFile(staging.filePath(name)))
                damaged << name;
            continue;
        }
        auto lock = std::make_unique<TExclusiveFileLock>();
        QString why;
        if (!lock->Acquire(live, waitMs, why)) {
            if (lock->Damaged()) {
                damaged << name;
                continue;
            }
            Fail(QStringLiteral("The data cannot be restored now: %1").arg(why));
        }
        locks[name] = std::move(lock);
    }
    return locks;
}

// Keeps in the staged databases what the live ones (held by the locks, so that nothing moves meanwhile) hold of
// the host's and the dealer system's: the recorded lines. What a damaged live database held is lost, and said so
// in outcome.
QStringList carryOverIntoStaged(const QStringList& toPlace, const LiveLocks& locks, const QTemporaryDir& staging,
                                const QString& companyRel, const QStringList& damaged, TRestoreOutcome& outcome)
{
    const auto member = [&](const QString& name) -> std::pair<sqlite3*, QString> {
        const auto lock = locks.find(name);
        if (!toPlace.contains(name) || lock == locks.end())
            return {nullptr, QString()};
        return {lock->second->Handle(), staging.filePath(name)};
    };
    const QString dataName = QStringLiteral("DATA/") + kyx::db::Session::DatabaseFileName;
    const QString companyName = companyRel + QLatin1Char('/') + kyx::db::Session::DatabaseFileName;
    const auto [liveData, stagedData] = member(dataName);
    const auto [liveCompany, stagedCompany] = member(companyName);
    const TCarryOver carried = CarryOverIntoStaged(liveData, stagedData, liveCompany, stagedCompany);
    outcome.CountersUnread = carried.DataUnread || damaged.contains(dataName);
    outcome.PostingsUnread = carried.CompanyUnread || damaged.contains(companyName);
    if (outcome.CountersUnread)
        outcome.Unread << dataName;
    if (outcome.PostingsUnread)
        outcome.Unread << companyName;
    return carried.Lines;
}

// Moves the live files (and their journals) into replacedFolder and the staged ones into their place, then
// hands the server its tables; on any failure every move is undone. The pending-swap note covers a program
// killed part-way.
// The archive's members must fit on the data root's disk, with room to spare.
void requireFreeSpace(const QString& root, const Proven& proven, const QString& zipName, const TRestoreOptions& options)
{
    const qint64 free = options.FreeSpace ? options.FreeSpace(root) : QStorageInfo(root).bytesAvailable();
    if (free >= 0 && static_cast<quint64>(free) < proven.bytes + (16u << 20))
        Fail(QStringLiteral("There is not enough free disk space to restore %1.").arg(zipName));
}

QStringList swapIntoPlace(const QString& root, const QString& replacedFolder, const QStringList& toPlace,
                          const QTemporaryDir& staging, const TRestoreOptions& options)
{
    QStringList carried;
    writePendingSwap(root, replacedFolder, toPlace);
    Swap swap;
    try {
        for (const QString& name : toPlace) {
            const QString live = root + QLatin1Char('/') + name;
            const QString kept = replacedFolder + QLatin1Char('/') + name;
            for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
                if (QFileInfo::exists(live + suffix) && !swap.move(live + suffix, kept + suffix))
                    Fail(QStringLiteral("Cannot move %1 aside.").arg(live + suffix));
            }
            if (!swap.move(staging.filePath(name), live))
                Fail(QStringLiteral("Cannot put %1 in place.").arg(name));
            if (options.SwapHook)
                options.SwapHook(name);
        }
        // The server's transaction comes last: when it fails, the files placed above go back with it.
        if (options.ServerTables)
            carried = options.ServerTables->Apply();
    } catch (...) {
        swap.undo();
        QFile::remove(root + QLatin1Char('/') + kPendingSwap);
        throw;
    }
    QFile::remove(root + QLatin1Char('/') + kPendingSwap);
    return carried;
}
} // namespace

TRestoreOutcome RestoreBackupArchive(const TBackupScope& scope, const QString& zipName, const TRestoreOptions& options)
{
    const QString root = QDir(scope.DataRoot).absolutePath();
    const std::unique_ptr<QLockFile> lock = restoreLock(root, options.LockWaitMs);
    if (!lock)
        Fail(QStringLiteral("Another restore of this data is running (or was cut off on another workstation: "
                            "remove %1 once it is certain that none runs).")
                 .arg(root + QStringLiteral("/RESTORE/restore.lck")));
    undoInterruptedSwap(root);
    TZipArchive zip;
    int error = 0;
    zip.archive = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip.archive)
        Fail(QStringLiteral("%1 is not a readable backup archive.").arg(zipName));
    TRestoreOutcome outcome;
    const Proven proven = prove(zip.archive, scope);
    outcome.Manifest = proven.manifest;

    requireFreeSpace(root, proven, zipName, options);
    QTemporaryDir staging(root + QStringLiteral("/.restore-XXXXXX"));
    if (!staging.isValid())
        Fail(QStringLiteral("Cannot make a work folder in %1").arg(root));
    const QString liveKeyPrint = FieldKeyFingerprint(root + QLatin1Char('/') + kFieldKeyFileName);
    outcome.OtherFieldKey = !liveKeyPrint.isEmpty() && liveKeyPrint != proven.manifest.FieldKeySha256;
    const QStringList toPlace = stageMembers(zip.archive, proven, root, liveKeyPrint, staging, options);
    QStringList damaged;
    LiveLocks locks = lockLiveDatabases(root, toPlace, staging, options.LockWaitMs, damaged);
    QStringList carried = carryOverIntoStaged(toPlace, locks, staging, RelativeCompanyFolder(scope), damaged, outcome);

    outcome.ReplacedFolder = root + QStringLiteral("/RESTORE/Replaced ") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    carried << swapIntoPlace(root, outcome.ReplacedFolder, toPlace, staging, options);
    locks.clear();
    outcome.CarriedOver = DescribeCarriedOver(carried);
    if (options.Restored) {
        for (const QString& name : toPlace)
            options.Restored(name);
    }
    return outcome;
}
