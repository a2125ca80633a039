// What a workstation meets on a database server that is not as it should be: a server of an older major version
// stops the start with the version it needs, and a server that goes away in the middle of a write leaves nothing
// half-written.
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/ui/DialogService.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// A stand-in for a server of another major version on loopback: it answers the start of a connection as such a
// server does (no encryption, a log-on without password, its version among its parameters) and nothing more.
class OldServer
{
public:
    // Port 0 in the zeroed address lets the kernel pick a free port, and getsockname reads back
    // which one it gave. If a step fails, the constructor returns with m_port still 0 and no
    // thread running, so a caller has to check Port() before using it.
    explicit OldServer(std::string version) : m_version(std::move(version))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The accept in Serve blocks without a time limit; shutting the listening socket down makes it
    // fail, which ends the loop so that join can return. A connection still being answered is held
    // until its client closes, so clients must be gone before this runs.
    ~OldServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable())
            m_thread.join();
    }
    int Port() const { return m_port; }

private:
    // A stream socket may hand over fewer bytes than asked for, so this loops until exactly size
    // bytes are in. It is false when the peer closes or an error comes first; a size of 0 is true
    // without touching the socket.
    static bool Read(int fd, char* into, size_t size)
    {
        while (size > 0) {
            const ssize_t got = ::recv(fd, into, size, 0);
            if (got <= 0)
                return false;
            into += got;
            size -= size_t(got);
        }
        return true;
    }
    static std::string Message(char type, const std::string& body)
    {
        // The length goes out in network byte order and counts its own four bytes but not the type
        // byte: the one-byte body "I" gives a length of 5 in a message of 6 bytes.
        const uint32_t length = htonl(uint32_t(body.size() + 4));
        return type + std::string(reinterpret_cast<const char*>(&length), 4) + body;
    }
    void Answer(int fd) const
    {
        // A client may ask for one kind of encryption and then the other on the same connection
        // before it sends its real start packet, so each refusal goes back to read another
        // eight-byte head.
        for (;;) {
            char head[8];
            if (!Read(fd, head, sizeof head))
                return;
            uint32_t length, code;
            std::memcpy(&length, head, 4);
            std::memcpy(&code, head + 4, 4);
            length = ntohl(length);
            code = ntohl(code);
            if (length == 8 && (code == 80877103 || code == 80877104)) { // asks for TLS or GSS encryption: none
                ::send(fd, "N", 1, MSG_NOSIGNAL);
                continue;
            }
            // The length includes the eight bytes already read: 20 leaves 12 to fetch. A length
            // below 8 gives 0 here, where the unsigned subtraction would wrap to a huge size.
            std::string rest(length > 8 ? length - 8 : 0, '\0');
            if (!Read(fd, rest.data(), rest.size()))
                return;
            break;
        }
        using namespace std::string_literals;
        // The s suffix keeps the zero bytes inside these literals; a plain literal would end at
        // the first one. In order, the client is told that it is logged on, two parameters, the
        // key data for cancelling, and that the server is idle and ready for a query.
        const std::string reply = Message('R', "\0\0\0\0"s) + Message('S', "server_version\0"s + m_version + '\0') +
                                  Message('S', "client_encoding\0UTF8\0"s) + Message('K', "\0\0\0\1\0\0\0\2"s) +
                                  Message('Z', "I");
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        char drain[256];
        // Holds the connection open, without replying, until the client closes it. Closing at once
        // could look to the client like a lost connection instead of a server of the wrong
        // version.
        while (::recv(fd, drain, sizeof drain, 0) > 0) {
        }
    }
    void Serve() const
    {
        // Clients are served one after another on this single thread; another that connects
        // meanwhile waits in the listen queue.
        for (;;) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            Answer(fd);
            ::close(fd);
        }
    }

    std::string m_version;
    int m_listen = -1;
    int m_port = 0;
    // Started at the end of the constructor, once the members that Serve reads have their values;
    // they do not change while it runs.
    std::thread m_thread;
};

TEST(ServerBadInput, AServerOfAnOlderMajorVersionStopsTheStartSayingWhichVersionIsNeeded)
{
    // Declared first, so it is destroyed last, after the application that connects to it is gone.
    OldServer old("12.22");
    ASSERT_GT(old.Port(), 0);
    kyxtest::ScratchDir scratch;
    const QString common = scratch.file(QStringLiteral("common"));
    QDir().mkpath(common);
    qputenv("KYX_COMMON_APPDATA", common.toLocal8Bit());
    SetProgramFilePath(scratch.file(QStringLiteral("prog/XOQKYX")));
    scratch.write(QStringLiteral("prog/XOQKYX.ini"), "[Project]\r\nStateCode=PA\r\n");
    scratch.write(QStringLiteral("prog/PAKYXSR.ini"), "[Strings]\r\n19002=KYX 24.1a\r\n19007=0042\r\n");
    scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"),
                  QStringLiteral("[Database]\r\nHost=127.0.0.1\r\nPort=%1\r\nDatabase=kyx\r\nUser=kyx\r\n")
                      .arg(old.Port())
                      .toUtf8());
    ReleaseConfigINI();
    TDialogService& dialogs = TDialogService::Instance();
    dialogs.Reset();
    dialogs.SetMode(TDialogService::Mode::Scripted);
    dialogs.QueueAnswer(mrOk, QStringLiteral("version 13 or later is needed"));
    {
        // The inner block ends the application before the dialog script, the settings and the
        // program path are put back below.
        TCustomKYXApplication app;
        EXPECT_EQ(app.Start({[](const QString&) { return false; }}), TCustomKYXApplication::TStartResult::Failed);
        EXPECT_TRUE(app.StartError().contains(QStringLiteral("runs version 12; version 13 or later is needed")))
            << app.StartError().toStdString();
        // The scripted answer must have been used up, so the refusal was also put to the user and
        // not only kept in StartError.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(app.DatabaseSession(), nullptr); // it works on no databases
    }
    dialogs.Reset();
    ReleaseConfigINI();
    SetProgramFilePath(QString());
    qunsetenv("KYX_COMMON_APPDATA");
}

TEST(ServerBadInput, AWriteWhoseServerGoesAwayIsReportedAndLeavesNothingHalfWritten)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    const QString database = QStringLiteral("gone_mid_work");
    ASSERT_TRUE(cluster->CreateDatabase(database));
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("DATA"));
    {
        // The session lives in a block of its own, so it is closed before the server is started
        // again.
        Session session(std::make_unique<PgEngine>(cluster->Options(database)));
        session.OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
        session.ExecSQL(QStringLiteral("create table Deal (Id integer, Fee integer)"), {}, Session::dbData);
        try {
            Transaction tx(session, QStringLiteral("Deal"));
            session.ExecSQL(QStringLiteral("insert into Deal values (1, 100)"), {}, Session::dbData);
            QString why;
            // The kill falls between the two inserts: the first has been accepted but not
            // committed, and the second finds no server. The DbError then skips Commit, and tx
            // goes out of scope uncommitted.
            ASSERT_TRUE(cluster->Kill(&why)) << why.toStdString();
            session.ExecSQL(QStringLiteral("insert into Deal values (2, 200)"), {}, Session::dbData);
            tx.Commit();
            ADD_FAILURE() << "a write without its server was taken as done";
        } catch (const DbError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    QString why;
    ASSERT_TRUE(cluster->Restart(&why)) << why.toStdString();
    QString rows;
    ASSERT_TRUE(cluster->Sql(database, QStringLiteral("select count(*) from data.deal"), &rows, &why))
        << why.toStdString();
    // Zero means that the first row, which the server had already taken, is gone as well as the
    // second.
    EXPECT_EQ(rows.trimmed(), QStringLiteral("0"));
}

} // namespace
