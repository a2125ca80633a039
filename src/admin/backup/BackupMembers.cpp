/*
 * Decides which files of an installation go into a backup and which member names are acceptable.
 * CollectBackupMembers validates the company folder first, then gathers the folders through
 * addFiles and adds the field key last. IsAllowedMemberName applies the same folder layout to a
 * bare name, without looking at the disk, so a change to what is collected must be made there too.
 */
#include "admin/backup/BackupMembers.h"

#include "Lib/encryption/CDVKeyFile.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace
{
const QString kDataFolder = QStringLiteral("DATA");

QString relativeTo(const QString& root, const QString& path)
{
    return QDir(root).relativeFilePath(path);
}

// The saved reports of the printer folder: prepared report files and the day's report bundles.
const QStringList kSavedReportPatterns = {QStringLiteral("*.[nN][dD][rR]"), QStringLiteral("*.[rR][pP][tT]")};

// Has to accept the same endings as kSavedReportPatterns, or reports that were archived would be
// refused by name.
bool isSavedReport(const QString& file)
{
    return file.endsWith(QStringLiteral(".ndr"), Qt::CaseInsensitive) ||
           file.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive);
}

// Appends the files directly in one folder, sorted by name; symbolic links are skipped and a
// missing folder adds nothing. Empty patterns let all names through.
void addFiles(QList<TBackupMember>& members, const QString& root, const QString& folder,
              const QStringList& patterns = {})
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    dir.setNameFilters(patterns);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (IsTransientFile(entry.fileName()) || entry.fileName() == kBackupManifestName)
            continue;
        TBackupMember member;
        member.FilePath = entry.absoluteFilePath();
        member.Name = relativeTo(root, member.FilePath);
        // Judged by content, not by name, because this flag makes the archive writer take a
        // snapshot instead of reading the live file.
        member.IsDatabase = IsSqliteFile(member.FilePath);
        members << member;
    }
}
} // namespace

QString RelativeCompanyFolder(const TBackupScope& scope)
{
    const QString rel = QDir::cleanPath(relativeTo(scope.DataRoot, scope.CompanyFolder));
    // Exactly one slash means a direct child of DATA: "DATA/Company 3" passes, "DATA/Company
    // 3/Printer" has two and throws.
    if (!rel.startsWith(kDataFolder + QLatin1Char('/')) || rel.contains(QStringLiteral("..")) ||
        rel.count(QLatin1Char('/')) != 1)
        throw std::runtime_error("The company folder does not lie in the DATA folder of the data root.");
    return rel;
}

QList<TBackupMember> CollectBackupMembers(const TBackupScope& scope)
{
    const QString companyRel = RelativeCompanyFolder(scope);
    const QString root = QDir(scope.DataRoot).absolutePath();
    QList<TBackupMember> members;
    addFiles(members, root, root + QLatin1Char('/') + kDataFolder);
    addFiles(members, root, root + QLatin1Char('/') + companyRel);
    addFiles(members, root, root + QLatin1Char('/') + companyRel + QStringLiteral("/Printer"), kSavedReportPatterns);
    const QString key = root + QLatin1Char('/') + kFieldKeyFileName;
    if (QFileInfo(key).isFile())
        members << TBackupMember{kFieldKeyFileName, key, false};
    return members;
}

bool IsAllowedMemberName(const QString& name, const QString& relativeCompanyFolder)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // Splitting "DATA//x" or "DATA/" yields an empty part, which is refused like the dot
        // parts.
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    const QString file = parts.last();
    const QString folder = parts.mid(0, parts.size() - 1).join(QLatin1Char('/'));
    if (folder.isEmpty())
        return file == kFieldKeyFileName || file == kBackupManifestName;
    if (IsTransientFile(file))
        return false;
    if (folder == kDataFolder || folder == relativeCompanyFolder)
        return true;
    return folder == relativeCompanyFolder + QStringLiteral("/Printer") && isSavedReport(file);
}

bool IsDatabaseMember(const QString& name)
{
    return name.section(QLatin1Char('/'), -1).compare(kyx::db::Session::DatabaseFileName, Qt::CaseInsensitive) == 0;
}

bool IsSqliteFile(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The length is given because the header's sixteenth byte is a NUL, which would otherwise end
    // the literal at 15. A shorter file reads fewer bytes and compares unequal.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool IsTransientFile(const QString& fileName)
{
    static const QStringList endings = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                        QStringLiteral(".lck"), QStringLiteral(".part")};
    for (const QString& ending : endings) {
        if (fileName.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
