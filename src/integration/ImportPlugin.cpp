#include "integration/ImportPlugin.h"

#include "integration/ImportPluginApi.h"
#include "platform/text/CaseInsensitivePath.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <vector>

QString ImportPluginFileName(const QString& prefix)
{
    return prefix + QStringLiteral("Import.so");
}

QString ImportPluginPrefix(const QString& extension, const QStringList& dllMaps)
{
    for (const QString& line : dllMaps) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(extension, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return extension;
}

bool IsSafePluginPrefix(const QString& prefix)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(prefix).hasMatch();
}

bool DebuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    }
    return false;
}

namespace
{

TPluginRun outcome(TPluginRun::Outcome kind, const QString& message)
{
    return TPluginRun{kind, message};
}

std::vector<const char*> pointers(const std::vector<QByteArray>& texts)
{
    std::vector<const char*> out;
    out.reserve(texts.size());
    for (const QByteArray& t : texts)
        out.push_back(t.constData());
    return out;
}

std::vector<QByteArray> utf8(const QStringList& list)
{
    std::vector<QByteArray> out;
    out.reserve(list.size());
    for (const QString& s : list)
        out.push_back(s.toUtf8());
    return out;
}

} // namespace

TPluginRun RunImportPlugin(const QString& importPath, const QString& prefix, const QStringList& files,
                           const QStringList& params)
{
    if (prefix.isEmpty())
        return outcome(TPluginRun::NotConfigured, QString());
    if (!IsSafePluginPrefix(prefix))
        return outcome(TPluginRun::Refused,
                       QStringLiteral("The import plug-in name \"%1\" is refused: only letters, digits and \"_\" "
                                      "may name a plug-in.")
                           .arg(prefix));
    QString folder = importPath;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString wanted = folder + ImportPluginFileName(prefix);
    const QString path = kyx::findPathIgnoringCase(wanted);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return outcome(TPluginRun::Missing, QStringLiteral("The import plug-in %1 is missing.").arg(wanted));
    QLibrary library(QFileInfo(path).absoluteFilePath());
    if (!library.load())
        return outcome(TPluginRun::NotLoadable,
                       QStringLiteral("The import plug-in %1 cannot be loaded: %2").arg(path, library.errorString()));
    auto version = reinterpret_cast<KyxImportAbiVersionFn>(library.resolve("ImportAbiVersion"));
    auto entry = reinterpret_cast<KyxImportFilesFn>(library.resolve("ImportFiles"));
    TPluginRun result;
    if (entry == nullptr || version == nullptr || version() != KYX_IMPORT_ABI_VERSION) {
        result = outcome(TPluginRun::NoEntryPoint,
                         QStringLiteral("The import plug-in %1 does not offer this program's import call.").arg(path));
    } else {
        const std::vector<QByteArray> fileTexts = utf8(files), paramTexts = utf8(params);
        const std::vector<const char*> filePtrs = pointers(fileTexts), paramPtrs = pointers(paramTexts);
        char message[1024] = {};
        const int rc = entry(filePtrs.data(), int(filePtrs.size()), paramPtrs.data(), int(paramPtrs.size()), message,
                             int(sizeof message));
        message[sizeof message - 1] = '\0';
        if (rc == 0)
            result = outcome(TPluginRun::Done, QString());
        else
            result = outcome(TPluginRun::Failed, QStringLiteral("The import plug-in %1 failed (%2): %3")
                                                     .arg(path)
                                                     .arg(rc)
                                                     .arg(QString::fromUtf8(message)));
    }
    library.unload();
    return result;
}
