#pragma once
// Writing a backup archive (zip, through libzip).
//
// Every database is archived as one committed state: SQLite copies it into a private work folder while a shared
// lock keeps every writer from committing (see TSharedFileLock), and that copy is compressed, never the live
// file. A writer's open transaction stays out of the archive, and writers wait only while the copies are made.
// The archive is written under a temporary name beside its final one and renamed over it only when it is
// complete, so a failure part-way (a full disk, a killed program) leaves the previous archive as it was; the
// snapshots' work folder notes that name, so that the next start or backup clears what a killed one left.
#include "admin/backup/BackupMembers.h"
#include "admin/backup/BackupWorkFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

struct TBackupManifest {
    QString Program;
    int Format = 0;
    QDateTime Created;
    int CompanyId = 0;
    QString CompanyFolder;  // relative to the data root
    QString FieldKeySha256; // hex fingerprint of the field key (empty: none in the archive)
    QStringList Members;    // every other member of the archive

    QByteArray ToText() const;
    // False when the text is no manifest of a format this program reads.
    static bool FromText(const QByteArray& text, TBackupManifest& manifest);
};

inline const QString kBackupProgram = QStringLiteral("XOQKYX");
constexpr int kBackupFormat = 1;

// The manifest a new archive of the scope starts with, stamped now: this program and its format, the company and
// its folder (the members and the key's fingerprint follow as they are written).
TBackupManifest NewBackupManifest(const TBackupScope& scope);

// SHA-256 of the field key file, hex; empty when there is no readable key file.
QString FieldKeyFingerprint(const QString& keyFile);

struct TBackupOptions {
    int BusyMs = 5000;                                    // bounded wait for another workstation's write
    // where the database snapshots are made for the archive, in a work folder of its own (BackupWorkFolder.h;
    // empty: the system's temp folder)
    QString WorkFolder;
    std::function<void(const QString& member)> Compressed; // called for each member written
    // Progress: each member as it is taken in hand (1-based index of count), then the share of the archive
    // written (0 to 1) while it is compressed.
    std::function<void(const QString& member, int index, int count)> Member;
    std::function<void(double written)> Written;
};

// Writes the archive of the scope to zipName. Throws std::runtime_error with a message for the clerk; the file
// zipName is then unchanged.
void WriteBackupArchive(const TBackupScope& scope, const QString& zipName, const TBackupOptions& options = {});

namespace kyx::admin
{
struct TZipArchive;
}

// Writes an archive to zipName: fill adds its members to an archive opened under a temporary name beside
// zipName (noted in the work folder, so that a killed backup's is cleared with it), which is renamed over zipName
// only once complete; written follows the share compressed. Throws std::runtime_error with a message for the
// clerk; zipName is then unchanged.
void WriteArchiveInPlace(const QString& zipName, const TBackupWorkFolder& work,
                         const std::function<void(kyx::admin::TZipArchive&)>& fill,
                         const std::function<void(double)>& written = {});
