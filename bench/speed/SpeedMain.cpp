// links: Qt6::Widgets
// One program for every speed figure, each printed beside its baseline measured in the same run (plain SQLite
// on the same file, a `stat`, a raw TCP echo, an empty Qt window's start), so that a change shows its cost at
// once. The figures live in the other files of this folder; the window system defaults to offscreen.
#include "SpeedMain.h"
#include "support/PgTestCluster.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace kyxspeed
{
namespace
{

struct Simulator
{
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    ~Simulator()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

std::unique_ptr<Simulator>& TheSimulator()
{
    static std::unique_ptr<Simulator> sim;
    return sim;
}

int g_endSignals[2] = {-1, -1}; // the pipe a signal that ends the program writes its number to

extern "C" void OnEndSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_endSignals[1], &number, 1);
}

// Ctrl-C, a kill or a closed terminal ends the program without its exit path, which stops the private database
// server and the host simulator it started: both are processes of their own and would run on. A handler only
// writes the signal's number (all a handler may safely do); a thread waiting for it stops them and ends the
// program as the signal would have.
void StopHelpersOnEndSignals()
{
    if (::pipe2(g_endSignals, O_CLOEXEC) != 0)
        return;
    std::thread([] {
        unsigned char number = 0;
        while (::read(g_endSignals[0], &number, 1) < 0 && errno == EINTR) {
        }
        if (const auto& sim = TheSimulator(); sim && sim->process.processId() > 0)
            ::kill(pid_t(sim->process.processId()), SIGKILL);
        kyxtest::PgTestCluster::StopShared();
        std::_Exit(128 + number);
    }).detach();
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

quint16 HostPort()
{
    auto& sim = TheSimulator();
    if (sim)
        return sim->port;
    sim = std::make_unique<Simulator>();
    const QString portFile = sim->dir.filePath(QStringLiteral("port"));
    sim->process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/hostsim"),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile,
                        QStringLiteral("--demo"), QStringLiteral("--quiet")});
    if (!sim->process.waitForStarted(5000))
        return 0;
    for (int i = 0; i < 500 && sim->port == 0; ++i) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            sim->port = static_cast<quint16>(f.readAll().trimmed().toUInt());
        if (sim->port == 0)
            QThread::msleep(10);
    }
    return sim->port;
}

std::vector<long> RowCounts()
{
    bool ok = false;
    const long cap = qEnvironmentVariableIntValue("KYX_SPEED_MAX_ROWS", &ok);
    std::vector<long> counts;
    for (long n : {10000L, 100000L, 1000000L})
        if (!ok || n <= cap)
            counts.push_back(n);
    return counts;
}

void AtRowCounts(benchmark::internal::Benchmark* figure)
{
    for (long rows : RowCounts())
        figure->Arg(rows);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace kyxspeed

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kyxspeed::StopHelpersOnEndSignals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kyxspeed::TheSimulator().reset();
    return 0;
}
