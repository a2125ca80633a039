// The end of the program asked by a signal: the main window closes as File > Exit closes it, once a posting under
// way is recorded and the dialogs over the window are closed; a dialog that cannot close yet holds the end until it
// can, and a window that refuses its close keeps the program running. Nothing waits for a person: a question that a
// close asks and a box that the posting raised are closed as their Esc closes them, or answered as an unattended run
// answers them where the box says so; and a wait of the window's own thread on the database server, which takes no
// events, is reached by the signal itself.
#include "ProgramEnd.h"
#include "integration/AIDmsConversation.h"
#include "integration/AcctFixture.h"
#include "integration/DmsPeer.h"
#include "platform/ui/DialogService.h"
#include "platform/wait/EndHold.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <csignal>
#include <QTimer>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{

// Waits for the condition while the event loop turns, up to a generous deadline.
bool Within(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// Nothing to wait for: the event loop turns for half a second, long enough for an end that is not held back to
// have happened, to show that it does not.
void Turn()
{
    QTest::qWait(500);
}

class Window : public QMainWindow
{
public:
    bool refuse = false;
    std::function<void()> closing; // what the close finds, when it is not refused

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuse) {
            event->ignore();
            return;
        }
        if (closing)
            closing();
        QMainWindow::closeEvent(event);
    }
};

// A box as the program's message boxes are: its Esc presses No, or OK when that is its only button.
int Ask(QWidget* parent, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"), buttons, parent);
    return box.exec();
}

// A box nobody closed after longer than the test waits for anything is closed as its Esc closes it, and noted, so
// that a test whose end waits for a person fails instead of hanging.
class Rescue
{
public:
    Rescue()
    {
        m_timer.setInterval(12000);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                stuck = true;
                box->close();
            }
        });
        m_timer.start();
    }
    bool stuck = false;

private:
    QTimer m_timer;
};

// A dialog whose close asks whether to go on: Yes keeps it open, No closes it (as the template editors do).
class AskingDialog : public QDialog
{
public:
    using QDialog::QDialog;
    QList<int> answers;
    void reject() override
    {
        answers << Ask(this, QMessageBox::Yes | QMessageBox::No);
        if (answers.last() == QMessageBox::No)
            QDialog::reject();
    }
};

// A dialog that cannot be closed while its work runs (as the daily pass's window).
class BusyDialog : public QDialog
{
public:
    bool busy = true;
    int refused = 0; // closes turned away while busy
    void reject() override
    {
        if (busy)
            ++refused;
        else
            QDialog::reject();
    }
};

// A posting of one day to a DMS on loopback, as the dialog runs it with the clerk at the desk.
struct AttendedPosting : accttest::AcctFixture {
    static inline const QString kDay = QStringLiteral("03/09/2026");
    TVantrelDmsSocket socket;
    TDmsConversation dms{socket, {}};
    std::unique_ptr<TdmdAI> data;
    std::unique_ptr<TAIAcctgTrans> run;

    explicit AttendedPosting(quint16 port)
    {
        data = std::make_unique<TdmdAI>(env());
        data->OpenTables();
        data->Update(TdmdAI::AdpAcctgIntrfc, data->Rows(TdmdAI::AdpAcctgIntrfc).first().RowId,
                     {{QStringLiteral("HostDmsIpAddress"), QStringLiteral("127.0.0.1")},
                      {QStringLiteral("PortNumber"), QString::number(port)},
                      {QStringLiteral("TimeOut"), 5},
                      {QStringLiteral("LoginName"), QStringLiteral("CLERK")}});
        static struct NoHost : IAcctHost {
            int SendAcctTable(const QString&, const QString&, const QString&, QString&) override { return 1; }
            int GetAcctTable(const QString&, const QString&, const QString&, QString&) override { return 1; }
            int GeneratePosting(const QString&, const QString&, const QString&, const QStringList&, QString&) override
            {
                return 1;
            }
        } noHost;
        TAIRunContext context;
        context.Data = data.get();
        context.Host = &noHost;
        context.ExchangePath = dir.path();
        context.Now = [this] { return QDateTime(today, QTime(9, 0)); };
        run = std::make_unique<TAIAcctgTrans>(context);
        run->CompleteDate = kDay;
        run->PostingOption = QStringLiteral("S");
        run->PostingOptionMsg = QStringLiteral("Saving");
        const QByteArray head = "<?xml version=\"1.0\"?>\n";
        dir.write(QStringLiteral("AI_PST_START_Request.xml"), head + "<StartWIP Company=\"DEMO01\"/>");
        dir.write(QStringLiteral("AI_PST_DETAIL_Request.xml"),
                  head + "<TransWIP TransID=\"sTransIDs\"><Line/></TransWIP>");
        dir.write(QStringLiteral("AI_PST_ERROR_Request.xml"), head + "<ErrWIP TransID=\"sTransIDs\"/>");
        dir.write(QStringLiteral("AI_PST_COMMIT_Request.xml"),
                  head + "<PostWIP TransID=\"sTransIDs\" Action=\"Remove\"/>");
    }
    QString status()
    {
        return scalar(QStringLiteral("select Status from AIPostStatus where VoucherDate = '%1'").arg(kDay));
    }
};

} // namespace

TEST(ProgramEnd, EachEndSignalClosesTheMainWindow)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Window main;
        main.show();
        TProgramEnd end([&main] { return &main; });
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(Within([&] { return !main.isVisible(); })) << signal;
        EXPECT_FALSE(end.Asked());
    }
}

// The end waits for the posting under way and closes the window once it is recorded; the dialogs go first.
TEST(ProgramEnd, APostingUnderWayFinishesFirst)
{
    Window main;
    main.show();
    QDialog over(&main);
    over.setModal(true);
    over.show();
    TProgramEnd end([&main] { return &main; });
    auto posting = std::make_unique<kyx::TEndHold>();
    std::raise(SIGTERM);
    Turn();
    EXPECT_TRUE(main.isVisible()) << "the end did not wait for the posting";
    EXPECT_TRUE(over.isVisible());
    posting.reset();
    EXPECT_TRUE(Within([&] { return !main.isVisible(); }));
    EXPECT_FALSE(over.isVisible());
}

TEST(ProgramEnd, ADialogThatCannotCloseYetHoldsTheEnd)
{
    Window main;
    main.show();
    BusyDialog pass;
    pass.setModal(true);
    pass.show();
    TProgramEnd end([&main] { return &main; });
    end.Ask();
    ASSERT_TRUE(Within([&] { return pass.refused > 0; })) << "the end never tried to close the dialog";
    EXPECT_TRUE(pass.isVisible());
    EXPECT_TRUE(main.isVisible());
    pass.busy = false;
    EXPECT_TRUE(Within([&] { return !main.isVisible(); }));
    EXPECT_FALSE(pass.isVisible());
}

// As with File > Exit, a window that refuses to close keeps the program running; an end asked while the start is not
// over (no window to close yet) stays asked for the start to see.
TEST(ProgramEnd, ARefusedCloseKeepsTheProgramAndTheStartSeesTheEndAsked)
{
    Window main;
    main.refuse = true;
    main.show();
    {
        TProgramEnd end([&main] { return &main; });
        end.Ask();
        // The end is no longer asked once the window has turned it away.
        ASSERT_TRUE(Within([&] { return !end.Asked(); }));
        EXPECT_TRUE(main.isVisible());
    }
    TProgramEnd starting([] { return nullptr; });
    starting.Ask();
    Turn();
    EXPECT_TRUE(starting.Asked());
}

// A close that asks a question is not left waiting for a person: the question is closed as its Esc closes it (No),
// and the end goes on.
TEST(ProgramEnd, AQuestionAClosingDialogAsksIsAnsweredAsItsEscAnswersIt)
{
    Window main;
    main.show();
    AskingDialog editor(&main);
    editor.setModal(true);
    editor.show();
    TProgramEnd end([&main] { return &main; });
    Rescue rescue;
    QElapsedTimer took;
    took.start();
    std::raise(SIGTERM);
    EXPECT_TRUE(Within([&] { return !main.isVisible(); }));
    EXPECT_FALSE(rescue.stuck) << "the question waited for a person";
    std::cout << "the end took " << took.elapsed() << " ms" << std::endl;
    EXPECT_EQ(editor.answers, QList<int>{QMessageBox::No});
    EXPECT_FALSE(editor.isVisible());
}

// A box the posting raised while the end waits for it is closed, so that the posting goes on to record its outcome;
// the window closes only after that.
TEST(ProgramEnd, ABoxThePostingRaisedIsClosedAndThePostingRecordedBeforeTheWindowCloses)
{
    Window main;
    bool recorded = false, recordedAtClose = false;
    main.closing = [&] { recordedAtClose = recorded; };
    main.show();
    TProgramEnd end([&main] { return &main; });
    Rescue rescue;
    int answer = -1;
    QTimer::singleShot(0, &main, [&] {
        const kyx::TEndHold posting;
        QTimer::singleShot(0, &main, [] { std::raise(SIGTERM); }); // once the box shows
        answer = Ask(&main, QMessageBox::Ok);
        recorded = true;
    });
    EXPECT_TRUE(Within([&] { return !main.isVisible(); }));
    EXPECT_FALSE(rescue.stuck) << "the box waited for a person";
    EXPECT_EQ(answer, QMessageBox::Ok);
    EXPECT_TRUE(recordedAtClose) << "the window closed before the posting recorded its outcome";
}

// The DMS found errors in the day's entry and the posting asks whether to keep it there when the system shuts down:
// nobody is there to answer, and the question is answered as an unattended run answers it. The entry stays on the
// DMS with its errors (no removal goes to it), and the day's row says so.
TEST(ProgramEnd, AShutdownWhileThePostingAsksWhetherToRetainTheEntryKeepsItOnTheDms)
{
    accttest::DmsPeer peer({{R"(<StartWIP RtnCode="0" ErrorCode="0" TransID="SRC*7*JE123"/>)",
                             "<TransWIP><RtnCode>1</RtnCode><CreditAmt>-1</CreditAmt><DebitAmt>1</DebitAmt></TransWIP>",
                             "<ErrWIP><ErrCnt>1</ErrCnt><ErrMsg>ACCOUNT 4000 CLOSED</ErrMsg></ErrWIP>"},
                            {"<PostWIP><RtnCode>0</RtnCode></PostWIP>"}});
    AttendedPosting posting(peer.port());
    TDialogService& dialogs = TDialogService::Instance();
    dialogs.SetMode(TDialogService::Mode::Interactive);
    const auto scripted = qScopeGuard([&dialogs] { dialogs.SetMode(TDialogService::Mode::Scripted); });
    Window main;
    main.show();
    TProgramEnd end([&main] { return &main; });
    Rescue rescue;
    QString asked;
    bool recorded = false;
    QTimer shutdown; // the system shuts down once the question is up
    QObject::connect(&shutdown, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            shutdown.stop();
            std::raise(SIGTERM);
        }
    });
    QTimer::singleShot(0, &main, [&] {
        const kyx::TEndHold underWay;
        shutdown.start(10);
        posting.dms.ADPPostJournalEntry(*posting.run, AttendedPosting::kDay, false);
        recorded = true;
    });
    EXPECT_TRUE(Within([&] { return !main.isVisible(); }));
    EXPECT_FALSE(rescue.stuck) << "the question waited for a person";
    ASSERT_TRUE(recorded);
    EXPECT_TRUE(asked.contains(QStringLiteral("Retain the transaction on the DMS ?"))) << asked.toStdString();
    EXPECT_EQ(peer.received().size(), 1) << "the entry was removed from the DMS";
    EXPECT_FALSE(posting.run->bTransactionRemoved);
    EXPECT_EQ(posting.status(), QStringLiteral("Posted to WIP with Error(s)"));
}

// The signal reaches a wait of the window's own thread, which takes no event meanwhile: a wait that follows the
// end's breaker ends within the end's grace instead of its own limit; the end refused, the breaker is mended.
TEST(ProgramEnd, TheSignalShortensAWaitOfTheWindowsThreadThatTakesNoEvents)
{
    Window main;
    main.refuse = true;
    main.show();
    TProgramEnd end([&main] { return &main; });
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const pid_t windowThread = pid_t(::syscall(SYS_gettid));
    std::atomic<bool> waiting{false};
    // The signal is sent once the window's thread sleeps in its wait, as a system shutdown finds it.
    std::thread shutdown([&] {
        const auto asleep = [windowThread] {
            std::ifstream stat("/proc/self/task/" + std::to_string(windowThread) + "/stat");
            const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const auto close = text.rfind(") ");
            return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
        };
        QElapsedTimer deadline;
        deadline.start();
        while (!(waiting && asleep()) && deadline.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(::getpid(), SIGTERM);
    });
    QElapsedTimer took;
    took.start();
    waiting = true;
    const kyx::db::SocketWait waited = kyx::db::WaitForSocket(pair[0], true, 60000, nullptr, &end.Ending());
    const qint64 ms = took.elapsed();
    shutdown.join();
    std::cout << "the wait took " << ms << " ms" << std::endl;
    EXPECT_EQ(waited, kyx::db::SocketWait::TimedOut);
    EXPECT_LT(ms, 15000) << "the wait went on to its own limit";
    EXPECT_TRUE(end.Ending().Broken());
    EXPECT_TRUE(Within([&] { return !end.Ending().Broken(); })) << "the refused end left the waits short";
    EXPECT_TRUE(main.isVisible());
    ::close(pair[0]);
    ::close(pair[1]);
}
