#include "admin/backup/BackupArchive.h"

#include "Lib/encryption/CDVKeyFile.h"
#include "admin/backup/SqliteFiles.h"
#include "admin/backup/ZipMembers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>
#include <cstdio>

// The zip pieces every archive writer uses (ZipMembers.h).
using namespace kyx::admin;

namespace
{
QString partName(const QString& zipName)
{
    return zipName + QStringLiteral(".part");
}
} // namespace

QByteArray TBackupManifest::ToText() const
{
    QByteArray text;
    auto line = [&text](const char* key, const QString& value) { text += key + ('=' + value.toUtf8()) + '\n'; };
    line("Program", Program);
    line("Format", QString::number(Format));
    line("Created", Created.toString(Qt::ISODate));
    line("CompanyId", QString::number(CompanyId));
    line("CompanyFolder", CompanyFolder);
    line("FieldKeySha256", FieldKeySha256);
    for (const QString& member : Members)
        line("Member", member);
    return text;
}

bool TBackupManifest::FromText(const QByteArray& text, TBackupManifest& manifest)
{
    manifest = {};
    for (const QByteArray& raw : text.split('\n')) {
        if (raw.isEmpty())
            continue;
        const qsizetype eq = raw.indexOf('=');
        if (eq <= 0)
            return false;
        const QByteArray key = raw.left(eq);
        const QString value = QString::fromUtf8(raw.mid(eq + 1));
        if (key == "Program")
            manifest.Program = value;
        else if (key == "Format")
            manifest.Format = value.toInt();
        else if (key == "Created")
            manifest.Created = QDateTime::fromString(value, Qt::ISODate);
        else if (key == "CompanyId")
            manifest.CompanyId = value.toInt();
        else if (key == "CompanyFolder")
            manifest.CompanyFolder = value;
        else if (key == "FieldKeySha256")
            manifest.FieldKeySha256 = value;
        else if (key == "Member")
            manifest.Members << value;
    }
    return manifest.Program == kBackupProgram && manifest.Format == kBackupFormat && manifest.CompanyId > 0 &&
           !manifest.CompanyFolder.isEmpty();
}

QString FieldKeyFingerprint(const QString& keyFile)
{
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

namespace
{
// Adds every member to the archive and names it in the manifest. Each database goes in as a snapshot SQLite
// makes under the database's shared lock. The locks are held until every snapshot is made, so the databases are
// archived as one state of them all; they are let go before the compression, so other workstations wait only
// for the copies.
void addMembers(TZipArchive& zip, const QList<TBackupMember>& members, const TBackupWorkFolder& work,
                const TBackupOptions& options, TBackupManifest& manifest)
{
    std::vector<std::unique_ptr<TSharedFileLock>> locks;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const TBackupMember& member = members[i];
        if (options.Member)
            options.Member(member.Name, int(i + 1), int(members.size()));
        QString source = member.FilePath;
        if (member.IsDatabase) {
            locks.push_back(std::make_unique<TSharedFileLock>());
            locks.back()->Acquire(member.FilePath, options.BusyMs);
            source = work.filePath(QStringLiteral("%1.sqlite").arg(i));
            locks.back()->CopyTo(source);
        }
        if (member.Name == kFieldKeyFileName)
            manifest.FieldKeySha256 = FieldKeyFingerprint(member.FilePath);
        else
            manifest.Members << member.Name;
        // Stamped with the time the live file was last changed (a snapshot is younger). Databases are large and
        // compress well even at the fastest level.
        AddZipFile(zip, member.Name, source,
                   {member.IsDatabase ? TZipPacking::DeflateFast : TZipPacking::Deflate,
                    QFileInfo(member.FilePath).lastModified()});
    }
}

// Writes the archive out. libzip compresses while it closes the archive: that is where the share written moves.
void closeArchive(TZipArchive& zip, const QString& part, const QString& zipName,
                  const std::function<void(double)>& written)
{
    if (written)
        zip_register_progress_callback_with_state(
            zip.archive, 0.01,
            [](zip_t*, double share, void* state) { (*static_cast<const std::function<void(double)>*>(state))(share); },
            nullptr, const_cast<std::function<void(double)>*>(&written));
    if (zip_close(zip.archive) != 0) {
        const QString why = zip.Error();
        QFile::remove(part);
        Fail(QStringLiteral("Cannot write %1: %2").arg(zipName, why));
    }
    zip.archive = nullptr;
}

// Puts the finished archive in place under its name. It carries the field key: like the key file itself it is
// for its owner and the clerks' group only.
void placeArchive(const QString& part, const QFileInfo& target, const QString& zipName)
{
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(part);
        Fail(QStringLiteral("Cannot put the archive in place as %1").arg(zipName));
    }
}
} // namespace

TBackupManifest NewBackupManifest(const TBackupScope& scope)
{
    TBackupManifest manifest;
    manifest.Program = kBackupProgram;
    manifest.Format = kBackupFormat;
    manifest.Created = QDateTime::currentDateTime();
    manifest.CompanyId = scope.CompanyId;
    manifest.CompanyFolder = RelativeCompanyFolder(scope);
    return manifest;
}

void WriteArchiveInPlace(const QString& zipName, const TBackupWorkFolder& work,
                         const std::function<void(TZipArchive&)>& fill, const std::function<void(double)>& written)
{
    const QFileInfo target(zipName);
    if (!QDir().mkpath(target.absolutePath()))
        Fail(QStringLiteral("Unable to create directory %1").arg(target.absolutePath()));
    const QString part = partName(target.absoluteFilePath());
    // Noted before anything is written beside the target: a killed backup's leftovers go with its work folder.
    if (!work.NoteTemporaryArchive(part))
        Fail(QStringLiteral("Cannot write in the work folder %1").arg(work.path()));
    QFile::remove(part);
    TZipArchive zip;
    int error = 0;
    zip.archive = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip.archive)
        Fail(QStringLiteral("Cannot create %1").arg(part));
    fill(zip);
    closeArchive(zip, part, zipName, written);
    placeArchive(part, target, zipName);
}

void WriteBackupArchive(const TBackupScope& scope, const QString& zipName, const TBackupOptions& options)
{
    const QList<TBackupMember> members = CollectBackupMembers(scope);

    TBackupManifest manifest = NewBackupManifest(scope);

    // The snapshots live in a private folder that goes with this function, however it ends; the archive's
    // sources read them while it is closed, so the folder outlives the archive writer.
    const TBackupWorkFolder work(options.WorkFolder, kBackupWork);
    if (!work.isValid())
        Fail(QStringLiteral("Cannot make a work folder in %1")
                 .arg(options.WorkFolder.isEmpty() ? QDir::tempPath() : options.WorkFolder));
    WriteArchiveInPlace(zipName, work, [&](TZipArchive& zip) {
        addMembers(zip, members, work, options, manifest);
        AddZipBuffer(zip, kBackupManifestName, manifest.ToText());
    }, options.Written);
    if (options.Compressed) {
        for (const TBackupMember& member : members)
            options.Compressed(member.Name);
    }
}
