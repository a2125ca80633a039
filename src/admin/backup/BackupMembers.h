#pragma once
// What a backup archive holds and how its members are named.
//
// Members are named relative to the data root with "/" between folders: "DATA/<file>", "DATA/Company <id>/<file>",
// the saved reports "DATA/Company <id>/Printer/<name>.ndr" and the report bundles "<name>.rpt" beside them, the
// installation's field key "FieldCipher.key" (the owner columns read only with it) and the manifest. Only files
// directly in those folders are taken: the company's Backup, Repair and Printer sub-folders are not archived,
// except the saved reports and bundles of Printer.
#include <QList>
#include <QString>
#include <QStringList>

inline const QString kBackupManifestName = QStringLiteral("XOQBackup.manifest");
// The database server's copy of its tables in an archive of a workstation on the server.
inline const QString kPgDumpMember = QStringLiteral("DATA/Server.pgdump");

struct TBackupMember {
    QString Name;     // relative to the data root
    QString FilePath; // the live file
    bool IsDatabase = false;
};

struct TBackupScope {
    QString DataRoot;      // absolute, the folder that holds DATA and the field key
    QString CompanyFolder; // absolute, inside DATA
    int CompanyId = 0;
};

// The members in archive order (DATA, company folder, printer reports, field key). Throws std::runtime_error when
// the company folder does not lie inside the data root's DATA folder.
QList<TBackupMember> CollectBackupMembers(const TBackupScope& scope);

// The company folder's name relative to the data root ("DATA/Company 3").
QString RelativeCompanyFolder(const TBackupScope& scope);

// Is this member name one a backup of the scope can hold? Refuses absolute names, drive letters, back-slashes,
// "." and ".." parts, and anything outside the three folders and the two root files.
bool IsAllowedMemberName(const QString& name, const QString& relativeCompanyFolder);

// Is this member one of the program's databases by its name (the session's database file of DATA or of the
// company folder)?
bool IsDatabaseMember(const QString& name);
// A file that begins with the SQLite header.
bool IsSqliteFile(const QString& filePath);
// Journal, WAL and lock files belong to a live database and never travel.
bool IsTransientFile(const QString& fileName);
