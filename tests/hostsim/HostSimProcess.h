#pragma once
// Starts the simulated state host (build/bin/hostsim) on a free loopback port for one test and stops it after.
#include "platform/text/Clock.h"
#include "platform/vantrel/HostConnection.h"
#include "platform/vantrel/Vantrel.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace kyxtest
{

class HostSimProcess
{
public:
    explicit HostSimProcess(QStringList extraArgs = {})
    {
        const QString program = programDir() + QStringLiteral("/hostsim");
        const QString portFile = m_dir.file(QStringLiteral("port"));
        QStringList args = {QStringLiteral("--port"), QStringLiteral("0"),      QStringLiteral("--port-file"), portFile,
                            QStringLiteral("--demo"), QStringLiteral("--quiet")};
        // The host's business day is the program's: a test that sets the program clock does so before the host
        // starts, and a run that crosses midnight keeps one day on both sides.
        args << QStringLiteral("--today") << kyx::Today().toString(Qt::ISODate);
        args += extraArgs;
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test that crashes must not leave the host running: it holds the test's output open and ctest waits.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            ADD_FAILURE() << "hostsim did not start: " << program.toStdString();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && m_port == 0) {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly))
                m_port = static_cast<quint16>(file.readAll().trimmed().toUInt());
            if (m_port == 0)
                QThread::msleep(10);
        }
        if (m_port == 0)
            ADD_FAILURE() << "hostsim wrote no port file";
    }

    ~HostSimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    quint16 port() const { return m_port; }
    QString scratch(const QString& name) const { return m_dir.file(name); }

    // Library settings for this host, with short time-outs.
    kyx::VantrelConfig config(int replyTimeoutMs = 2000) const
    {
        kyx::VantrelConfig c;
        c.port = m_port;
        c.connectTimeoutMs = 1000;
        c.replyTimeoutMs = replyTimeoutMs;
        c.pollTimeoutMs = 1000;
        return c;
    }

    // Sends the host one of the simulator's own requests (a fault, a message left) and asserts that it was taken.
    void control(const QString& kind, const QList<std::pair<QString, QString>>& fields)
    {
        kyx::HostConnection connection(config());
        ASSERT_EQ(connection.connect(1000), kyx::HostConnection::Status::Ok);
        kyx::HostMessage request(kind), reply;
        for (const auto& [name, value] : fields)
            request.setField(name, value);
        ASSERT_EQ(connection.exchange(request, reply, 2000), kyx::HostConnection::Status::Ok);
        ASSERT_EQ(reply.field(QStringLiteral("Result")), QStringLiteral("0"));
    }

    // Tells the host to misbehave for the next `count` requests of kind `on`.
    void fault(const QString& mode, int count = 1, const QString& on = QStringLiteral("SENDRCV"), int delayMs = 0)
    {
        QList<std::pair<QString, QString>> fields = {{QStringLiteral("Mode"), mode},
                                                     {QStringLiteral("Count"), QString::number(count)},
                                                     {QStringLiteral("On"), on}};
        if (delayMs > 0)
            fields.append({QStringLiteral("DelayMs"), QString::number(delayMs)});
        control(QStringLiteral("FAULT"), fields);
    }

    // Leaves a host message for the company, as the state's staff would.
    void addMessage(const QString& company, const QString& text)
    {
        control(QStringLiteral("ADDMSG"), {{QStringLiteral("Company"), company}, {QStringLiteral("Text"), text}});
    }

    // A loopback port on which nothing listens.
    // The port the simulator's web services announced in the file given with --web-port-file (waits up to 5 s).
    static QString waitForPortFile(const QString& path)
    {
        for (int i = 0; i < 500; ++i) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray text = file.readAll().trimmed();
                if (!text.isEmpty())
                    return QString::fromLatin1(text);
            }
            QThread::msleep(10);
        }
        ADD_FAILURE() << "hostsim wrote no web port file";
        return {};
    }
    static quint16 deadPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    ScratchDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace kyxtest
