#include "integration/ImportPluginHost.h"

#include "integration/PluginHostProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

using namespace kyx::plughost;

// More than any reply holds: a host that writes more is answering nonsense and is stopped.
constexpr qsizetype kMaxReplyBytes = 64 * 1024;
constexpr int kWaitSliceMs = 100;

TPluginHostCall ended(TPluginHostCall::Ending state, long number = 0, const QString& text = QString())
{
    TPluginHostCall call;
    call.State = state;
    call.Number = number;
    call.Text = text;
    return call;
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(5000);
}

// The signal the host's crash handler named, or 0 when it could not write its note.
int signalNoted(const QByteArray& output)
{
    const QByteArray note = QByteArray(kMagic) + ' ' + kSignal + ' ';
    const qsizetype at = output.lastIndexOf(note);
    if (at < 0)
        return 0;
    const qsizetype start = at + note.size();
    return output.mid(start, output.indexOf(' ', start) - start).toInt();
}

TPluginHostCall fromReply(const QByteArray& output)
{
    QByteArray kind;
    long number = 0;
    QString text;
    if (!ParsePluginHostReply(output, kind, number, text))
        return ended(TPluginHostCall::BadReply);
    if (kind == kReturned)
        return ended(TPluginHostCall::Returned, number, text);
    if (kind == kUnloadable)
        return ended(TPluginHostCall::Unloadable, 0, text);
    if (kind == kNoEntry)
        return ended(TPluginHostCall::NoEntry, number);
    return ended(TPluginHostCall::BadReply);
}

} // namespace

QByteArray PluginHostRequest(const QStringList& files, const QStringList& params)
{
    QByteArray request =
        QByteArray(kMagic) + ' ' + QByteArray::number(files.size()) + ' ' + QByteArray::number(params.size()) + '\n';
    for (const QStringList* list : {&files, &params}) {
        for (const QString& item : *list) {
            const QByteArray bytes = item.toUtf8();
            request += QByteArray::number(bytes.size()) + '\n' + bytes;
        }
    }
    return request;
}

bool ParsePluginHostReply(const QByteArray& bytes, QByteArray& kind, long& number, QString& text)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0)
        return false;
    const QList<QByteArray> head = bytes.left(lineEnd).split(' ');
    if (head.size() != 4 || head[0] != kMagic)
        return false;
    bool numberOk = false, sizeOk = false;
    number = head[2].toLong(&numberOk);
    const qsizetype size = head[3].toLongLong(&sizeOk);
    if (!numberOk || !sizeOk || size < 0 || bytes.size() - lineEnd - 1 != size)
        return false;
    kind = head[1];
    text = QString::fromUtf8(bytes.mid(lineEnd + 1));
    return true;
}

QString SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    case SIGKILL:
        return QStringLiteral("SIGKILL");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

namespace
{

// Sets up the host's process; it ends with the program.
void preparePluginHostProcess(QProcess& process, const QString& hostPath, const QString& pluginPath)
{
    process.setProgram(hostPath);
    process.setArguments({pluginPath});
    // The plug-in's own output goes where it went while plug-ins ran inside the program: to its error stream.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The host ends with the program: a call whose program is gone has no one to take up what it does.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kParentVariable), QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    // The same, from the moment the host's process exists: a program killed while it starts the host would
    // otherwise leave it running on until the host itself sees that its program is gone.
    const pid_t program = ::getpid();
    process.setChildProcessModifier([program] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != program)
            ::_exit(kHostFault);
    });
}

// Reads the host's output until it ends; a host past its time or writing too much is stopped with that ending.
std::optional<TPluginHostCall> collectPluginHostOutput(QProcess& process, int timeLimitMs, QByteArray& output)
{
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        if (clock.elapsed() >= timeLimitMs) {
            stop(process);
            return ended(TPluginHostCall::TimedOut);
        }
        process.waitForFinished(int(qMin<qint64>(kWaitSliceMs, timeLimitMs - clock.elapsed())) + 1);
        output += process.readAllStandardOutput();
        if (output.size() > kMaxReplyBytes) {
            stop(process);
            return ended(TPluginHostCall::BadReply);
        }
    }
    output += process.readAllStandardOutput();
    return std::nullopt;
}

} // namespace

TPluginHostCall CallThroughPluginHost(const QString& hostPath, const QString& pluginPath, const QStringList& files,
                                      const QStringList& params, int timeLimitMs)
{
    QProcess process;
    preparePluginHostProcess(process, hostPath, pluginPath);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(10000)) {
        const QString why = process.errorString();
        stop(process);
        return ended(TPluginHostCall::NoHost, 0, why);
    }
    process.write(PluginHostRequest(files, params));
    process.closeWriteChannel();
    QByteArray output;
    if (std::optional<TPluginHostCall> cut = collectPluginHostOutput(process, timeLimitMs, output))
        return *cut;
    if (process.exitStatus() == QProcess::CrashExit)
        return ended(TPluginHostCall::Crashed, signalNoted(output));
    if (process.exitCode() != 0)
        return ended(TPluginHostCall::Exited, process.exitCode());
    return fromReply(output);
}
