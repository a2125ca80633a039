#pragma once
/* What the program and its plug-in host "kyx-plughost" say to each other. The host runs one call of a dealer
 * system's import plug-in (ImportPluginApi.h) in a process of its own, so that a plug-in that crashes, hangs or
 * ends the process takes only the host with it.
 *
 *   kyx-plughost <plug-in path>
 *
 * Request, on the host's standard input (then closed):
 *     KYXPLUG1 <file count> <parameter count>\n
 *     then each file, then each parameter, as   <byte count>\n<UTF-8 bytes>
 * Reply, on the host's standard output, and nothing else there (the plug-in's own standard output goes to
 * standard error):
 *     KYXPLUG1 <kind> <number> <byte count>\n<UTF-8 bytes>
 * with kind
 *     returned    the plug-in's ImportFiles returned: number is its result, the bytes its message;
 *     unloadable  the file could not be loaded as a library: the bytes say why;
 *     noentry     the library offers no ImportAbiVersion / ImportFiles of this version: number is the version it
 *                 gave (-1 when it gave none);
 *     signal      written by the host's crash handler just before the host dies of signal number.
 * The program names itself in the environment variable KYX_PLUGHOST_PARENT (its process id); the host ends
 * when that process ends, and does not start a call when it has already ended.
 * The call succeeded only when the host ends with exit code 0 after exactly one returned, unloadable or noentry
 * reply; anything else is the plug-in's failure. Plain C++ so that the host links no Qt. */

namespace kyx::plughost
{

inline constexpr const char* kMagic = "KYXPLUG1";
inline constexpr const char* kReturned = "returned";
inline constexpr const char* kUnloadable = "unloadable";
inline constexpr const char* kNoEntry = "noentry";
inline constexpr const char* kSignal = "signal";
inline constexpr const char* kParentVariable = "KYX_PLUGHOST_PARENT";
// The room the host gives ImportFiles for its message, the NUL included.
inline constexpr int kMessageSize = 1024;
// Exit code of a host that could not read its request or write its reply.
inline constexpr int kHostFault = 120;

} // namespace kyx::plughost
