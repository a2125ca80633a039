/*
 * Turns a plug-in prefix into one call in a separate process, and the way that call ends into an
 * outcome with a sentence for the clerk. RunImportPlugin takes a prefix, not an extension, so a
 * caller resolves it through ImportPluginPrefix first; it checks the name, the library and the
 * host before runInHost sets up a stage. The stage lends the call its working folder and files,
 * and a TPluginHostCall carries the ending back. Only a call that returned is committed; the other
 * endings go through broken for their wording.
 */
#include "integration/ImportPlugin.h"

#include "framework/cAppFolders.h"
#include "integration/ImportPluginHost.h"
#include "integration/ImportPluginStage.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/wait/WorkerWait.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString ImportPluginFileName(const QString& prefix)
{
    return prefix + QStringLiteral("Import.so");
}

// The first line whose key matches wins, and a line with no "=" or nothing before it is skipped.
// For the extension "csv" the line "CSV = Acme" gives "Acme". A matching line with an empty value
// gives an empty prefix, not the extension, and RunImportPlugin then answers NotConfigured.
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
    // Files under /proc report a size of zero, so the text is read to its end rather than by size.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The label is 10 characters long, so "TracerPid:\t0" leaves "\t0", which trims to "0": no
        // tracer. Any other process id means one is attached.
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

// The parameters with the company folder replaced by the call's working folder; company gets the real one.
QStringList withWorkingCompany(const QStringList& params, const QString& working, QString& company)
{
    static const QLatin1String key("CompPath=");
    QStringList out = params;
    for (QString& param : out) {
        // The match is case-sensitive and needs the "=" right after the name. Without such a
        // parameter company stays as the caller passed it, and the list goes on unchanged.
        if (param.startsWith(key)) {
            company = param.mid(key.size());
            param = key + working;
        }
    }
    return out;
}

// What the clerk is told when a call did not come to a proper end.
TPluginRun broken(const TPluginHostCall& call, const QString& path, int timeLimitMs)
{
    const QString nothingKept = QStringLiteral(" Nothing it wrote was added to the buffer.");
    // The first three endings come before the import call is made, so their messages leave out the
    // sentence about the buffer. A call in state Returned must not come here: it would fall to the
    // default and be reported as an unreadable answer.
    switch (call.State) {
    case TPluginHostCall::Unloadable:
        return outcome(TPluginRun::NotLoadable,
                       QStringLiteral("The import plug-in %1 cannot be loaded: %2").arg(path, call.Text));
    case TPluginHostCall::NoEntry:
        return outcome(TPluginRun::NoEntryPoint,
                       QStringLiteral("The import plug-in %1 does not offer this program's import call.").arg(path));
    case TPluginHostCall::NoHost:
        return outcome(TPluginRun::NoHost, QStringLiteral("The import plug-in %1 was not run: the plug-in host %2 "
                                                          "cannot be started (%3).")
                                               .arg(path, ImportPluginHostPath(), call.Text));
    // Number is 0 when the host left no note of its signal; the message then ends at "crashed"
    // without a name in brackets.
    case TPluginHostCall::Crashed:
        return outcome(TPluginRun::Crashed,
                       QStringLiteral("The import plug-in %1 crashed%2.")
                               .arg(path, call.Number > 0 ? QStringLiteral(" (%1)").arg(SignalName(int(call.Number)))
                                                          : QString()) +
                           nothingKept);
    case TPluginHostCall::TimedOut:
        // Dividing by 1000.0 keeps fractions: a limit of 1500 ms reads as 1.5 seconds.
        return outcome(TPluginRun::TimedOut, QStringLiteral("The import plug-in %1 did not finish within %2 seconds "
                                                            "and was stopped.")
                                                     .arg(path)
                                                     .arg(timeLimitMs / 1000.0) +
                                                 nothingKept);
    case TPluginHostCall::Exited:
        return outcome(TPluginRun::Exited,
                       QStringLiteral("The import plug-in %1 ended its process with exit code %2 before its call "
                                      "returned.")
                               .arg(path)
                               .arg(call.Number) +
                           nothingKept);
    default:
        return outcome(TPluginRun::BadReply,
                       QStringLiteral("The import plug-in %1 gave an answer that cannot be read.").arg(path) +
                           nothingKept);
    }
}

// The result of a call that returned and whose lines joined the buffer.
TPluginRun returned(const TPluginHostCall& call, const QString& path)
{
    // The plug-in's own failure code is reported only now, after the commit, so a Failed outcome
    // from here does not mean that the buffer was left as it was.
    if (call.Number == 0)
        return outcome(TPluginRun::Done, QString());
    return outcome(TPluginRun::Failed,
                   QStringLiteral("The import plug-in %1 failed (%2): %3").arg(path).arg(call.Number).arg(call.Text));
}

// The host call, waited on as the program waits on every outside process: the windows keep painting.
TPluginHostCall callInHost(const QString& path, const QStringList& files, const QStringList& params, int timeLimitMs)
{
    TPluginHostCall call;
    const std::exception_ptr failure = kyx::runOffGuiThread(
        QStringLiteral("Import plug-in worker"),
        {QStringLiteral("Importing deals with %1").arg(QFileInfo(path).fileName()), true},
        [&] { call = CallThroughPluginHost(ImportPluginHostPath(), path, files, params, timeLimitMs); });
    // An exception from the worker arrives here as a pointer. It is turned into the NoHost ending,
    // so the caller has one kind of result to handle and the clerk still reads the reason.
    if (failure) {
        call.State = TPluginHostCall::NoHost;
        call.Text = kyx::failureText(failure);
    }
    return call;
}

// The order matters: withWorkingCompany needs the stage's folder and fills company, which Prepare
// then takes, and the staged files are asked for only once Prepare has succeeded.
TPluginRun runInHost(const QString& dataRoot, const QString& path, const QStringList& files, const QStringList& params,
                     int timeLimitMs)
{
    TPluginStage stage(dataRoot);
    QString company, why;
    const QStringList staged = withWorkingCompany(params, stage.CompanyFolder(), company);
    if (!stage.Prepare(company, files, why))
        return outcome(TPluginRun::Failed, QStringLiteral("The import plug-in %1 was not run: %2").arg(path, why));
    TPluginHostCall call = callInHost(path, stage.StagedFiles(), staged, timeLimitMs);
    // Done before the branches below, so that broken and returned both build their messages from
    // the converted text.
    call.Text = stage.WithDealerPaths(call.Text);
    TPluginRun run;
    if (call.State != TPluginHostCall::Returned)
        run = broken(call, path, timeLimitMs);
    else if (stage.Commit(why))
        return returned(call, path);
    else
        run = outcome(TPluginRun::Failed,
                      QStringLiteral("The import plug-in %1 ran, but what it wrote cannot be added to the buffer: %2.")
                          .arg(path, why));
    // The dealer files never left their place; the clerk hears which ones the plug-in had taken.
    const QStringList kept = stage.ConsumedFiles();
    // Reached only when nothing was committed, since a successful commit has already returned
    // above.
    if (!kept.isEmpty()) {
        // The reason before it may come from outside (the loader's words) without its full stop.
        if (!run.message.endsWith(QLatin1Char('.')))
            run.message += QLatin1Char('.');
        run.message +=
            QStringLiteral(" The files it was given are back in place: %1.").arg(kept.join(QStringLiteral(", ")));
    }
    return run;
}

} // namespace

QString ImportPluginHostPath()
{
    // The name is joined without a separator, so the folder must come with its trailing slash.
    return ProgramExecutableFolder() + QStringLiteral("kyx-plughost");
}

TPluginRun RunImportPlugin(const QString& dataRoot, const QString& importPath, const QString& prefix,
                           const QStringList& files, const QStringList& params, int timeLimitMs)
{
    // Tested before the name check, which also rejects an empty prefix and would report Refused
    // instead of NotConfigured.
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
    // The message names the wanted path because the path found may be empty. A folder bearing the
    // library's name counts as missing too.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return outcome(TPluginRun::Missing, QStringLiteral("The import plug-in %1 is missing.").arg(wanted));
    if (!QFileInfo(ImportPluginHostPath()).isExecutable())
        return outcome(TPluginRun::NoHost,
                       QStringLiteral("The import plug-in %1 was not run: the plug-in host %2 is missing.")
                           .arg(path, ImportPluginHostPath()));
    // A relative import folder is resolved here, against the program's current directory, so the
    // path handed to the host process does not depend on where that one runs.
    return runInHost(dataRoot, QFileInfo(path).absoluteFilePath(), files, params, timeLimitMs);
}
