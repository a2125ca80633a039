// links: platform_vantrel framework_gui Qt6::Network Qt6::Widgets
// One record round trip with the simulated host through the program's own host library, beside a raw TCP echo
// of the same size on loopback (a tiny echo server thread of this program). The library's figure is taken
// twice: with the window's waiter (the GUI thread turns its event loop behind the busy indicator, as in the
// program) and with the plain one (the caller blocks, as a program without windows). Two figures split it: the
// hand-off alone (empty work through the library's thread and the waiter) and the connection alone (the same
// exchange on the benchmark's own thread: the socket and the simulated host's answer). Each figure reports
// the median of its round trips in microseconds beside the mean.
#include "SpeedMain.h"

#include "framework/gui/ExchangeBusyIndicator.h"
#include "platform/vantrel/HostThread.h"
#include "platform/vantrel/Vantrel.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// A preliminary registration record of the demo company's vehicle on record: the host accepts it.
const QByteArray Record("PA01$DEMO01$$CLERK1$$PRLM^$JOHN$$PUBLIC$I^^^$$10000001$$$$$$$$$$$$500000$$$$$2000000^"
                        "$$$$1HGCM82633A004352^$20260531$$$$$$$$$$$$PC^^~~~~A;O1|||~%");

class Medians
{
public:
    void add(Clock::duration d) { m_us.push_back(std::chrono::duration<double, std::micro>(d).count()); }
    void report(benchmark::State& state)
    {
        if (!m_us.empty())
            state.counters["median_us"] = kyxspeed::Median(m_us);
    }

private:
    std::vector<double> m_us;
};

void BM_HostRecordRoundTrip(benchmark::State& state)
{
    const bool windowWaiter = state.range(0) != 0;
    const quint16 port = kyxspeed::HostPort();
    if (port == 0) {
        state.SkipWithError("hostsim did not start");
        return;
    }
    TExchangeBusyIndicator indicator;
    if (windowWaiter)
        indicator.Register();
    kyx::VantrelConfig config;
    config.port = port;
    kyx::Vantrel library(config);
    const QString demo = QStringLiteral("DEMO01");
    if (library.VantrelCompXoqHostOpen(kyx::smOriginateAttended, QStringLiteral("CLERK1"), QStringLiteral("1.0"),
                                       demo) != kyx::vtSuccess) {
        state.SkipWithError("no session with hostsim");
        return;
    }
    Medians medians;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const kyx::VantrelAnswer answer = library.VantrelXoqHostSendRcv(Record, demo, QStringLiteral("T01"));
        medians.add(Clock::now() - start);
        if (answer.result != kyx::vtGoodPacket) {
            state.SkipWithError(answer.reason.toStdString().c_str());
            break;
        }
    }
    library.VantrelXoqHostClose();
    medians.report(state);
    state.SetLabel(windowWaiter ? "window's waiter" : "plain waiter");
}
BENCHMARK(BM_HostRecordRoundTrip)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The hand-off alone: empty work given to a host thread and waited for, as every exchange does around its
// socket work.
void BM_HostThreadHandOff(benchmark::State& state)
{
    const bool windowWaiter = state.range(0) != 0;
    TExchangeBusyIndicator indicator;
    if (windowWaiter)
        indicator.Register();
    kyx::HostThread thread;
    thread.quick([] {}); // the thread is started before the first figure
    Medians medians;
    int runs = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        thread.exchange({QStringLiteral("Nothing"), true}, [&runs] { ++runs; });
        medians.add(Clock::now() - start);
    }
    benchmark::DoNotOptimize(runs);
    medians.report(state);
    state.SetLabel(windowWaiter ? "window's waiter" : "plain waiter");
}
BENCHMARK(BM_HostThreadHandOff)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same exchange on a connection of the benchmark's own thread: the socket and the simulated host's share of
// the round trip, without the library's thread and waiter.
void BM_HostConnectionRoundTrip(benchmark::State& state)
{
    kyx::VantrelConfig config;
    config.port = kyxspeed::HostPort();
    kyx::HostConnection connection(config);
    kyx::HostMessage open(QStringLiteral("OPEN"));
    open.setField(QStringLiteral("Mode"), QString::number(kyx::smOriginateAttended));
    open.setField(QStringLiteral("User"), QStringLiteral("CLERK1"));
    open.setField(QStringLiteral("Company"), QStringLiteral("DEMO01"));
    kyx::HostMessage reply;
    if (config.port == 0 || connection.connect(3000) != kyx::HostConnection::Status::Ok ||
        connection.exchange(open, reply, 3000) != kyx::HostConnection::Status::Ok) {
        state.SkipWithError("no session with hostsim");
        return;
    }
    kyx::HostMessage request(QStringLiteral("SENDRCV"));
    request.setField(QStringLiteral("Company"), QStringLiteral("DEMO01"));
    request.setField(QStringLiteral("Terminal"), QStringLiteral("T01"));
    request.setBody(Record);
    Medians medians;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const kyx::HostConnection::Status status = connection.exchange(request, reply, 3000);
        medians.add(Clock::now() - start);
        if (status != kyx::HostConnection::Status::Ok) {
            state.SkipWithError(connection.lastError().toStdString().c_str());
            break;
        }
    }
    medians.report(state);
    state.SetLabel("connection alone");
}
BENCHMARK(BM_HostConnectionRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Echoes every byte it reads on the one connection it accepts, until that connection ends.
class EchoServer
{
public:
    EchoServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EchoServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    void serve()
    {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0)
            return;
        const int on = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0 || ::send(peer, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) != got)
                break;
        }
        ::close(peer);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

bool ReceiveAll(int socket, char* into, size_t size)
{
    size_t have = 0;
    while (have < size) {
        const ssize_t got = ::recv(socket, into + have, size - have, 0);
        if (got <= 0)
            return false;
        have += static_cast<size_t>(got);
    }
    return true;
}

void BM_RawTcpEchoRoundTrip(benchmark::State& state)
{
    EchoServer server;
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    if (server.port() == 0 || ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("no loopback echo server");
        ::close(client);
        return;
    }
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // As many bytes as the library's request frame carries for the same record (header, fields and body).
    const std::vector<char> request(static_cast<size_t>(Record.size()) + 48, 'X');
    std::vector<char> answer(request.size());
    Medians medians;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (::send(client, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()) ||
            !ReceiveAll(client, answer.data(), answer.size())) {
            state.SkipWithError("the echo failed");
            break;
        }
        medians.add(Clock::now() - start);
    }
    ::close(client);
    medians.report(state);
    state.SetLabel("raw TCP echo");
}
BENCHMARK(BM_RawTcpEchoRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
