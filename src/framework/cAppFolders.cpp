#include "framework/cAppFolders.h"

#include "platform/text/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

#include <sys/stat.h>

namespace
{

QString& programFileSetting()
{
    static QString filePath;
    return filePath;
}

QString runningExecutable()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString CommonAppDataFolder()
{
    QString folder = qEnvironmentVariable("KYX_COMMON_APPDATA");
    // Without a home folder Qt answers a folder under "/" (/.local/share): the data root must never land there.
    const QString home = qEnvironmentVariable("HOME");
    if (folder.isEmpty() && !home.isEmpty() && QDir::cleanPath(home) != QLatin1String("/"))
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        throw AppFolderError(QStringLiteral("The common application-data folder is not known "
                                            "(set KYX_COMMON_APPDATA or HOME)."));
    if (QDir::isRelativePath(folder))
        throw AppFolderError(
            QStringLiteral("The common application-data folder \"%1\" is not an absolute path.").arg(folder));
    return withoutTrailingSlash(QDir::cleanPath(folder));
}

void ShareNewFilesWithTheGroupOnly()
{
    ::umask(S_IRWXO);
}

QString ProgramFilePath()
{
    const QString& set = programFileSetting();
    return set.isEmpty() ? runningExecutable() : set;
}

void SetProgramFilePath(const QString& filePath)
{
    programFileSetting() = filePath;
}

QString ProgramBaseName()
{
    QString name = QFileInfo(ProgramFilePath()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString ProgramExecutableFolder()
{
    QString folder = QFileInfo(ProgramFilePath()).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString ProgramFolder()
{
    // The product settings mark the folder of the shipped files: beside the program, or where an installed
    // program keeps them. Settings reads ask for it on every call, so the look on disk is made once per program
    // file (a test posing as another program file gets its own).
    static std::mutex guard;
    static QString forProgram, folder;
    const QString program = ProgramFilePath();
    const std::lock_guard<std::mutex> lock(guard);
    if (folder.isEmpty() || program != forProgram) {
        folder = kyx::ShippedFilesFolder(ProgramExecutableFolder(), ProgramBaseName() + QStringLiteral(".ini"));
        forProgram = program;
    }
    return folder;
}

QString ProgramPrefix()
{
    return QFileInfo(ProgramFilePath()).fileName().left(2).toUpper();
}
