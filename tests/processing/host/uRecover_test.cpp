// The recovery queue (Recover.txt) and the host's recover list: the file after each change, the statuses after a
// run, the numbers of a control blob, and the paging against the simulated host and a host that repeats itself.
#include "ProcessHostFixture.h"
#include "ScriptedHost.h"
#include "processing/records/RecoveryListFile.h"
#include "processing/recovery/uRecover.h"
#include "support/TestClock.h"

#include <QLockFile>
#include <gtest/gtest.h>

using namespace kyx;

namespace
{

// Joins count consecutive values, each zero-padded to eight digits, with no separator: numbers(2)
// gives 0000000100000002. The closing star is left to the caller, so the tests can place it at the
// front, at the end or nowhere.
QString numbers(int count, int first = 1)
{
    QString blob;
    for (int i = 0; i < count; ++i)
        blob += QStringLiteral("%1").arg(first + i, 8, 10, QLatin1Char('0'));
    return blob;
}

TEST(ConvertRecoverListMemo, TakesEightCharacterNumbersUpToTheStar)
{
    // Each row gives a blob, the count of numbers expected and the last one. A leading star yields
    // nothing although digits follow it, 300 numbers are cut at 255, and a blob without a star is
    // read to its end. A short rest counts as an entry too: 20 characters give two full numbers
    // and 1234.
    const std::tuple<QString, int, const char*> cases[] = {
        {numbers(3) + u'*', 3, "00000003"},
        {QStringLiteral("*") + numbers(3), 0, ""},
        {numbers(300) + u'*', 255, "00000255"},
        {numbers(2), 2, "00000002"},
        {numbers(2) + QStringLiteral("1234"), 3, "1234"},
        {QString(), 0, ""},
    };
    for (const auto& [blob, count, last] : cases) {
        // The list starts with one entry to show that the conversion appends and does not clear,
        // hence the expected size of count + 1.
        QStringList list{QStringLiteral("KEPT")};
        ConvertRecoverListMemo(blob, list);
        EXPECT_EQ(list.size(), count + 1) << blob.left(20).toStdString();
        EXPECT_EQ(list.first(), QStringLiteral("KEPT"));
        if (count > 0) {
            EXPECT_EQ(list.last(), QLatin1String(last));
        }
    }
}

// Each test works in the folder of its own fixture object: it puts Recover.txt there with write(),
// lets a TRecover load it, and compares the raw bytes through file() after each change.
class RecoverQueueTest : public ::testing::Test
{
protected:
    QByteArray file() const
    {
        QFile f(dir.path() + QStringLiteral("/Recover.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Opened without text mode, so the line ends given by a test reach the disk unchanged. The old
    // content is replaced, and the file is closed on return, before a queue reads it.
    void write(const QByteArray& bytes) const
    {
        QFile f(dir.path() + QStringLiteral("/Recover.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    kyxtest::ScratchDir dir;
};

TEST_F(RecoverQueueTest, FileFollowsEveryChange)
{
    // The input holds a duplicate and a blank line. Loading drops both, so four lines become two
    // entries, and the next save writes 10000001 once.
    write("10000001\r\n10000002\r\n10000001\r\n\r\n");
    {
        TRecover queue(nullptr, dir.path());
        EXPECT_EQ(queue.getControls(), (QStringList{QStringLiteral("10000001=Unsent"), QStringLiteral("10000002=Unsent")}));
        queue.addControl(QStringLiteral("10000003"));
        EXPECT_EQ(file(), QByteArray("10000001\r\n10000002\r\n10000003\r\n"));
        queue.deleteControl(QStringLiteral("10000002"));
        EXPECT_EQ(file(), QByteArray("10000001\r\n10000003\r\n"));
        queue.deleteControl(QStringLiteral("10000001"));
        queue.deleteControl(QStringLiteral("10000003"));
        EXPECT_EQ(file(), QByteArray("<none>")) << "an empty queue deletes the file";
    }
    // The queue is destroyed by now. Its destructor must not bring the file back for an emptied
    // queue.
    EXPECT_EQ(file(), QByteArray("<none>"));
}

TEST_F(RecoverQueueTest, RunSetsStatusesAndSuccessfulNumbersLeaveTheFile)
{
    write("10000001\r\n10000002\r\n10000003\r\n10000004\r\n");
    {
        TRecover queue(nullptr, dir.path());
        // The queue hands this setting on to the sender as its third argument, where it is checked
        // for each number.
        queue.SetInteractive(false);
        QStringList asked;
        // Takes the place of the transmission, so no host is needed. The last digit of the number
        // picks one of four endings: success, a cancel by the user, a host error with text in
        // msgs, or an exception.
        queue.SetSender([&](const QString& control, bool inquiry, bool interactive, QString& msgs) {
            asked << control;
            EXPECT_FALSE(inquiry);
            EXPECT_FALSE(interactive);
            if (control.endsWith(u'1'))
                return teNone;
            if (control.endsWith(u'2'))
                return teUserCancel;
            if (control.endsWith(u'3')) {
                msgs = QStringLiteral("CONTROL 10000003 IS NOT ON FILE;;SEE HELP");
                return teHostError;
            }
            // An exception must not escape processRecords. Its text becomes the status of the
            // entry, behind the same prefix as a host error.
            throw std::runtime_error("database locked");
        });
        queue.processRecords();
        EXPECT_EQ(asked.size(), 4);
        EXPECT_EQ(queue.StatusOf(QStringLiteral("10000001")), kStatusSuccessful);
        EXPECT_EQ(queue.StatusOf(QStringLiteral("10000002")), kStatusSkipped);
        EXPECT_EQ(queue.StatusOf(QStringLiteral("10000003")),
                  QStringLiteral("Failed!CONTROL 10000003 IS NOT ON FILE SEE HELP"));
        EXPECT_EQ(queue.StatusOf(QStringLiteral("10000004")), QStringLiteral("Failed!database locked"));
    }
    // Read after the queue is gone: only the successful number has left the file, while the
    // skipped and the failed ones remain.
    EXPECT_EQ(file(), QByteArray("10000002\r\n10000003\r\n10000004\r\n"));
}

// Every entry went through: the file stays, empty; only a queue without entries has none.
TEST_F(RecoverQueueTest, AQueueWhoseEveryEntrySucceededLeavesAnEmptyFile)
{
    write("10000001\r\n10000002\r\n");
    {
        TRecover queue(nullptr, dir.path());
        queue.SetInteractive(false);
        queue.SetSender([](const QString&, bool, bool, QString&) { return teNone; });
        queue.processRecords();
    }
    EXPECT_EQ(file(), QByteArray(""));
}

TEST_F(RecoverQueueTest, NumbersQueuedMeanwhileByAnotherWriterAreKept)
{
    write("10000001\r\n");
    // The queue has loaded its single number before the other one reaches the disk. A save of its
    // own list alone would therefore lose 20000002.
    TRecover queue(nullptr, dir.path());
    QString error;
    ASSERT_TRUE(QueueForRecovery(nullptr, dir.path(), QStringLiteral("20000002"), error)) << error.toStdString();
    queue.addControl(QStringLiteral("10000003"));
    EXPECT_EQ(file(), QByteArray("10000001\r\n10000003\r\n20000002\r\n"));
    // 10000001 is still in the file when the delete starts, so merging with the file's content
    // must not bring the deleted number back.
    queue.deleteControl(QStringLiteral("10000001"));
    EXPECT_EQ(file(), QByteArray("10000003\r\n20000002\r\n"));
}

TEST_F(RecoverQueueTest, HeldLockIsWaitedOnThenReported)
{
    // Holds the lock file that WithRecoverFileLock needs, through a separate QLockFile object. The
    // zero timeout takes the lock at once or fails.
    QLockFile other(dir.path() + QStringLiteral("/Recover.txt.lck"));
    ASSERT_TRUE(other.tryLock(0));
    QString error;
    EXPECT_FALSE(WithRecoverFileLock(
        nullptr, dir.path(), [](const QString&, QString&) { return true; }, error));
    EXPECT_TRUE(error.contains(QStringLiteral("in use"))) << error.toStdString();
    // After the release the same call succeeds, which shows that the first failure came from the
    // lock and not from the folder or the action.
    other.unlock();
    EXPECT_TRUE(WithRecoverFileLock(
        nullptr, dir.path(), [](const QString&, QString&) { return true; }, error));
}

// Runs SendRecoverList against the fixture's simulator or another peer. A test that needs another
// peer calls UsePeer first and BackToTheSimulator last; the log callback gathers each entry in
// logged as caption, colon and message.
class RecoverListTest : public kyxtest::ProcessHostTest
{
protected:
    void SetUp() override
    {
        ProcessHostTest::SetUp();
        log = [this](const QString& message, const QString& caption) {
            logged << caption + QStringLiteral(": ") + message;
        };
    }
    // The host module speaking to another peer (a second simulator, a scripted host) in an attended session.
    void UsePeer(const VantrelConfig& config)
    {
        // The host works on a plain pointer to its library, so it must go before the library is
        // replaced.
        host.reset();
        peerLibrary = std::make_unique<Vantrel>(config);
        host = std::make_unique<TdmHost>(peerLibrary.get());
        host->SetErrorLog([](const QString&, const QString&) {});
        host->SetClerkMessage([](const QString&) {});
        // A failed ASSERT leaves only this helper, not the test, which is why the callers wrap it
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(host->InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended), vtSuccess);
    }
    // Back to the fixture's simulator, before the peer goes.
    void BackToTheSimulator()
    {
        // The order matters: the session closes while its library still exists, then the host
        // goes, then the library. The new host is built on the fixture's library, with no session
        // opened here.
        host->CloseCommSession();
        host.reset();
        peerLibrary.reset();
        host = std::make_unique<TdmHost>(library.get());
    }
    // Only the port differs from the simulator's configuration, so the client behaves alike
    // towards both peers.
    VantrelConfig ScriptedConfig(const kyxtest::ScriptedHost& scripted) const
    {
        VantrelConfig config = sim.config();
        config.port = scripted.port();
        return config;
    }
    QStringList logged;
    TRecoveryLog log; // the unattended list's log
    std::unique_ptr<Vantrel> peerLibrary;
};

TEST_F(RecoverListTest, HostsListIsReadPageByPage)
{
    // Three complete deals on the host; the simulator answers two numbers a page.
    const kyxtest::FixedClock clock; // before the host, which starts on the clock's day
    kyxtest::HostSimProcess paged({QStringLiteral("--page-size"), QStringLiteral("2")});
    ASSERT_NO_FATAL_FAILURE(UsePeer(paged.config()));
    for (const char* control : {"30000001", "30000002", "30000003"}) {
        addDeal(QStringLiteral("1HGCM82633A004352"), QStringLiteral("REGT"),
                {QStringLiteral("Control=") + QLatin1String(control)});
        QStringList messages;
        ASSERT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Accepted);
    }
    // OLD must be gone from the result: SendRecoverList replaces the caller's list, unlike
    // ConvertRecoverListMemo, which appends to it.
    QStringList list{QStringLiteral("OLD")};
    EXPECT_TRUE(
        SendRecoverList(host.get(), clock.today().addDays(-1), clock.today(), QStringLiteral("A"), list, false, log));
    EXPECT_EQ(list, (QStringList{QStringLiteral("30000001"), QStringLiteral("30000002"), QStringLiteral("30000003")}));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();

    // An answer without records is a success: the call returns true, the three numbers of the
    // previous call are cleared and one line is logged.
    EXPECT_TRUE(SendRecoverList(host.get(), QDate(), QDate(), QStringLiteral("I"), list, false, log));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(logged, QStringList{QStringLiteral("Recovery Process: No records available")});

    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Fatal Edit Error"));
    EXPECT_FALSE(SendRecoverList(host.get(), QDate(), QDate(), QStringLiteral("Q"), list, true, log));
    BackToTheSimulator();
}

TEST_F(RecoverListTest, RepeatedContinuationEndsThePaging)
{
    // The same bytes answer each exchange, so the position given for the next page never advances.
    const QByteArray page = QByteArray("PA04$DEMO01$$$$RLST$4") + QByteArray(9, '$') + "25^^" +
                            numbers(2).toLatin1() + "*%";
    // Four copies are ready although two should be used. If the paging did not stop, the list
    // would grow beyond four numbers and the size check would catch it.
    kyxtest::ScriptedHost scripted({page, page, page, page});
    ASSERT_NO_FATAL_FAILURE(UsePeer(ScriptedConfig(scripted)));
    QStringList list;
    EXPECT_FALSE(SendRecoverList(host.get(), QDate(), QDate(), QStringLiteral("A"), list, false, log))
        << "the list is not whole";
    EXPECT_EQ(list.size(), 4) << "two pages, then the repeated position stops";
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("repeated"))) << logged[0].toStdString();
    BackToTheSimulator();
}

// A later page that fails fails the whole list: the pages read before it are no answer for the period.
TEST_F(RecoverListTest, ALaterPageThatFailsFailsTheList)
{
    const QByteArray first = QByteArray("PA04$DEMO01$$$$RLST$4") + QByteArray(9, '$') + "25^^" +
                             numbers(2).toLatin1() + "*%";
    const QByteArray refused = QByteArray("PA04$DEMO01$$$$RLST$2") + QByteArray(9, '$') + "^^*%";
    // The second page fails in two ways: by a refusal, or because the script has run out. The
    // first page's two numbers stay in the list both times, so a caller must go by the return
    // value and not by the list.
    for (const QByteArrayList& answers : {QByteArrayList{first, refused}, QByteArrayList{first}}) {
        kyxtest::ScriptedHost scripted(answers); // without a second answer the exchange itself fails
        ASSERT_NO_FATAL_FAILURE(UsePeer(ScriptedConfig(scripted)));
        QStringList list;
        EXPECT_FALSE(SendRecoverList(host.get(), QDate(), QDate(), QStringLiteral("A"), list, false, log))
            << answers.size();
        EXPECT_EQ(list.size(), 2);
        EXPECT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
        // The log is shared by both passes and must be emptied for the count of one to hold again.
        logged.clear();
        BackToTheSimulator();
    }
}

TEST_F(RecoverListTest, FailedExchangeIsLoggedUnattended)
{
    sim.fault(QStringLiteral("drop"));
    QStringList list;
    EXPECT_FALSE(SendRecoverList(host.get(), QDate(), QDate(), QStringLiteral("A"), list, false, log));
    // With the attended flag false, the failure goes to the log as a single line. Only the fixed
    // beginning is compared, since the status value follows it.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(
        QStringLiteral("Recovery Process: SendRecoverListRec: SendRecord failed. TVantrelReturn status: ")));
}

} // namespace
