// Two workstations post the company's day to the dealer's ADP system at once, each the program of a process of its
// own on one database server, with a DMS that takes its time over each document: the daily passes of both at the
// log-on, the Accounting List's New on both, and a pass beside the list. The dealer's books get the day once, the
// day's row names that entry, and the other workstation is told that the day is being posted (or its pass put off)
// and sends nothing. The second workstation is this journey's program started again as a child process, on a copy
// of the first one's data root.
#include "JourneyDeal.h"
#include "JourneySetUp.h"
#include "PrivateServerFixture.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/ini/IniFile.h"
#include "support/ServerTestDatabase.h"

#include <QAction>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <iostream>
#include <optional>

namespace
{

using namespace journey;

// What the child process is told: its part ("pass" or "list"), the first workstation's data root to start from,
// the state host that holds the day's deal, the DMS's log and the files it writes.
const char* const kRole = "KYX_POSTING_ROLE";
const char* const kFirstRoot = "KYX_POSTING_FIRST_ROOT";
const char* const kStateHost = "KYX_POSTING_STATE_HOST";
const char* const kDmsLog = "KYX_POSTING_DMS_LOG";
const char* const kReady = "KYX_POSTING_READY"; // written once the list's question waits for the Enter
const char* const kSaid = "KYX_POSTING_SAID";   // the child's data root, then every box it was shown

const QString kDay = QStringLiteral("12/14/2026");
const QString kTold = QStringLiteral("The accounting of 12/14/2026 is being posted at ");
const QString kPutOff = QStringLiteral("Daily processing postponed: the daily processing is running at ");

// The morning after the day: the pass set for the small hours is due at the log-on.
QDateTime NextMorning()
{
    return QDateTime(QDate(2026, 12, 15), QTime(3, 31));
}

QStringList LinesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

// The lines of every log under a data root that hold text.
QStringList LogLines(const QString& root, const QString& text)
{
    QStringList found;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (file.endsWith(QLatin1String(".log"), Qt::CaseInsensitive) || file.contains(QLatin1String("/Log")))
            found << LinesOf(file).filter(text);
    }
    return found;
}

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString target = to + path.mid(from.size());
        if (entries.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// The run dialog: OK pressed once it can be; done set then.
std::function<void(QWidget*)> OkWhenDone(bool& done)
{
    return [&done](QWidget* w) {
        auto* poll = new QTimer(w);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll, &done] {
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("btnOK"));
            if (ok != nullptr && ok->isEnabled()) {
                poll->stop();
                done = true;
                Click(ok);
            }
        });
        poll->start(100);
    };
}

// The daily pass's window: closed once the pass is over; shown is called as it shows.
std::function<void(QWidget*)> CloseWhenOver(const std::function<void()>& shown)
{
    return [shown](QWidget* w) {
        if (shown)
            shown();
        auto* poll = new QTimer(w);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll] {
            auto* close = w->findChild<QPushButton*>(QStringLiteral("CloseBtn"));
            if (close != nullptr && close->isEnabled()) {
                poll->stop();
                Click(close);
            }
        });
        poll->start(100);
    };
}

// The question of the list's New: Yes once the DMS has the first document of the other workstation's posting (at
// once when dmsLog is empty); ready, when named, is written as soon as the question shows.
std::function<void(QWidget*)> CreateWhenTheOtherPosts(const QString& dmsLog, const QString& ready)
{
    return [dmsLog, ready](QWidget* w) {
        if (!ready.isEmpty()) {
            QFile file(ready);
            if (file.open(QIODevice::WriteOnly))
                file.write("ready\n");
        }
        auto* poll = new QTimer(w);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll, dmsLog] {
            if (!dmsLog.isEmpty() && LinesOf(dmsLog).isEmpty())
                return;
            poll->stop();
            Press(QStringLiteral("Yes"))(w);
        });
        poll->start(50);
    };
}

// The clerk's part at one workstation. A pass runs at the log-on (the morning after the day); the list's New posts
// the day (on the day, the pass not due), its question answered as CreateWhenTheOtherPosts does.
// passShown: called as the pass's window shows.
int Work(Workstation& ws, const QString& role, const QString& dmsLog, const QString& ready,
         const std::function<void()>& passShown = {})
{
    bool done = false;
    ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, CloseWhenOver(passShown), -1);
    ws.Modals().Expect(QStringLiteral("dlgAIAcctgTrans"), {}, OkWhenDone(done), -1);
    ws.Modals().Expect(QStringLiteral("frmAINewPostRequest"), {},
                       [](QWidget* w) { Click(w->findChild<QPushButton*>(QStringLiteral("btnOK"))); });
    ws.Modals().Expect({}, QStringLiteral("want to CREATE"), CreateWhenTheOtherPosts(dmsLog, ready));
    ws.Modals().Expect({}, QStringLiteral("is being posted at"), Press(), -1);
    TProgramHooks hooks;
    if (role == u"pass") {
        hooks.now = [] { return NextMorning(); };
        return ws.Run([](TfrmParent&) {}, hooks);
    }
    return ws.Run([&](TfrmParent& main) {
        QToolButton* accounting = NavButton(main, QStringLiteral("Accounting"));
        ASSERT_NE(accounting, nullptr);
        Click(accounting);
        QWidget* list = WaitFind(QStringLiteral("frmAIAccountingList"));
        ASSERT_NE(list, nullptr);
        Click(list->findChild<QToolButton*>(QStringLiteral("btnNew")));
        EXPECT_TRUE(WaitFor([&done] { return done; }, 180000)) << "the posting's run did not end";
    });
}

// The program's sessions on the private server while the object lives (a database of this process's own, which the
// child process is handed), with the journey's helpers reading and writing there too; then the engine the test run
// chose is put back.
class BothOnServer
{
public:
    explicit BothOnServer(const kyxtest::PgTestCluster& cluster)
        : m_engine(qgetenv("KYX_TEST_ENGINE")), m_conninfo(qgetenv("KYX_TEST_PG_CONNINFO"))
    {
        qputenv("KYX_TEST_ENGINE", "pg");
        qputenv("KYX_TEST_PG_CONNINFO", cluster.Conninfo().toUtf8());
        kyxtest::TestEngine engine;
        engine.Name = QStringLiteral("pg");
        engine.Conninfo = cluster.Conninfo();
        m_installed = kyxtest::InstallTestEngine(engine, &m_why);
    }
    ~BothOnServer()
    {
        kyxtest::RemoveTestEngine();
        qputenv("KYX_TEST_ENGINE", m_engine);
        qputenv("KYX_TEST_PG_CONNINFO", m_conninfo);
        kyxtest::TestEngine chosen;
        QString why;
        if (kyxtest::SelectedTestEngine(chosen, &why))
            kyxtest::InstallTestEngine(chosen, &why);
    }
    BothOnServer(const BothOnServer&) = delete;
    BothOnServer& operator=(const BothOnServer&) = delete;

    bool Installed() const { return m_installed; }
    QString Why() const { return m_why; }

private:
    QByteArray m_engine, m_conninfo;
    bool m_installed = false;
    QString m_why;
};

// The dealer's ADP system: the simulated peer, answering each document after 3 s (the second workstation's pass
// starts and reaches its claim while the first one's posting goes on), noting each document it receives.
struct SlowDms {
    SlowDms()
        : process({QStringLiteral("--adp-port"), QStringLiteral("0"), QStringLiteral("--adp-port-file"),
                   scratch.file(QStringLiteral("adp.port")), QStringLiteral("--adp-log"),
                   scratch.file(QStringLiteral("adp.log")), QStringLiteral("--adp-delay-ms"), QStringLiteral("3000"),
                   QStringLiteral("--quiet")}),
          port(kyxtest::HostSimProcess::waitForPortFile(scratch.file(QStringLiteral("adp.port"))))
    {
    }
    QString Log() const { return scratch.file(QStringLiteral("adp.log")); }
    int Received(const QString& kind) const
    {
        return static_cast<int>(LinesOf(Log()).filter(QRegularExpression(QStringLiteral("^") + kind + u' ')).size());
    }

    kyxtest::ScratchDir scratch;
    kyxtest::HostSimProcess process;
    QString port;
};

// The clerk of the first workstation sets the company's ADP interface up to post to accounting (during the daily
// pass too) on the slow DMS, and does a deal that the day's posting carries; the pass is set for the small hours.
void SetUpTheDay(Workstation& ws, const SlowDms& dms)
{
    ExpectAdpPassSetUpAndDeal(ws.Modals());
    ws.Run([&](TfrmParent& main) {
        main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        WaitForRest();
        ChangeRows(ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc")),
                   QStringLiteral("UPDATE AdpAcctgIntrfc SET PortNumber = ?, TimeOut = 30"), {dms.port});
        KeepPostingTemplate(ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc")));
        DealDesk desk(ws, main);
        ASSERT_EQ(desk.CompleteDeal(QLatin1String(kControl)).toStdString(), "T") << "the deal is complete today";
    });
    kyx::IniFile(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"))
        .writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("12/15/2026 01:10:00 AM"));
}

// The second workstation: this program again, in a process of its own, on the first one's server database.
class SecondStation
{
public:
    SecondStation(const QString& role, const Workstation& first, const SlowDms& dms)
        : m_said(m_scratch.file(QStringLiteral("said"))), m_ready(m_scratch.file(QStringLiteral("ready")))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& setting : kyxtest::ServerTestDatabaseEnvironment())
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        environment.insert(QLatin1String(kRole), role);
        environment.insert(QLatin1String(kFirstRoot), first.DataRoot());
        environment.insert(QLatin1String(kStateHost), qEnvironmentVariable("KYX_HOST_PORT"));
        environment.insert(QLatin1String(kDmsLog), role == u"list" ? dms.Log() : QString());
        environment.insert(QLatin1String(kReady), m_ready);
        environment.insert(QLatin1String(kSaid), m_said);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=PostingSecondStation.StartedByTheTwoStationsJourney")});
        m_process.waitForStarted(10000);
    }
    ~SecondStation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    SecondStation(const SecondStation&) = delete;
    SecondStation& operator=(const SecondStation&) = delete;

    bool Ready(int ms) const
    {
        return WaitFor([this] { return QFileInfo::exists(m_ready) || m_process.state() == QProcess::NotRunning; },
                       ms) &&
               QFileInfo::exists(m_ready);
    }
    // The child's exit code once it ended (-1: it did not end in time or crashed).
    int Ended(int ms)
    {
        if (!WaitFor([this] { return m_process.state() == QProcess::NotRunning; }, ms))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // The boxes the child's clerk was shown, then what its logs said of the other workstation.
    QStringList Said() const { return LinesOf(m_said); }

private:
    kyxtest::ScratchDir m_scratch;
    QString m_said, m_ready;
    QProcess m_process;
};

using PostingTwoStations = PrivateServerJourney;

} // namespace

// The first workstation's part is in the parent process, the second one's in the child; the child waits with its
// question up (the list) or starts its pass at once (the pass), and the first posts as the second goes on.
TEST_F(PostingTwoStations, TheDayIsPostedOnceAndTheOtherWorkstationIsTold)
{
    const struct {
        const char* first;
        const char* second;
    } cases[] = {{"pass", "pass"}, {"list", "list"}, {"pass", "list"}};
    for (const auto& k : cases) {
        const QString first = QLatin1String(k.first), second = QLatin1String(k.second);
        SCOPED_TRACE(first.toStdString() + " + " + second.toStdString());
        BothOnServer onServer(cluster);
        ASSERT_TRUE(onServer.Installed()) << onServer.Why().toStdString();
        const SlowDms dms;
        ASSERT_FALSE(dms.port.isEmpty()) << "the simulated ADP peer did not listen";
        Workstation ws;
        SetUpTheDay(ws, dms);
        ASSERT_EQ(dms.Received(QStringLiteral("StartWIP")), 0) << "the day was posted before the test";
        // A second pass starts as the first one's window shows (a workstation started meanwhile would find the
        // tables being updated by the first one's start); the list waits with its question up.
        std::optional<SecondStation> later;
        if (second == u"list") {
            later.emplace(second, ws, dms);
            ASSERT_TRUE(later->Ready(180000)) << "the second workstation's question did not show";
        }
        ws.Modals().ClearShown();
        Work(ws, first, {}, {}, [&] {
            if (!later)
                later.emplace(second, ws, dms);
        });
        ASSERT_TRUE(later.has_value()) << "the first workstation's pass did not run";
        SecondStation& other = *later;
        EXPECT_EQ(other.Ended(240000), 0) << "the second workstation failed";

        const QStringList received = LinesOf(dms.Log());
        EXPECT_EQ(dms.Received(QStringLiteral("StartWIP")), 1) << received.join(u'|').toStdString();
        const QList<QVariantMap> rows =
            Rows(ws.DatabaseWith(QStringLiteral("AIPostStatus")),
                 QStringLiteral("SELECT VoucherDate, Status, TransactionID FROM AIPostStatus"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value(QStringLiteral("VoucherDate")).toString(), kDay);
        EXPECT_TRUE(rows.first().value(QStringLiteral("Status")).toString().startsWith(u"Posted"))
            << rows.first().value(QStringLiteral("Status")).toString().toStdString();
        EXPECT_EQ((QStringLiteral("TransWIP ") + rows.first().value(QStringLiteral("TransactionID")).toString())
                      .toStdString(),
                  received.filter(QRegularExpression(QStringLiteral("^TransWIP "))).value(0).toStdString())
            << "the day's row names the entry the dealer's books hold";

        // The other workstation was told: its box, or its pass's log.
        const QString root = QFileInfo(ws.DataRoot()).path();
        const QStringList told = ws.Modals().Shown().filter(kTold) + LogLines(root, kTold) + LogLines(root, kPutOff) +
                                 other.Said().filter(kTold) + other.Said().filter(kPutOff);
        std::cout << "First shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString()
                  << "\nSecond said:\n  " << other.Said().join(QStringLiteral("\n  ")).toStdString() << "\nTold:\n  "
                  << told.join(QStringLiteral("\n  ")).toStdString() << std::endl;
        EXPECT_FALSE(told.isEmpty()) << "neither workstation was told of the other's posting";
        if (second == u"list") {
            EXPECT_FALSE(other.Said().filter(kTold).isEmpty()) << "the clerk of the list was not told";
        }
        EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    }
}

// The second workstation, started by the test above in a process of its own; skipped when run by itself.
TEST(PostingSecondStation, StartedByTheTwoStationsJourney)
{
    const QString role = qEnvironmentVariable(kRole);
    if (role.isEmpty())
        GTEST_SKIP() << "started by the two workstations' journey only";
    kyx::db::PgConnectionOptions server;
    server.Host = qEnvironmentVariable("KYX_TEST_PG_HOST");
    server.Port = qEnvironmentVariableIntValue("KYX_TEST_PG_PORT");
    server.User = qEnvironmentVariable("KYX_TEST_PG_USER");
    server.Database = qEnvironmentVariable("KYX_TEST_PG_DATABASE");
    kyx::db::Session::SetEngineFactory([server](const QString&) -> std::unique_ptr<kyx::db::Engine> {
        return std::make_unique<kyx::db::PgEngine>(server);
    });
    Workstation ws;
    // The state host that holds the day's deal is the first workstation's.
    qputenv("KYX_HOST_PORT", qgetenv(kStateHost));
    CopyTree(qEnvironmentVariable(kFirstRoot), ws.DataRoot());
    QFile said(qEnvironmentVariable(kSaid));
    ASSERT_TRUE(said.open(QIODevice::WriteOnly));
    Work(ws, role, qEnvironmentVariable(kDmsLog), qEnvironmentVariable(kReady));
    // The data root goes with this process: what its logs say is handed on with the boxes.
    const QString root = QFileInfo(ws.DataRoot()).path();
    for (const QString& line : ws.Modals().Shown() + LogLines(root, kTold) + LogLines(root, kPutOff))
        said.write(QString(line).replace(u'\n', u' ').replace(u'\r', u' ').toUtf8() + '\n');
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
}
