/*
 * Completes folder paths with a slash and creates folders, telling the user when that fails.
 */
#include "framework/CFileUtl.h"

#include "framework/XoqMessageHook.h"

#include <QDir>
#include <QFileInfo>

QString FixPath(const QString& path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

bool MakePath(const QString& newDir)
{
    // An empty name goes straight to the error box.
    if (!newDir.isEmpty()) {
        if (QFileInfo(newDir).isDir() || QDir().mkpath(newDir))
            return true;
    }
    XoqShowMessage(mtError, QStringLiteral("Unable to create directory ") + newDir);
    return false;
}
