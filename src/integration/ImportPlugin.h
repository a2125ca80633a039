#pragma once
// Finding, loading and calling a dealer-system import plug-in (ImportPluginApi.h).
//
// The plug-in's name comes from settings text (the "[DLL MAP]" line of the import extension, else the extension
// itself), so it is used only when it is a plain name of letters, digits and "_": a name with a path, a dot or
// anything else is refused. The library is looked up only in the import folder (letter case ignored) and is
// unloaded after the call.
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
    enum Outcome { NotConfigured, Refused, Missing, NotLoadable, NoEntryPoint, Failed, Done };
    Outcome outcome = NotConfigured;
    QString message; // what went wrong, for the log and the clerk
    bool ok() const { return outcome == Done; }
};

// Resolves, loads and calls the plug-in of a prefix from importPath.
TPluginRun RunImportPlugin(const QString& importPath, const QString& prefix, const QStringList& files,
                           const QStringList& params);
