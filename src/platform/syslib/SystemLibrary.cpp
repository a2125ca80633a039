/*
 * Opens each library at most once per process and answers every question about it from the stored
 * result. Problem(), Reason() and Symbol() all go through Load(), so whichever comes first opens
 * the file.
 */
#include "platform/syslib/SystemLibrary.h"

#include <dlfcn.h>
#include <map>
#include <mutex>

namespace kyx
{

// One handle per file for the whole process: a library once loaded stays, as a linked one would.
const SystemLibrary::Loaded& SystemLibrary::Load() const
{
    static std::mutex mutex;
    static std::map<std::string, Loaded> libraries;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = libraries.find(m_fileName);
    if (found != libraries.end())
        return found->second;
    Loaded loaded;
    loaded.handle = dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
    if (!loaded.handle) {
        const char* why = dlerror();
        loaded.reason = why ? why : "not found";
        loaded.problem = std::string("The system library ") + m_fileName + " cannot be loaded: " + loaded.reason + ".";
    }
    // A failure is stored as well and not retried. Map entries keep their address when others are
    // added and are not changed afterwards, so the reference may be used after the lock is
    // released.
    return libraries.emplace(m_fileName, std::move(loaded)).first->second;
}

const std::string& SystemLibrary::Problem() const
{
    return Load().problem;
}

const std::string& SystemLibrary::Reason() const
{
    return Load().reason;
}

void* SystemLibrary::Symbol(const char* name) const
{
    const Loaded& loaded = Load();
    return loaded.handle ? dlsym(loaded.handle, name) : nullptr;
}

} // namespace kyx
