// An installation moved to a database server the way the administrator's guide tells it: the installation's
// role and empty database made on the server, the first workstation's data (deals keyed on its embedded files)
// moved by pgmove without --ini, a second workstation pointed at the server with --settings-only and the copied
// field key. Both workstation programs then key deals and transmit them to the state host at once, the server is
// restarted between two rounds, and every deal, every control number and every WID is on the server and at the
// host once. Last the server goes while both transmit: every deal then on its way to the host is recovered once
// at the workstations' next start.
#include "StationProcess.h"
#include "Lib/encryption/CDVKeyFile.h"
#include "framework/cCompany.h"
#include "hostsim/HostSimProcess.h"
#include "platform/db/Session.h"
#include "support/PgTestCluster.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>
#include <sqlite3.h>

using twostation::StationProcess;

namespace
{

using twostation::ControlAfter;
using twostation::kFirstControl;
const QString kPassword = QStringLiteral("Inst4ll:ation\\pw");

// What pgmove said and how it ended.
struct MoveRun {
    int exitCode = -1;
    QString said;
};

// pgmove as the guide shows it, with the role's password in PGPASSWORD and the administrator's common
// application-data folder; no --ini.
MoveRun Pgmove(const kyxtest::PgTestCluster& cluster, const QString& common, const QStringList& extra)
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), kPassword);
    env.insert(QStringLiteral("KYX_COMMON_APPDATA"), common);
    proc.setProcessEnvironment(env);
    proc.start(kyxtest::programDir() + QStringLiteral("/pgmove"),
               QStringList{QStringLiteral("--data-root"), common + QStringLiteral("/XOQKYX"), QStringLiteral("--host"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(cluster.Port()),
                           QStringLiteral("--database"), QStringLiteral("kyx"), QStringLiteral("--user"),
                           QStringLiteral("kyx")} +
                   extra);
    MoveRun run;
    if (proc.waitForFinished(180000) && proc.exitStatus() == QProcess::NormalExit)
        run.exitCode = proc.exitCode();
    run.said = QString::fromUtf8(proc.readAllStandardOutput() + proc.readAllStandardError());
    return run;
}

// The control numbers a key command said it gave its deals.
QStringList ControlsOf(const QStringList& lines)
{
    QStringList controls;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("deal ")))
            controls << line.section(u' ', 2, 2);
    return controls;
}

// The host's record of the deals it took: one "control|status|WID" line each, in control order.
QStringList HostTransactions(const QString& file)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT control, status, certificate FROM transactions ORDER BY control", -1, &query,
                           nullptr);
        while (query != nullptr && sqlite3_step(query) == SQLITE_ROW)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))),
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 1))),
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 2))));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return rows;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The controls noted on their way to the host in a workstation's company folder (of that record type: "REGT", a
// registration's main record; empty: any).
QStringList InFlight(const QString& root, const QByteArray& type = {})
{
    QStringList controls;
    for (const QByteArray& line : ReadAll(root + QStringLiteral("/DATA/Company 1/RecoverInFlight.txt")).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (!line.trimmed().isEmpty() && (type.isEmpty() || fields.value(1) == type))
            controls << QString::fromUtf8(fields.first());
    }
    return controls;
}

// Whether done() came true within a minute; the commands sent to the workstations meanwhile go out.
bool WaitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

class ServerRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool missing = false;
        cluster = kyxtest::PgTestCluster::Shared(&why, &missing);
        if (!cluster && missing && !kyxtest::PgTestCluster::Required())
            GTEST_SKIP() << "no private PostgreSQL server: " << why.toStdString();
        ASSERT_NE(cluster, nullptr) << why.toStdString();
    }

    QString Sql(const QString& sql)
    {
        QString out;
        EXPECT_TRUE(cluster->Sql(QStringLiteral("kyx"), sql, &out, &why)) << why.toStdString();
        return out.trimmed();
    }

    // Both workstations key `each` deals at once; the control numbers they said.
    QStringList KeyAtOnce(StationProcess& first, StationProcess& second, int each)
    {
        first.Send(QStringLiteral("key %1 ANNE").arg(each));
        second.Send(QStringLiteral("key %1 BERT").arg(each));
        QStringList controls = ControlsOf(first.Finish(QStringLiteral("key ANNE")));
        controls << ControlsOf(second.Finish(QStringLiteral("key BERT")));
        EXPECT_EQ(controls.size(), 2 * each);
        return controls;
    }

    // Both workstations transmit what they keyed since their last transmit, at once; the "sent" lines.
    QStringList TransmitAtOnce(StationProcess& first, StationProcess& second, quint16 port)
    {
        const QString command = QStringLiteral("transmit %1").arg(port);
        first.Send(command);
        second.Send(command);
        QStringList sent = first.Finish(command) + second.Finish(command);
        for (const QString& line : std::as_const(sent))
            EXPECT_TRUE(line.startsWith(QStringLiteral("sent "))) << line.toStdString();
        sent.removeIf([](const QString& line) { return !line.startsWith(QStringLiteral("sent ")); });
        return sent;
    }

    // Every deal keyed on the server went to the host once and came back complete with a WID of its own; the
    // workstations ("sent" lines), the server and the host's record of what it took agree on each.
    void ExpectEachSentOnce(const QStringList& sent, const QStringList& keyed, const QString& hostFile)
    {
        QStringList expected;
        for (const QString& line : std::as_const(sent)) {
            const QStringList words = line.split(u' ');
            ASSERT_EQ(words.size(), 4) << line.toStdString();
            expected << words.mid(1).join(u'|');
        }
        expected.sort();
        QStringList keyedSorted = keyed;
        keyedSorted.sort();
        QStringList sentControls;
        for (const QString& row : std::as_const(expected))
            sentControls << row.section(u'|', 0, 0);
        EXPECT_EQ(sentControls, keyedSorted) << "each keyed deal was transmitted once";
        EXPECT_EQ(expected.filter(QStringLiteral("|T|")).size(), keyed.size()) << expected.join(u'\n').toStdString();
        QSet<QString> wids;
        for (const QString& row : std::as_const(expected))
            wids << row.section(u'|', 2, 2);
        wids.remove(QString());
        EXPECT_EQ(wids.size(), keyed.size()) << "a WID was given to two deals";
        EXPECT_EQ(Sql(QStringLiteral("SELECT control || '|' || transactionstatus || '|' || certificate "
                                     "FROM company_1.regt WHERE own1lastname <> 'EARLY' ORDER BY control"))
                      .split(u'\n'),
                  expected)
            << "the server holds what the host answered";
        EXPECT_EQ(HostTransactions(hostFile), expected) << "the host took each deal once";
    }

    QString why;
    kyxtest::PgTestCluster* cluster = nullptr;
    kyxtest::ScratchDir dir;
};

} // namespace

TEST_F(ServerRoad, TwoWorkstationsSetUpAsTheGuideTellsKeepEveryDealAndEveryControlNumberOnce)
{
    constexpr int kEarly = 15, kEach = 40;
    // 1. The server: the installation's role, and its database, empty, in C order.
    ASSERT_TRUE(cluster->Sql(QStringLiteral("postgres"),
                             QStringLiteral("DROP DATABASE IF EXISTS kyx; DROP ROLE IF EXISTS kyx; "
                                            "CREATE ROLE kyx LOGIN PASSWORD '%1'; CREATE DATABASE kyx OWNER kyx "
                                            "TEMPLATE template0 LOCALE 'C.UTF-8';")
                                 .arg(kPassword),
                             nullptr, &why))
        << why.toStdString();

    // 3. The first workstation, where the installation's data is: its field key, its company and its deals.
    const QString firstCommon = dir.file(QStringLiteral("first")), secondCommon = dir.file(QStringLiteral("second"));
    const QString firstRoot = firstCommon + QStringLiteral("/XOQKYX"), secondRoot = secondCommon + QStringLiteral("/XOQKYX");
    QDir().mkpath(firstRoot);
    ASSERT_TRUE(LoadOrCreateFieldKey(firstRoot).Ok());
    QStringList controls;
    {
        StationProcess alone(firstRoot);
        alone.Do(QStringLiteral("open"));
        kyx::db::Session files;
        files.OpenDatabase(kyx::db::Session::dbData, firstRoot + QStringLiteral("/DATA/"));
        files.ExecSQL(QStringLiteral("insert into Company (Id, Name1, CompM1, UseAutoControl) values (1, 'Acme', '%1', '1')")
                          .arg(kFirstControl));
        controls << ControlsOf(alone.Do(QStringLiteral("key %1 EARLY").arg(kEarly)));
        ASSERT_EQ(controls.size(), kEarly);
    }
    const MoveRun moved = Pgmove(*cluster, firstCommon, {});
    ASSERT_EQ(moved.exitCode, 0) << moved.said.toStdString();
    const QString firstIni = firstRoot + QStringLiteral("/XOCONFIG.INI");
    EXPECT_TRUE(moved.said.contains(firstIni)) << moved.said.toStdString();

    // 4. Every other workstation: the field key copied (the clerks' group may read it), then --settings-only.
    QDir().mkpath(secondRoot);
    const QString key = QStringLiteral("/") + kFieldKeyFileName;
    ASSERT_TRUE(QFile::copy(firstRoot + key, secondRoot + key));
    ASSERT_TRUE(QFile::setPermissions(secondRoot + key,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const MoveRun pointed = Pgmove(*cluster, secondCommon, {QStringLiteral("--settings-only")});
    ASSERT_EQ(pointed.exitCode, 0) << pointed.said.toStdString();
    const QString secondIni = secondRoot + QStringLiteral("/XOCONFIG.INI");
    EXPECT_TRUE(pointed.said.contains(secondIni)) << pointed.said.toStdString();
    for (const QString& ini : {firstIni, secondIni}) {
        EXPECT_TRUE(ReadAll(ini).contains("Password=sealed:")) << ini.toStdString();
        EXPECT_FALSE(ReadAll(ini).contains(kPassword.toUtf8())) << "the password in clear in " << ini.toStdString();
    }

    // Both workstations on the server, keying and transmitting at once; the server restarts between the two rounds.
    const QString hostFile = dir.file(QStringLiteral("host.db"));
    kyxtest::HostSimProcess host({QStringLiteral("--db"), hostFile});
    ASSERT_NE(host.port(), 0);
    StationProcess first(firstRoot), second(secondRoot);
    first.Send(QStringLiteral("open"));
    second.Send(QStringLiteral("open"));
    first.Finish(QStringLiteral("open"));
    second.Finish(QStringLiteral("open"));
    ASSERT_FALSE(HasFailure());
    QStringList keyed = KeyAtOnce(first, second, kEach);
    QStringList sent = TransmitAtOnce(first, second, host.port());
    ASSERT_TRUE(cluster->Kill(&why)) << why.toStdString();
    ASSERT_TRUE(cluster->Restart(&why)) << why.toStdString();
    keyed << KeyAtOnce(first, second, kEach);
    sent << TransmitAtOnce(first, second, host.port());
    controls << keyed;

    constexpr int kAll = kEarly + 4 * kEach;
    ASSERT_EQ(controls.size(), kAll);
    const QSet<QString> distinct(controls.cbegin(), controls.cend());
    EXPECT_EQ(distinct.size(), kAll) << "a control number was handed to two deals";
    EXPECT_EQ(Sql(QStringLiteral("SELECT own1lastname, count(*), count(DISTINCT control), count(DISTINCT id) "
                                 "FROM company_1.regt GROUP BY own1lastname ORDER BY own1lastname"))
                  .toStdString(),
              QStringLiteral("ANNE|%1|%1|%1\nBERT|%1|%1|%1\nEARLY|%2|%2|%2").arg(2 * kEach).arg(kEarly).toStdString());
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(DISTINCT control), count(DISTINCT id) FROM company_1.regt")),
              QStringLiteral("%1|%1").arg(kAll));
    const QStringList stored = Sql(QStringLiteral("SELECT control FROM company_1.regt")).split(u'\n');
    EXPECT_TRUE(QSet<QString>(stored.cbegin(), stored.cend()) == distinct) << "the stored deals are the keyed ones";
    EXPECT_EQ(Sql(QStringLiteral("SELECT compm1 FROM data.company WHERE id = 1")).toStdString(),
              ControlAfter(kAll).toStdString())
        << "the company's counter moved once per deal";

    ExpectEachSentOnce(sent, keyed, hostFile);

    // The server goes while both workstations transmit: each has a deal's main record at the host, whose answers
    // come late, and cannot store the answer. At their next start each recovers what it had on its way, once.
    first.Do(QStringLiteral("key 3 ANNE"));
    second.Do(QStringLiteral("key 3 BERT"));
    host.fault(QStringLiteral("late"), 0, QStringLiteral("SENDRCV"), 6000);
    const QString transmit = QStringLiteral("transmit %1").arg(host.port());
    first.Send(transmit);
    second.Send(transmit);
    const bool bothOnTheirWay = WaitUntil([&] {
        return !InFlight(first.Root(), "REGT").isEmpty() && !InFlight(second.Root(), "REGT").isEmpty();
    });
    ASSERT_TRUE(cluster->Kill(&why)) << why.toStdString();
    QString firstEnded, secondEnded;
    QStringList cut = first.Until(firstEnded) + second.Until(secondEnded);
    cut << firstEnded << secondEnded;
    ASSERT_TRUE(bothOnTheirWay) << "no main record was noted on its way at both workstations:\n"
                                << cut.join(u'\n').toStdString();
    host.fault(QStringLiteral("none"));
    QStringList inFlight = InFlight(first.Root()) + InFlight(second.Root());
    EXPECT_FALSE(inFlight.isEmpty()) << cut.join(u'\n').toStdString();
    ASSERT_TRUE(cluster->Restart(&why)) << why.toStdString();
    const QString recover = QStringLiteral("recover %1").arg(host.port());
    QStringList recovered = first.Do(recover) + second.Do(recover);
    EXPECT_TRUE(recovered.filter(QStringLiteral("waiting ")).isEmpty()) << recovered.join(u'\n').toStdString();
    recovered = recovered.filter(QStringLiteral("recovered "));
    recovered.replaceInStrings(QStringLiteral("recovered "), QString());
    recovered.sort();
    inFlight.sort();
    EXPECT_EQ(recovered, inFlight) << "what the transmits said when the server went:\n" << cut.join(u'\n').toStdString();
    EXPECT_TRUE(InFlight(first.Root()).isEmpty() && InFlight(second.Root()).isEmpty()) << "a note stayed";
    EXPECT_TRUE((first.Do(recover) + second.Do(recover)).isEmpty()) << "a deal was recovered twice";
    const QStringList atHost = HostTransactions(hostFile);
    for (const QString& control : std::as_const(inFlight)) {
        const QStringList took = atHost.filter(QRegularExpression(QStringLiteral("^%1\\|").arg(control)));
        ASSERT_EQ(took.size(), 1) << control.toStdString() << " at the host: " << took.join(u' ').toStdString();
        EXPECT_EQ(Sql(QStringLiteral("SELECT control || '|' || transactionstatus || '|' || certificate FROM "
                                     "company_1.regt WHERE control = '%1'")
                          .arg(control)),
                  took.first())
            << "the server holds what the host answered";
    }
}
