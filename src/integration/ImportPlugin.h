#pragma once
// Finding, loading and calling a dealer-system import plug-in (ImportPluginApi.h).
//
// The plug-in's name comes from settings text (the "[DLL MAP]" line of the import extension, else the extension
// itself), so it is used only when it is a plain name of letters, digits and "_": a name with a path, a dot or
// anything else is refused. The library is looked up only in the import folder (letter case ignored).
//
// The plug-in is not loaded into the program: each call runs in the plug-in host "kyx-plughost" beside the
// program (ImportPluginHost.h), so a plug-in that crashes, aborts, hangs past the time limit, ends its process or
// answers nonsense is reported as that plug-in's failure. What it writes reaches the company's buffer only when
// the call comes to a proper end (ImportPluginStage.h).
#include <QString>
#include <QStringList>

// The plug-in file name for a prefix: prefix + "Import.so".
QString ImportPluginFileName(const QString& prefix);
// The prefix of an extension: its [DLL MAP] value (key letter case ignored) or the extension itself.
QString ImportPluginPrefix(const QString& extension, const QStringList& dllMaps);
// A prefix that may name a library: letters, digits and "_" only, not empty.
bool IsSafePluginPrefix(const QString& prefix);
// Whether a debugger is attached to this process.
bool DebuggerAttached();

struct TPluginRun {
    enum Outcome {
        NotConfigured,
        Refused,
        Missing,
        NotLoadable,
        NoEntryPoint,
        Failed, // the plug-in reported a failure, or its call could not be prepared or its lines not kept
        NoHost, // the plug-in host is missing or cannot be started
        Crashed,
        TimedOut,
        Exited,   // its process ended before the call returned
        BadReply, // its process gave an answer that cannot be read
        Done
    };
    Outcome outcome = NotConfigured;
    QString message; // what went wrong, for the log and the clerk
    bool ok() const { return outcome == Done; }
};

// How long a plug-in call may take before its process is stopped. A dealer system's files convert in seconds;
// a call still running after two minutes is taken to hang (the clerk waits for the call, as before).
inline constexpr int kImportPluginTimeLimitMs = 120 * 1000;
// The plug-in host program: "kyx-plughost" in the program's folder.
QString ImportPluginHostPath();

// Resolves the plug-in of a prefix in importPath and runs its call in the plug-in host, stopped when it runs
// longer than timeLimitMs. The call's working folder lies in the data root's calls folder (PluginCallsFolder).
TPluginRun RunImportPlugin(const QString& dataRoot, const QString& importPath, const QString& prefix,
                           const QStringList& files, const QStringList& params,
                           int timeLimitMs = kImportPluginTimeLimitMs);
