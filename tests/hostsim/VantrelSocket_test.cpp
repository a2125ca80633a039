// The socket relay to a dealer system against a loopback peer on its own thread: a conversation ended by ETX,
// answers that arrive together or in pieces, a peer that stays silent, and a peer that is not there.
#include "platform/vantrel/Vantrel.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace kyx;

namespace
{

const QString Etx = QString(QChar(3));

// Accepts one connection, reads what arrives until `expect` ETX-ended messages came, then writes each piece of
// `answer` with a pause between them (or nothing at all), and keeps the connection until told to go.
class LoopbackPeer
{
public:
    LoopbackPeer(int expect, QList<QByteArray> answer) : m_expect(expect), m_answer(std::move(answer))
    {
        std::promise<quint16> port;
        auto listening = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable { run(p); });
        m_port = listening.get();
    }
    ~LoopbackPeer()
    {
        m_go.set_value();
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    // What the peer received (valid once the relay's reads are done).
    QByteArray received() { return m_received.get_future().get(); }

private:
    void run(std::promise<quint16>& port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        QByteArray got;
        if (server.waitForNewConnection(5000)) {
            QTcpSocket* socket = server.nextPendingConnection();
            QElapsedTimer clock;
            clock.start();
            while (got.count('\x03') < m_expect && clock.elapsed() < 5000) {
                socket->waitForReadyRead(100);
                got += socket->readAll();
            }
            for (const QByteArray& piece : m_answer) {
                socket->write(piece);
                socket->waitForBytesWritten(1000);
                QThread::msleep(50);
            }
            m_received.set_value(got);
            m_goFuture.wait();
            socket->close();
        } else {
            m_received.set_value(got);
            m_goFuture.wait();
        }
    }

    int m_expect;
    QList<QByteArray> m_answer;
    quint16 m_port = 0;
    std::promise<QByteArray> m_received;
    std::promise<void> m_go;
    std::shared_future<void> m_goFuture = m_go.get_future().share();
    std::thread m_thread;
};

class VantrelSocketTest : public ::testing::Test
{
protected:
    QString request(const QByteArray& content)
    {
        const QString path = dir.file(QStringLiteral("AI_VALID_USER_Request.xml"));
        dir.write(QStringLiteral("AI_VALID_USER_Request.xml"), content);
        return path;
    }
    QByteArray file(const QString& name)
    {
        QFile f(dir.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    kyxtest::ScratchDir dir;
    Vantrel library;
};

TEST_F(VantrelSocketTest, AConversationSendsTheFileWithItsDelimiterAndReadsEachAnswerToItsEnd)
{
    // Two answers in three pieces: the first read must stop at the first ETX and keep the rest for the next.
    LoopbackPeer peer(1, {"<Reply>one</Reply>\x03<Re", "ply>two</Reply>", "\x03"});
    ASSERT_TRUE(library.VantrelSocketOpen(QStringLiteral("127.0.0.1"), peer.port())) << library.lastError().toStdString();
    ASSERT_TRUE(library.VantrelSocketWriteFromFileDelim(request("<Request/>"), Etx));
    ASSERT_TRUE(library.VantrelSocketReadUntilToFileDelim(dir.file(QStringLiteral("one.xml")), Etx, 5, Etx))
        << library.lastError().toStdString();
    ASSERT_TRUE(library.VantrelSocketReadUntilToFile(dir.file(QStringLiteral("two.xml")), Etx, 5));
    EXPECT_EQ(peer.received(), QByteArray("<Request/>\x03"));
    EXPECT_EQ(file(QStringLiteral("one.xml")), QByteArray("<Reply>one</Reply>"));
    EXPECT_EQ(file(QStringLiteral("two.xml")), QByteArray("<Reply>two</Reply>"));
    library.VantrelSocketClose();
    EXPECT_FALSE(library.VantrelSocketWriteFromFileDelim(request("<Again/>"), Etx));
}

TEST_F(VantrelSocketTest, ASilentPeerEndsTheReadAfterItsTimeOutWithoutAFile)
{
    LoopbackPeer peer(1, {"<Partial>"});
    ASSERT_TRUE(library.VantrelSocketOpen(QStringLiteral("127.0.0.1"), peer.port()));
    ASSERT_TRUE(library.VantrelSocketWriteFromFileDelim(request("<Request/>"), Etx));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(library.VantrelSocketReadUntilToFileDelim(dir.file(QStringLiteral("late.xml")), Etx, 1, Etx));
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(library.lastError().contains(QStringLiteral("in time"))) << library.lastError().toStdString();
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("late.xml"))));
    library.VantrelSocketClose();
}

TEST_F(VantrelSocketTest, NoPeerNoConversation)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    EXPECT_FALSE(library.VantrelSocketOpen(QStringLiteral("127.0.0.1"), closedPort));
    EXPECT_FALSE(library.VantrelSocketOpen(QStringLiteral("127.0.0.1"), 0));
    EXPECT_FALSE(library.VantrelSocketWriteFromFile(request("<Request/>")));
    EXPECT_FALSE(library.VantrelSocketReadUntilToFile(dir.file(QStringLiteral("none.xml")), Etx, 1));
    library.VantrelSocketClose(); // closing what is not open is harmless
}

} // namespace
