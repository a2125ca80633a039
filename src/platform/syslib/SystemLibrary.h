#pragma once
// A system library that only some screens need, loaded the first time one of its functions is called instead of
// by the loader at every start.
//
// Each such library is named by its fixed file name (its ABI version) and found in the system's library folders;
// nothing a user or a data file says can choose another file. The functions the program calls are defined in the
// program beside their library's header (declared hidden there, so that the library's calls among its own
// functions never land in ours), each resolving its counterpart once through Function(). When the library cannot
// be loaded each definition returns what its library returns for a failure, and Problem() says why.
#include <string>

namespace kyx
{

class SystemLibrary
{
public:
    // The library is opened on the first call of any member, once (safe from any thread).
    explicit SystemLibrary(const char* fileName) : m_fileName(fileName) {}

    // The library's function of that name, or nullptr when the library or the function is not there.
    template <typename Function> Function Resolve(const char* name) const
    {
        return reinterpret_cast<Function>(Symbol(name));
    }
    // Why the library could not be loaded, in a sentence; empty when it is loaded.
    const std::string& Problem() const;
    // The system loader's own reason (its dlerror text), for a caller that words the sentence itself; empty when
    // the library is loaded.
    const std::string& Reason() const;

private:
    struct Loaded {
        void* handle = nullptr;
        std::string reason;
        std::string problem;
    };
    const Loaded& Load() const;
    void* Symbol(const char* name) const;

    const char* m_fileName;
};

} // namespace kyx
