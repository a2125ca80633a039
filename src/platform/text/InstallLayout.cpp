/*
 * Looks for a marker file beside the program first, then in the compiled-in relative folder, and
 * falls back to the program's own folder.
 */
#include "platform/text/InstallLayout.h"

#include "platform/text/CaseInsensitivePath.h"

#include <QDir>

#ifndef KYX_SHIPPED_RELATIVE
#define KYX_SHIPPED_RELATIVE "../../share/xoqkyx"
#endif

namespace kyx
{
namespace
{

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

QString InstalledShippedFilesRelative()
{
    return QStringLiteral(KYX_SHIPPED_RELATIVE);
}

QString ShippedFilesFolder(const QString& programFolder, const QString& markerFile)
{
    const QString beside = withSlash(programFolder);
    if (!findPathIgnoringCase(beside + markerFile).isEmpty())
        return beside;
    // cleanPath folds the ".." steps and drops a closing slash, so withSlash restores it:
    // /usr/lib/x/ with ../../share/xoqkyx gives /usr/share/xoqkyx/.
    const QString installed = withSlash(QDir::cleanPath(beside + InstalledShippedFilesRelative()));
    if (!findPathIgnoringCase(installed + markerFile).isEmpty())
        return installed;
    return beside;
}

} // namespace kyx
