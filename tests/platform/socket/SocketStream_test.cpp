// The host library's TCP stream against a loopback peer that follows a script: what the stream reports when the
// peer refuses, answers, keeps silent or goes away, and that writing to a peer that has gone fails instead of
// ending the process.
#include "platform/socket/SocketStream.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace kyx;

namespace
{

// A listening loopback socket; port 0 until it listens.
struct LoopbackListener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    quint16 port = 0;

    LoopbackListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(fd); }
};

// Accepts one connection on its own thread, sends what it is given, then closes or holds the connection open
// until the peer is destroyed.
class ScriptedPeer
{
public:
    ScriptedPeer(QByteArray say, bool closeAfter) : m_say(std::move(say)), m_close(closeAfter)
    {
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listener.fd, nullptr, nullptr);
            if (fd < 0)
                return;
            if (!m_say.isEmpty())
                ::send(fd, m_say.constData(), static_cast<size_t>(m_say.size()), MSG_NOSIGNAL);
            if (m_close)
                ::close(fd);
            else
                m_held = fd;
        });
    }
    ~ScriptedPeer()
    {
        ::shutdown(m_listener.fd, SHUT_RDWR); // ends an accept that never got its connection
        m_thread.join();
        if (m_held >= 0)
            ::close(m_held);
    }
    quint16 port() const { return m_listener.port; }

private:
    LoopbackListener m_listener;
    QByteArray m_say;
    bool m_close;
    int m_held = -1;
    std::thread m_thread;
};

TEST(SocketStreamTest, APortWithoutListenerIsRefusedWithTheSystemsReason)
{
    quint16 closedPort = 0;
    {
        LoopbackListener gone;
        closedPort = gone.port;
    }
    SocketStream stream;
    EXPECT_FALSE(stream.connectTo(QStringLiteral("127.0.0.1"), closedPort, 1000));
    EXPECT_EQ(stream.errorText(), QStringLiteral("Connection refused"));
    EXPECT_FALSE(stream.isOpen());
}

TEST(SocketStreamTest, WhatThePeerSaysBeforeItClosesIsReadThenTheCloseIsSeen)
{
    const struct {
        const char* name;
        QByteArray say;
        bool close;
        qsizetype want;
        SocketStream::Wait expected;
        QByteArray taken;
        bool openAfter;
    } cases[] = {
        {"whole answer", "HEADER+BODY", false, 11, SocketStream::Wait::Ready, "HEADER+BODY", true},
        {"answer then close", "ABC", true, 3, SocketStream::Wait::Ready, "ABC", true},
        {"short answer then close", "AB", true, 3, SocketStream::Wait::Closed, "AB", false},
        {"silence", "", false, 1, SocketStream::Wait::Timeout, "", true},
        {"closed at once", "", true, 1, SocketStream::Wait::Closed, "", false},
    };
    for (const auto& c : cases) {
        ScriptedPeer peer(c.say, c.close);
        SocketStream stream;
        ASSERT_TRUE(stream.connectTo(QStringLiteral("localhost"), peer.port(), 2000)) << c.name;
        EXPECT_EQ(stream.waitForBuffered(c.want, 300), c.expected) << c.name;
        EXPECT_EQ(stream.take(c.want), c.taken) << c.name;
        EXPECT_EQ(stream.isOpen(), c.openAfter) << c.name;
    }
}

TEST(SocketStreamTest, WritingToAPeerThatHasGoneFailsWithoutEndingTheProcess)
{
    ScriptedPeer peer({}, true);
    SocketStream stream;
    ASSERT_TRUE(stream.connectTo(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    ASSERT_EQ(stream.readMore(2000), SocketStream::Wait::Closed);
    const QByteArray block(256 * 1024, 'x');
    bool failed = false;
    for (int i = 0; i < 20 && !failed; ++i)
        failed = !stream.writeAll(block, 2000);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(stream.errorText().isEmpty());
}

} // namespace
