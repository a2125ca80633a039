// The host library's refusal of over-long values, seen from a loopback host that records every request and
// connection reaching it, and the workstation's identification.
#include "platform/vantrel/Vantrel.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace kyx;

namespace
{

// A host on a loopback port that accepts every request (records answer a record, accounting calls answer
// Code 0) and remembers what arrived: each request, and each accepted connection as kind "CONNECT". It serves
// all its connections at once from a thread of its own, since the library blocks its caller and keeps a
// session's connection open.
class RecordingHost
{
public:
    RecordingHost()
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] { run(port); });
        m_port = ready.get();
    }
    ~RecordingHost()
    {
        m_stop = true;
        m_thread.join();
    }

    VantrelConfig config() const
    {
        VantrelConfig c;
        c.port = m_port;
        c.connectTimeoutMs = 1000;
        c.replyTimeoutMs = 2000;
        return c;
    }
    QList<HostMessage> arrived(const QString& kind) const
    {
        QMutexLocker lock(&m_mutex);
        QList<HostMessage> of;
        for (const HostMessage& message : m_arrived)
            if (message.kind() == kind)
                of << message;
        return of;
    }
    // Waits up to two seconds for an arrival of the kind (a connection is accepted on the host's own time).
    QList<HostMessage> awaited(const QString& kind) const
    {
        QElapsedTimer clock;
        clock.start();
        while (arrived(kind).isEmpty() && clock.elapsed() < 2000)
            QThread::msleep(5);
        QThread::msleep(50); // time for a second one to show, which must not be there
        return arrived(kind);
    }
    void forget()
    {
        QMutexLocker lock(&m_mutex);
        m_arrived.clear();
    }

private:
    struct Peer {
        std::unique_ptr<QTcpSocket> socket;
        QByteArray pending;
    };

    void run(std::promise<quint16>& port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        std::vector<Peer> peers;
        while (!m_stop) {
            server.waitForNewConnection(2);
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                record(HostMessage(QStringLiteral("CONNECT")));
                peers.push_back({std::unique_ptr<QTcpSocket>(socket), {}});
            }
            for (Peer& peer : peers)
                serve(peer);
            std::erase_if(peers, [](const Peer& peer) {
                return peer.socket->state() != QAbstractSocket::ConnectedState && peer.socket->bytesAvailable() == 0;
            });
        }
    }

    void serve(Peer& peer)
    {
        if (peer.socket->state() == QAbstractSocket::ConnectedState)
            peer.socket->waitForReadyRead(2);
        peer.pending += peer.socket->readAll();
        while (peer.pending.size() >= hostframe::HeaderSize) {
            const qsizetype length = hostframe::announcedLength(peer.pending);
            if (peer.pending.size() < hostframe::HeaderSize + length)
                return;
            const auto request = HostMessage::fromPayload(peer.pending.mid(hostframe::HeaderSize, length));
            peer.pending.remove(0, hostframe::HeaderSize + length);
            if (!request)
                continue;
            record(*request);
            peer.socket->write(answer(*request).frame());
            peer.socket->waitForBytesWritten(1000);
        }
    }

    static HostMessage answer(const HostMessage& request)
    {
        HostMessage reply(QStringLiteral("REPLY"));
        const bool exchange = request.kind() == QLatin1String("SENDRCV");
        reply.setField(QStringLiteral("Result"), QString::number(int(exchange ? vtGoodPacket : vtSuccess)));
        reply.setField(QStringLiteral("Code"), QStringLiteral("0"));
        if (exchange)
            reply.setBody("ANSWER");
        return reply;
    }

    void record(const HostMessage& message)
    {
        QMutexLocker lock(&m_mutex);
        m_arrived << message;
    }

    mutable QMutex m_mutex;
    QList<HostMessage> m_arrived;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
};

// What a call gave back: its result as a number and the reason it states.
struct Outcome {
    int result;
    QString error;
};

const QString Demo = QStringLiteral("DEMO01");

} // namespace

// Each value a call sends is refused when it is one character over the limit, before anything reaches the host
// (a session already open stays open), and at the limit it reaches the host whole.
TEST(VantrelValueLimits, AValueOverTheLimitReachesNoHostAndOneAtTheLimitArrivesWhole)
{
    RecordingHost host;
    kyxtest::ScratchDir dir;
    const QString table = dir.write(QStringLiteral("AI_DTL_Send.txt"), "DEMO01@1@@7|8@1^");
    const QString recovered = dir.file(QStringLiteral("AI_DTL_Recover.txt"));
    QString error;
    auto sendTable = [&](Vantrel& library, const QString& company, const QString& tag) {
        return Outcome{library.VantrelSendAcctTable(company, tag, table, error), error};
    };
    auto getTable = [&](Vantrel& library, const QString& company, const QString& tag) {
        return Outcome{library.VantrelGetAcctTable(company, tag, recovered, error), error};
    };
    auto posting = [&](Vantrel& library, const QString& company, const QString& date, const QString& dms) {
        return Outcome{library.VantrelGeneratePosting(company, date, dms, {}, error), error};
    };
    auto sendRecord = [](Vantrel& library, const QString& company, const QString& terminal) {
        EXPECT_EQ(
            library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), QStringLiteral("1.0"), Demo),
            vtSuccess);
        const VantrelAnswer answer = library.VantrelXoqHostSendRcv("PA01 RECORD", company, terminal);
        EXPECT_TRUE(library.sessionOpen());
        library.VantrelXoqHostClose();
        return Outcome{answer.result, answer.reason};
    };
    const QString tag = QStringLiteral("DTL");
    const QString date = QStringLiteral("20260309");
    const QString dms = QStringLiteral("ADP");
    const QString terminal = QStringLiteral("T01");
    using Call = std::function<Outcome(Vantrel&, const QString&)>;
    const struct {
        const char* call;
        const char* kind;  // what the host receives: a request, or "CONNECT" for a connection only
        const char* field; // the request's field that carries the value
        char fill;         // the value is `start` filled up to its length with this
        const char* start;
        Call run;
        int refused;
        int passed;
    } cases[] = {
        {"SendAcctTable company", "ACCTSEND", "Company", 'C', "",
         [&](Vantrel& l, const QString& v) { return sendTable(l, v, tag); }, 2, 0},
        {"SendAcctTable tag", "ACCTSEND", "Tag", 'T', "",
         [&](Vantrel& l, const QString& v) { return sendTable(l, Demo, v); }, 2, 0},
        {"GetAcctTable company", "ACCTGET", "Company", 'C', "",
         [&](Vantrel& l, const QString& v) { return getTable(l, v, tag); }, 2, 0},
        {"GetAcctTable tag", "ACCTGET", "Tag", 'T', "",
         [&](Vantrel& l, const QString& v) { return getTable(l, Demo, v); }, 2, 0},
        {"GeneratePosting company", "GENPOST", "Company", 'C', "",
         [&](Vantrel& l, const QString& v) { return posting(l, v, date, dms); }, 2, 0},
        {"GeneratePosting date", "GENPOST", "Date", '9', "",
         [&](Vantrel& l, const QString& v) { return posting(l, Demo, v, dms); }, 2, 0},
        {"GeneratePosting dms", "GENPOST", "DMS", 'D', "",
         [&](Vantrel& l, const QString& v) { return posting(l, Demo, date, v); }, 2, 0},
        {"XoqHostSendRcv company", "SENDRCV", "Company", 'C', "",
         [&](Vantrel& l, const QString& v) { return sendRecord(l, v, terminal); }, vtTransmitError, vtGoodPacket},
        {"XoqHostSendRcv terminal", "SENDRCV", "Terminal", 'T', "",
         [&](Vantrel& l, const QString& v) { return sendRecord(l, Demo, v); }, vtTransmitError, vtGoodPacket},
        // The relay's peer here is the same loopback host; blanks around an address are no part of it.
        {"SocketOpen address", "CONNECT", "", ' ', "127.0.0.1",
         [&](Vantrel& l, const QString& v) {
             const bool open = l.VantrelSocketOpen(v, host.config().port);
             l.VantrelSocketClose();
             return Outcome{open ? 1 : 0, l.lastError()};
         },
         0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Vantrel library(host.config());
        host.forget();
        error.clear();
        const QString kind = QLatin1String(c.kind);
        auto value = [&c](int length) {
            return QLatin1String(c.start).toString().leftJustified(length, QLatin1Char(c.fill));
        };

        const Outcome over = c.run(library, value(Vantrel::VantrelMaxText + 1));
        EXPECT_EQ(over.result, c.refused);
        EXPECT_TRUE(over.error.contains(QStringLiteral("refused"))) << over.error.toStdString();
        EXPECT_EQ(library.lastError(), over.error);

        const QString atLimit = value(Vantrel::VantrelMaxText);
        const Outcome fits = c.run(library, atLimit);
        EXPECT_EQ(fits.result, c.passed) << fits.error.toStdString();
        // Only the call at the limit reached the host, with the value as it was given.
        const QList<HostMessage> arrived = host.awaited(kind);
        EXPECT_EQ(arrived.size(), 1);
        if (arrived.size() == 1 && *c.field != '\0') {
            EXPECT_EQ(arrived.first().field(QLatin1String(c.field)), atLimit);
        }
    }
}

// The workstation is named by the machine's id, else by its host name, the same for every library and with no
// host configured.
TEST(VantrelWorkstation, ThePCIDIsTheMachinesIdElseItsHostName)
{
    const QByteArray machineId = QSysInfo::machineUniqueId();
    const QString expected = machineId.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(machineId);
    Vantrel library;
    EXPECT_FALSE(library.VantrelPCID().isEmpty());
    EXPECT_EQ(library.VantrelPCID(), expected);
    EXPECT_EQ(Vantrel().VantrelPCID(), library.VantrelPCID());
}
