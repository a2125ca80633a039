// The network module: found beside the program and loaded on the first post, a file that is no module of this
// program refused with its reason, and a post through it that reaches a loopback server and brings back its
// answer, or gives up at the time-out.
#include "platform/pelkrin/HttpPost.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace kyx;

namespace
{

QString builtModule()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/") + QLatin1String(kNetModuleFileName);
}

// The file of a shared library that is loaded but is no network module (Qt's core library).
QString someOtherLibrary()
{
    Dl_info info{};
    ::dladdr(reinterpret_cast<void*>(&qVersion), &info);
    return QString::fromLocal8Bit(info.dli_fname);
}

TEST(HttpPostTest, OnlyTheNetworkModuleOfThisBuildIsTaken)
{
    kyxtest::ScratchDir dir;
    dir.write(QStringLiteral("libkyx_qtnet.so"), "not a library\n");
    const struct {
        const char* name;
        QString path;
        bool loads;
        const char* problem;
    } cases[] = {
        {"the build's module", builtModule(), true, ""},
        {"no file", dir.path() + QStringLiteral("/missing.so"), false, "cannot be loaded"},
        {"a file that is no library", dir.path() + QStringLiteral("/libkyx_qtnet.so"), false, "cannot be loaded"},
        {"a library without the entry", someOtherLibrary(), false, "does not belong to this version"},
    };
    for (const auto& c : cases) {
        QString problem;
        const HttpPostEntry entry = LoadHttpPostEntry(c.path, problem);
        EXPECT_EQ(entry != nullptr, c.loads) << c.name << ": " << problem.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.name << ": " << problem.toStdString();
        if (!c.loads) {
            EXPECT_TRUE(problem.contains(c.path)) << c.name << ": " << problem.toStdString();
        }
    }
}

// A loopback server that reads one request and answers it with a fixed reply, or keeps silent.
class OneAnswerServer
{
public:
    explicit OneAnswerServer(QByteArray reply) : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                const qsizetype headEnd = m_request.indexOf("\r\n\r\n");
                if (m_reply.isEmpty() || headEnd < 0 || m_request.size() < headEnd + 4 + 7)
                    return; // silent, or the body ("a=1&b=2") is not all there yet
                socket->write(m_reply);
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/Call").arg(m_server.serverPort())); }
    const QByteArray& request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_reply;
    QByteArray m_request;
};

TEST(HttpPostTest, APostReachesTheServerAndBringsBackItsAnswer)
{
    OneAnswerServer server("HTTP/1.1 201 Created\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    HttpPostRequest request;
    request.url = server.url();
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"SOAPAction", "\"urn:x\""}};
    request.body = "a=1&b=2";
    request.timeoutMs = 5000;
    const HttpPostReply reply = HttpPost(request);
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, QByteArray("hello"));
    EXPECT_FALSE(reply.failed) << reply.error.toStdString();
    EXPECT_TRUE(server.request().startsWith("POST /Call HTTP/1.1\r\n")) << server.request().constData();
    EXPECT_TRUE(server.request().contains("SOAPAction: \"urn:x\"\r\n")) << server.request().constData();
    EXPECT_TRUE(server.request().endsWith("\r\n\r\na=1&b=2")) << server.request().constData();
}

TEST(HttpPostTest, AServerThatKeepsSilentIsGivenUpAtTheTimeOut)
{
    OneAnswerServer server({});
    HttpPostRequest request;
    request.url = server.url();
    request.body = "a=1&b=2";
    request.timeoutMs = 300;
    const HttpPostReply reply = HttpPost(request);
    EXPECT_EQ(reply.status, 0);
    EXPECT_TRUE(reply.failed);
    EXPECT_TRUE(reply.timedOut) << reply.error.toStdString();
}

} // namespace
