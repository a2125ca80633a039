// A registration on its way to the host is noted on the disk before it goes out and the note goes once the answer
// is stored. A program killed after the host took the record but before the row was written leaves the note; the
// next start recovers the control from the host and never sends it as a new registration again.
#include "ScriptedProcess.h"
#include "processing/records/RecoveryListFile.h"
#include "processing/recovery/uRecover.h"

#include <QSysInfo>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kyx;

namespace
{

const QString kControl = QStringLiteral("10000001");

// The record with one field replaced (sections split at "^", fields at "$").
QByteArray withField(const QByteArray& record, int section, int field, const QString& value)
{
    QString text = QString::fromLatin1(record);
    if (text.endsWith(u'%'))
        text.chop(1);
    QStringList sections = text.split(u'^');
    while (sections.size() < section)
        sections << QString();
    QStringList fields = sections[section - 1].split(u'$');
    while (fields.size() < field)
        fields << QString();
    fields[field - 1] = value;
    sections[section - 1] = fields.join(u'$');
    return (sections.join(u'^') + u'%').toLatin1();
}

QString transType(const QByteArray& record)
{
    return kyxtest::wireField(record, 1, 6);
}

// The host accepts every record as it came.
QByteArray accept(const QByteArray& record)
{
    return withField(record, 1, 7, QStringLiteral("0"));
}

class InFlightTest : public kyxtest::ScriptedProcessTest
{
protected:
    QByteArray file(const QString& name) const
    {
        QFile f(dir.path() + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<TInFlightEntry> inFlight()
    {
        QString error;
        const auto entries = ReadInFlight(&session, dir.path(), error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return entries;
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.path() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST_F(InFlightTest, NoteIsOnDiskWhileTheRecordTravelsAndGoesWithTheAnswer)
{
    struct {
        const char* name;
        bool drop; // no answer: the outcome is not known
        const char* code;
        TTransmitResult result;
    } cases[] = {
        {"accepted", false, "0", TTransmitResult::Accepted},
        {"refused", false, "1", TTransmitResult::Refused},
        {"lost after the send", true, "", TTransmitResult::Unknown},
    };
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("REGT"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.path() + QStringLiteral("/Recover.txt"));
        QList<TInFlightEntry> seen;
        QByteArray queuedMeanwhile = "unread";
        kyxtest::ScriptedHost scripted([&](const QByteArray& record) {
            QString error;
            seen = ReadInFlight(&session, dir.path(), error);
            queuedMeanwhile = file(QStringLiteral("Recover.txt"));
            return c.drop ? kyxtest::ScriptedHost::Drop() : withField(record, 1, 7, QString::fromLatin1(c.code));
        });
        useHost(scripted);
        QStringList messages;
        EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), c.result);
        ASSERT_EQ(seen.size(), 1) << "noted before the record went out";
        EXPECT_EQ(seen[0].control, kControl);
        EXPECT_EQ(seen[0].recordType, QStringLiteral("REGT"));
        EXPECT_EQ(seen[0].station, QSysInfo::machineHostName());
        EXPECT_TRUE(QDateTime::fromString(seen[0].time, Qt::ISODate).isValid()) << seen[0].time.toStdString();
        EXPECT_EQ(queuedMeanwhile, QByteArray()) << "readers of the recovery list never see a record on its way";
        EXPECT_TRUE(inFlight().isEmpty());
        EXPECT_FALSE(QFile::exists(InFlightFilePath(dir.path())));
        // Of the three, only the unknown outcome waits in the recovery list.
        EXPECT_EQ(file(QStringLiteral("Recover.txt")), c.drop ? QByteArray("10000001\r\n") : QByteArray());
    }
}

TEST_F(InFlightTest, StartTakesOnlyThisWorkstationsNotesIntoTheQueue)
{
    write(QStringLiteral("Recover.txt"), "20000002\r\n10000001\r\n");
    write(QStringLiteral("RecoverInFlight.txt"),
          "30000003\tREGT\t2026-01-01T10:00:00Z\tANOTHER-STATION\r\n" +
              QStringLiteral("10000001\tREGT\t2026-01-01T10:00:00Z\t%1\r\n40000004\tBACK\t2026-01-01T10:00:01Z\t%1\r\n")
                  .arg(QSysInfo::machineHostName())
                  .toLatin1());
    QString error;
    EXPECT_EQ(TakeInFlight(&session, dir.path(), error), (QStringList{kControl, QStringLiteral("40000004")}));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(file(QStringLiteral("Recover.txt")), QByteArray("20000002\r\n10000001\r\n40000004\r\n"));
    const auto left = inFlight();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].control, QStringLiteral("30000003"));
    EXPECT_EQ(left[0].station, QStringLiteral("ANOTHER-STATION"));
    // Another workstation's note is not this one's to clear.
    EXPECT_TRUE(ClearInFlight(&session, dir.path(), QStringLiteral("30000003"), error));
    EXPECT_EQ(inFlight().size(), 1);
}

TEST_F(InFlightTest, NothingIsSentWhenTheNoteCannotBeWritten)
{
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("REGT"));
    kyxtest::ScriptedHost scripted([](const QByteArray& record) { return accept(record); });
    useHost(scripted);
    // A folder in place of the note's file: it cannot be replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("RecoverInFlight.txt")));
    QStringList messages;
    EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Refused);
    EXPECT_TRUE(scripted.received().isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.join(u' ').contains(QStringLiteral("Control 10000001 was not sent")))
        << messages.join(u' ').toStdString();
}

// The child sends the registration; the host takes it and kills the child before any answer reaches the row.
// The second start finds the note, recovers the control and sends no second registration.
TEST_F(InFlightTest, KillBetweenAcceptanceAndWriteIsRecoveredAtTheNextStart)
{
    addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("REGT"));
    const QString statusBefore = field("TransactionStatus");
    std::atomic<pid_t> child{0};
    kyxtest::ScriptedHost first([&](const QByteArray& record) {
        // The host has taken the record: the sender dies now, and the answer waits until it is dead.
        const pid_t pid = child.load();
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            siginfo_t info{};
            ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
        }
        return accept(record);
    });
    host->CloseCommSession();
    const kyxtest::ScriptedHost* firstHost = &first;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        VantrelConfig config;
        config.port = firstHost->port();
        config.replyTimeoutMs = 3000;
        Vantrel childLibrary(config);
        TdmHost childHost(&childLibrary);
        childHost.SetErrorLog([](const QString&, const QString&) {});
        childHost.SetClerkMessage([](const QString&) {});
        if (childHost.InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended) != vtSuccess)
            ::_exit(3);
        process->Host = &childHost;
        QStringList messages;
        process->execTransmit(row(), rtTitle, messages);
        ::_exit(2); // only when the kill did not come
    }
    child = pid;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_EQ(first.received().size(), 1);
    EXPECT_EQ(transType(first.received()[0]), QStringLiteral("REGT"));

    // What the killed program left: the note, no queued number, the row as before the send.
    const auto left = inFlight();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].control, kControl);
    EXPECT_EQ(left[0].recordType, QStringLiteral("REGT"));
    EXPECT_EQ(file(QStringLiteral("Recover.txt")), QByteArray());
    ASSERT_TRUE(row().Locate(QStringLiteral("Control"), kControl));
    EXPECT_EQ(field("TransactionStatus"), statusBefore);

    // The next start: the host gives its copy back.
    kyxtest::ScriptedHost second([](const QByteArray& record) { return accept(record); });
    useHost(second);
    int sessions = 0;
    const TInFlightRecovery r = RecoverInFlight(
        process.get(), dir.path(), [&] { return ++sessions > 0; }, [] {});
    EXPECT_EQ(sessions, 1);
    EXPECT_EQ(r.controls, QStringList{kControl});
    EXPECT_EQ(r.recovered, QStringList{kControl});
    EXPECT_TRUE(r.waiting.isEmpty());
    EXPECT_TRUE(r.message.contains(kControl)) << r.message.toStdString();
    ASSERT_EQ(second.received().size(), 1);
    EXPECT_EQ(transType(second.received()[0]), QStringLiteral("RCVR"));
    EXPECT_TRUE(inFlight().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Recover.txt")));
    if (!row().Active())
        row().Open();
    ASSERT_TRUE(row().Locate(QStringLiteral("Control"), kControl));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("T")) << "recovered: nothing is left to send again";

    // A third start finds nothing to do.
    const TInFlightRecovery again = RecoverInFlight(
        process.get(), dir.path(), [] { return true; }, [] {});
    EXPECT_TRUE(again.controls.isEmpty());
    EXPECT_TRUE(again.message.isEmpty());
    EXPECT_EQ(second.received().size(), 1);
}

TEST_F(InFlightTest, UnreachableHostLeavesTheControlInTheRecoveryList)
{
    write(QStringLiteral("RecoverInFlight.txt"),
          QStringLiteral("10000001\tREGT\t2026-01-01T10:00:00Z\t%1\r\n").arg(QSysInfo::machineHostName()).toLatin1());
    int sent = 0;
    const TInFlightRecovery r = RecoverInFlight(
        process.get(), dir.path(), [] { return false; }, [] {},
        [&](const QString&, bool, bool, QString&) {
            ++sent;
            return teNone;
        });
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(r.waiting, QStringList{kControl});
    EXPECT_TRUE(r.message.contains(QStringLiteral("Not recovered, kept in the recovery list: 10000001")))
        << r.message.toStdString();
    EXPECT_EQ(file(QStringLiteral("Recover.txt")), QByteArray("10000001\r\n"));
    EXPECT_TRUE(inFlight().isEmpty());
}
