#pragma once
// One plug-in call through the plug-in host program "kyx-plughost" (PluginHostProtocol.h): the program side
// starts the host, hands it the call and reads how the call ended. Whatever the host does (dies of a signal,
// exits, hangs, answers nonsense) comes back as one of the states below, never as a crash or a freeze here.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct TPluginHostCall {
    enum Ending {
        Returned,   // ImportFiles returned: Number is its result, Text its message
        Unloadable, // not a library: Text says why
        NoEntry,    // no import call of this version: Number is the version offered (-1 none)
        NoHost,     // the host program could not be started: Text says why
        Crashed,    // the host died of a signal: Number is the signal (0 when it could not say)
        TimedOut,   // still running when the time limit passed: it was stopped
        Exited,     // the host ended with a non-zero exit code (Number) before replying
        BadReply,   // the host ended without a reply that can be read
    };
    Ending State = BadReply;
    long Number = 0;
    QString Text;
};

// Runs ImportFiles of the plug-in at pluginPath in the host program hostPath, stopping it after timeLimitMs.
TPluginHostCall CallThroughPluginHost(const QString& hostPath, const QString& pluginPath, const QStringList& files,
                                      const QStringList& params, int timeLimitMs);

// The request the host reads, and the reading of its reply (exactly one frame, nothing before or after it).
QByteArray PluginHostRequest(const QStringList& files, const QStringList& params);
bool ParsePluginHostReply(const QByteArray& bytes, QByteArray& kind, long& number, QString& text);

// A short name for a signal number ("SIGSEGV"), or "signal <n>".
QString SignalName(int signal);
