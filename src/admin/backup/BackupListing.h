#pragma once
// What the clerk reads of the backup archives of a company: the archives of its backup folder and the members
// of one archive.
#include <QList>
#include <QString>
#include <QStringList>

struct TArchiveMemberRow {
    QString Name, Date, Time, Size, Packed, Ratio, Path;
};

// The zip archives of a folder by name, each without its last four characters (".zip"), sorted.
QStringList BackupArchiveNames(const QString& folder);

// One row per member: its file name, date and time ("MM/dd/yyyy", "hh:mm:ss"), size and packed size in bytes,
// the share saved by compression ("45%") and its folder inside the archive. Throws std::runtime_error when the
// archive cannot be read.
QList<TArchiveMemberRow> ArchiveMemberRows(const QString& zipName);
