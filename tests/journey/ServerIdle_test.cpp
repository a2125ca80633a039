// The clerk's workstation on a database server left with the registration list on the screen while every process
// of the server stops where it stands (as on a hung server host): the window keeps taking events and clicks, the
// status bar says once that the server does not answer and once that it answers again after it runs on, and no box
// interrupts the clerk. The server is a private one of the test's own, since it is stopped.
#include "JourneyDeal.h"
#include "admin/calendar/PimAlarm.h"
#include "framework/CPrevn32.h"
#include "PrivateServerFixture.h"
#include "support/ServerTestDatabase.h"

#include <QDirIterator>
#include <QStatusBar>

#include <algorithm>
#include <optional>

namespace
{

using namespace journey;

const QString kNotAnswering = QStringLiteral("The database server does not answer.");
const QString kAnswersAgain = QStringLiteral("The database server answers again.");

// Every session the program makes is on the cluster while the object lives (in a database of the process's own);
// then the engine the test run chose is put back.
class ProgramOnServer
{
public:
    // overTcp: the program reaches the server over loopback TCP instead of its unix socket.
    explicit ProgramOnServer(const kyxtest::PgTestCluster& cluster, bool overTcp = false)
    {
        kyxtest::TestEngine engine;
        engine.Name = QStringLiteral("pg");
        engine.Conninfo = overTcp ? cluster.TcpConninfo() : cluster.Conninfo();
        m_installed = kyxtest::InstallTestEngine(engine, &m_why);
    }
    ~ProgramOnServer()
    {
        kyxtest::RemoveTestEngine();
        kyxtest::TestEngine chosen;
        QString why;
        if (kyxtest::SelectedTestEngine(chosen, &why))
            kyxtest::InstallTestEngine(chosen, &why);
    }
    ProgramOnServer(const ProgramOnServer&) = delete;
    ProgramOnServer& operator=(const ProgramOnServer&) = delete;

    bool Installed() const { return m_installed; }
    QString Why() const { return m_why; }

private:
    bool m_installed = false;
    QString m_why;
};

// Every process of the server stopped until Resume, or until the object goes (also when the test fails early).
class StoppedServer
{
public:
    explicit StoppedServer(kyxtest::PgTestCluster& cluster) : m_cluster(cluster)
    {
        QString why;
        m_stopped = m_cluster.Pause(&why);
        EXPECT_TRUE(m_stopped) << why.toStdString();
    }
    ~StoppedServer() { Resume(); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

    void Resume()
    {
        QString why;
        if (m_stopped && !m_cluster.Resume(&why))
            ADD_FAILURE() << why.toStdString();
        m_stopped = false;
    }

private:
    kyxtest::PgTestCluster& m_cluster;
    bool m_stopped = false;
};

// How the window takes events: a timer due every tenth of a second keeps the longest time between two of its
// turns, and a click posted to the status bar now and then, as the clerk's mouse would send it, keeps how long the
// longest one waited to be taken.
class WindowProbe : public QObject
{
public:
    explicit WindowProbe(QWidget* clicked) : m_clicked(clicked)
    {
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longestGap = std::max(m_longestGap, m_since.restart());
            if (!m_clickPending && m_sinceClick.elapsed() > kClickEveryMs)
                PostClick();
        });
        m_clicked->installEventFilter(this);
        m_since.start();
        m_sinceClick.start();
        m_timer.start();
    }
    ~WindowProbe() override
    {
        if (m_clicked != nullptr)
            m_clicked->removeEventFilter(this);
    }
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    qint64 LongestGapMs() const { return std::max(m_longestGap, m_since.elapsed()); }
    qint64 LongestClickWaitMs() const
    {
        return std::max(m_longestClickWait, m_clickPending ? m_sinceClick.elapsed() : qint64(0));
    }
    int ClicksTaken() const { return m_clicksTaken; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_clicked && event->type() == QEvent::MouseButtonRelease && m_clickPending) {
            m_clickPending = false;
            ++m_clicksTaken;
            m_longestClickWait = std::max(m_longestClickWait, m_sinceClick.restart());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void PostClick()
    {
        journey::PostClick(m_clicked);
        m_clickPending = true;
        m_sinceClick.restart();
    }

    static constexpr qint64 kClickEveryMs = 2000;
    QPointer<QWidget> m_clicked;
    QTimer m_timer;
    QElapsedTimer m_since;
    QElapsedTimer m_sinceClick;
    qint64 m_longestGap = 0;
    qint64 m_longestClickWait = 0;
    bool m_clickPending = false;
    int m_clicksTaken = 0;
};

// What the status bar said, each change with when it came (milliseconds of the test's clock).
struct Said {
    QString text;
    qint64 atMs;
};

// How often the workstation's error logs under the data root hold the text: each notice is logged as it is shown.
int Logged(const QString& dataRoot, const QString& text)
{
    int n = 0;
    QDirIterator logs(dataRoot, {QStringLiteral("Error.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly))
            n += int(QString::fromLocal8Bit(log.readAll()).count(text));
    }
    return n;
}

// The client ports of the server's connections over loopback TCP whose last statement read the clerk's appointments
// or their dismissals (the reminders' reads); empty until one has read.
QList<int> ReminderReaders(const kyxtest::PgTestCluster& cluster)
{
    QString rows;
    cluster.Sql(QStringLiteral("postgres"),
                QStringLiteral("SELECT client_port FROM pg_stat_activity WHERE client_port > 0 AND "
                               "(query ILIKE '%appointment%' OR query ILIKE '%apptdismissed%')"),
                &rows);
    QList<int> ports;
    for (const QString& row : rows.split(u'\n', Qt::SkipEmptyParts))
        ports << row.trimmed().toInt();
    return ports;
}

// Whether the server's side of a loopback connection from one of the client ports holds bytes nobody has read: a
// statement sent to a server process that stands still.
bool UnreadOnServer(int serverPort, const QList<int>& clientPorts)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const auto portOf = [](const QByteArray& address) { return address.mid(address.indexOf(':') + 1).toInt(nullptr, 16); };
    // "sl local_address rem_address st tx_queue:rx_queue ...", addresses and counts in hex.
    for (const QByteArray& line : table.readAll().split('\n').mid(1)) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5)
            continue;
        const qint64 unread = f.at(4).mid(f.at(4).indexOf(':') + 1).toLongLong(nullptr, 16);
        if (portOf(f.at(1)) == serverPort && clientPorts.contains(portOf(f.at(2))) && unread > 0)
            return true;
    }
    return false;
}

// Each test's own server, started afresh.
using ServerIdle = journey::PrivateServerJourney;

TEST_F(ServerIdle, TheRegistrationListKeepsTakingClicksWhileTheServerStandsStillAndTheClerkIsToldOnceEachWay)
{
    ProgramOnServer onServer(cluster);
    ASSERT_TRUE(onServer.Installed()) << onServer.Why().toStdString();

    // The workstation's own limits: a statement the server leaves silent is given up after AnswerSeconds and a
    // connection not taken within ConnectTimeoutSeconds.
    const kyx::db::PgConnectionOptions limits;
    Workstation ws;
    bool listShown = false;
    qint64 longestGap = -1, longestClickWait = -1;
    int clicksTaken = 0;
    QList<Said> said;
    qint64 stoppedAt = -1, resumedAt = -1;
    qsizetype boxesBefore = 0, boxesAfter = 0;
    const int code = ws.Run([&](TfrmParent& main) {
        OpenFromNavigation(main, QStringLiteral("Registration List"));
        listShown = WaitFind(QStringLiteral("frmRegtList"), 15000) != nullptr;
        ASSERT_TRUE(listShown) << "the registration list did not open";
        auto* notice = Find<QLabel>(QStringLiteral("lblServerNotice"));
        ASSERT_NE(notice, nullptr) << "the window on the server has no server notice in its status bar";

        QElapsedTimer clock;
        clock.start();
        const auto runFor = [&](const std::function<bool()>& until, qint64 ms) {
            const qint64 end = clock.elapsed() + ms;
            while (clock.elapsed() < end) {
                QTest::qWait(50);
                if (said.isEmpty() || said.constLast().text != notice->text())
                    said.append({notice->text(), clock.elapsed()});
                if (until && until())
                    return true;
            }
            return false;
        };
        const auto told = [&](const QString& text) {
            return [&said, text] { return !said.isEmpty() && said.constLast().text.startsWith(text); };
        };

        // A turn of the reminders while the server answers.
        runFor({}, pim::TPimAlarm::IntervalMs + 1000);
        EXPECT_TRUE(said.constLast().text.isEmpty()) << "the status bar said: " << said.constLast().text.toStdString();
        boxesBefore = ws.Modals().Shown().size();

        WindowProbe probe(main.statusBar());
        {
            StoppedServer stopped(cluster);
            stoppedAt = clock.elapsed();
            // The next turn's read waits out the silence and a new connection's time-out, and gives the server up.
            const qint64 most =
                pim::TPimAlarm::IntervalMs + qint64(limits.AnswerSeconds + limits.ConnectTimeoutSeconds) * 1000 + 5000;
            EXPECT_TRUE(runFor(told(kNotAnswering), most)) << "the clerk was not told within " << most << " ms";
            // Later turns skip while the server is given up: nothing more is said, nothing waits.
            runFor({}, 2 * pim::TPimAlarm::IntervalMs + 1000);
            stopped.Resume();
            resumedAt = clock.elapsed();
        }
        // The watch's probe tries a connection every few seconds, each waiting at most its own time-out.
        const qint64 again = kyx::db::PgEngine::kProbeRestMs + kyx::db::PgEngine::kProbeConnectSeconds * 1000 + 3000;
        EXPECT_TRUE(runFor(told(kAnswersAgain), again)) << "the clerk was not told within " << again << " ms";
        runFor({}, 2000);
        longestGap = probe.LongestGapMs();
        longestClickWait = probe.LongestClickWaitMs();
        clicksTaken = probe.ClicksTaken();
        boxesAfter = ws.Modals().Shown().size();
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    ASSERT_TRUE(listShown);
    ASSERT_GE(resumedAt, 0);

    EXPECT_LT(longestGap, 2000) << "the window took no event for " << longestGap << " ms";
    EXPECT_LT(longestClickWait, 2000) << "a click waited " << longestClickWait << " ms to be taken";
    EXPECT_GE(clicksTaken, 20) << "the clicks posted over the minute and more were not taken";

    // The status bar went from nothing to the one notice and then the other, each shown once.
    QStringList texts;
    for (const Said& s : said)
        texts << s.text;
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.at(1).startsWith(kNotAnswering)) << texts.at(1).toStdString();
    EXPECT_TRUE(texts.at(2).startsWith(kAnswersAgain)) << texts.at(2).toStdString();
    EXPECT_GE(said.at(1).atMs - stoppedAt, qint64(limits.AnswerSeconds) * 1000)
        << "the server was given up before its silence limit ran out";
    EXPECT_GE(said.at(2).atMs, resumedAt) << "the server was said to answer while it stood still";
    EXPECT_EQ(Logged(ws.DataRoot(), kNotAnswering), 1) << "the clerk was told more than once";
    EXPECT_EQ(Logged(ws.DataRoot(), kAnswersAgain), 1);

    // Nothing stood in the clerk's way: no box opened while the server stood still or after.
    EXPECT_EQ(boxesAfter, boxesBefore) << ws.Modals().Shown().join(u'\n').toStdString();
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
}

// The clerk closes the program while the server stands still and the reminders' read waits on it: the program ends
// within seconds, not after the server's limits (half a minute), and lets its one-instance lock go with it. The
// program reaches the server over loopback TCP, where the server's unread bytes show that the read was sent and
// waits.
TEST_F(ServerIdle, TheProgramClosedWhileTheServerStandsStillEndsWithinSeconds)
{
    ProgramOnServer onServer(cluster, true);
    ASSERT_TRUE(onServer.Installed()) << onServer.Why().toStdString();
    Workstation ws;
    std::optional<StoppedServer> stopped;
    QElapsedTimer closing;
    QList<int> readers;
    bool readWaits = false;
    const int code = ws.Run([&](TfrmParent& main) {
        OpenFromNavigation(main, QStringLiteral("Registration List"));
        ASSERT_NE(WaitFind(QStringLiteral("frmRegtList"), 15000), nullptr) << "the registration list did not open";
        // A turn of the reminders while the server answers: their worker connects and reads.
        const int turns = 3 * pim::TPimAlarm::IntervalMs;
        QElapsedTimer waiting;
        waiting.start();
        while (readers.isEmpty() && waiting.elapsed() < turns) {
            QTest::qWait(200);
            readers = ReminderReaders(cluster);
        }
        ASSERT_FALSE(readers.isEmpty()) << "the reminders read nothing within " << turns << " ms";
        // A later turn sends its read to the stopped server, which leaves it unread.
        stopped.emplace(cluster);
        readWaits = QTest::qWaitFor([&] { return UnreadOnServer(cluster.Port(), readers); }, turns);
        ASSERT_TRUE(readWaits) << "no read of the reminders waited on the stopped server within " << turns << " ms";
        auto* notice = Find<QLabel>(QStringLiteral("lblServerNotice"));
        ASSERT_NE(notice, nullptr) << "the window on the server has no server notice in its status bar";
        EXPECT_FALSE(notice->text().startsWith(kNotAnswering)) << "the server was given up before the program was closed";
        closing.start();
    });
    const qint64 took = closing.elapsed();
    stopped.reset();
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    ASSERT_TRUE(readWaits);
    ASSERT_TRUE(closing.isValid());
    EXPECT_LT(took, 10000) << "the program took " << took << " ms to end after the clerk closed it";
    EXPECT_EQ(TInstanceChannel::Current(), nullptr) << "the ended program still holds its one-instance lock";
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
}

} // namespace
