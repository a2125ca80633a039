#include "platform/pelkrin/HttpPost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>

namespace kyx
{
namespace
{

// The folder of the running program (not of whatever the current folder or a setting says).
QString programFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

struct NetModule {
    HttpPostEntry entry = nullptr;
    QString problem;
};

// Beside the program (an installed program's folder), else in the lib folder next to its own (a build, where the
// programs are in bin/ and tests/).
NetModule findNetModule()
{
    const QString folder = programFolder();
    const QString name = QString::fromLatin1(kNetModuleFileName);
    for (const QString& candidate : {folder, folder + QStringLiteral("/../lib")}) {
        const QString path = QDir::cleanPath(candidate + u'/' + name);
        if (!QFileInfo::exists(path))
            continue;
        NetModule module;
        module.entry = LoadHttpPostEntry(path, module.problem);
        return module;
    }
    return {nullptr, QStringLiteral("The network module %1 is not installed beside the program in %2.").arg(name, folder)};
}

// Loaded once, by whichever thread asks first; the others wait for it.
const NetModule& netModule()
{
    static const NetModule module = findNetModule();
    return module;
}

} // namespace

HttpPostEntry LoadHttpPostEntry(const QString& path, QString& problem)
{
    // Kept loaded to the end: Qt's network code registers itself with the process.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        problem = QStringLiteral("The network module %1 cannot be loaded: %2")
                      .arg(path, QString::fromLocal8Bit(::dlerror()));
        return nullptr;
    }
    const auto entry = reinterpret_cast<HttpPostEntry>(::dlsym(handle, kHttpPostEntryName));
    if (entry == nullptr)
        problem = QStringLiteral("The network module %1 does not belong to this version of the program.").arg(path);
    return entry;
}

HttpPostReply HttpPost(const HttpPostRequest& request)
{
    const NetModule& module = netModule();
    HttpPostReply reply;
    if (module.entry == nullptr) {
        reply.failed = true;
        reply.error = module.problem;
        return reply;
    }
    module.entry(request, reply);
    return reply;
}

} // namespace kyx
