// The simulator refuses a command line it cannot run with: whichever option names the fault, it says why on
// stderr and ends with 1 before it serves anything, so a test that misconfigures it fails at once instead of
// waiting for a port file.
#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace
{

// Starts the simulator with one bad option at a time and checks how it ends. runHostSim collects
// the exit code and stderr of one run, and the test compares them with a table of options and
// expected messages. A code of -1 stands for a run that crashed or had to be killed, so it cannot
// be mistaken for the expected 1.
struct HostSimRun {
    int exitCode = -1;
    QString said; // stderr
};

HostSimRun runHostSim(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fault set in the environment of whoever runs the tests would reach the child too and could
    // change its answer.
    environment.remove(QStringLiteral("HOSTSIM_FAULT"));
    process.setProcessEnvironment(environment);
    process.start(kyxtest::programDir() + QStringLiteral("/hostsim"), QStringList{QStringLiteral("--quiet")} + args);
    // A simulator that accepts the option goes on serving and does not end by itself. After ten
    // seconds it is killed, and the empty result fails the test.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(HostSimCommandLine, AnOptionItCannotRunWithEndsItWithItsReason)
{
    // Holds a loopback port for the whole test, so that each option given this number finds it in
    // use.
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    const QString taken = QString::number(busy.serverPort());
    const kyxtest::ScratchDir dir;
    // This folder is not created, so no file below it can be opened or written.
    const QString missing = dir.file(QStringLiteral("no-such-folder"));
    // Messages are compared by their start, since some go on with a reason from the system.
    // 2026-02-30 has the form of a date but is no calendar day.
    const struct {
        QStringList args;
        QString said; // the start of the one line on stderr
    } cases[] = {
        {{QStringLiteral("--today"), QStringLiteral("2026-02-30")}, QStringLiteral("hostsim: not a day: 2026-02-30")},
        {{QStringLiteral("--fault"), QStringLiteral("bogus")}, QStringLiteral("hostsim: unknown fault bogus")},
        {{QStringLiteral("--db"), missing + QStringLiteral("/state.db")},
         QStringLiteral("hostsim: cannot open %1/state.db: ").arg(missing)},
        {{QStringLiteral("--port"), taken}, QStringLiteral("hostsim: cannot listen: ")},
        {{QStringLiteral("--port-file"), missing + QStringLiteral("/host.port")},
         QStringLiteral("hostsim: cannot write %1/host.port").arg(missing)},
        {{QStringLiteral("--web-port"), taken}, QStringLiteral("hostsim: cannot listen for the web services: ")},
        {{QStringLiteral("--web-port-file"), missing + QStringLiteral("/web.port")},
         QStringLiteral("hostsim: cannot write %1/web.port").arg(missing)},
        {{QStringLiteral("--adp-port"), taken}, QStringLiteral("hostsim: cannot listen for the ADP peer: ")},
        {{QStringLiteral("--adp-port-file"), missing + QStringLiteral("/adp.port")},
         QStringLiteral("hostsim: cannot write %1/adp.port").arg(missing)},
        {{QStringLiteral("--aws-port-file"), missing + QStringLiteral("/aws.port")},
         QStringLiteral("hostsim: cannot write %1/aws.port").arg(missing)},
        {{QStringLiteral("--ua-port-file"), missing + QStringLiteral("/ua.port")},
         QStringLiteral("hostsim: cannot write %1/ua.port").arg(missing)},
    };
    for (const auto& c : cases) {
        const HostSimRun run = runHostSim(c.args);
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_TRUE(run.said.startsWith(c.said)) << what << ": " << run.said.toStdString();
        // Exactly one line break means one message and nothing after it.
        EXPECT_EQ(run.said.count(u'\n'), 1) << what << ": " << run.said.toStdString();
    }
}

} // namespace
