// A posting to the dealer's ADP system that the program's end cut short, and one that it does not: the Accounting
// List names a posting cut short after the DMS opened its entry, never as rejected, and its Transmit asks the DMS
// about that entry and completes it; a day whose detail the DMS answered late and whose removal never reached it
// is asked about, not posted again; a system shutdown (SIGTERM) during a posting ends the program as File > Exit
// does once the posting is recorded. The DMS is the simulated ADP peer of a host process of its own, keeping its
// books in a file.
#include "JourneyDeal.h"
#include "JourneySetUp.h"
#include "support/TestClock.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QToolButton>
#include <csignal>
#include <iostream>

namespace
{

using namespace journey;

// The company's DMS: the simulated ADP peer on a port of this run's (the port every new row names is held by
// another program meanwhile), its books and what it received.
struct Dms {
    explicit Dms(const QStringList& extra = {})
        : taken(kAdpRowPort),
          process(QStringList{QStringLiteral("--adp-port"), QStringLiteral("0"), QStringLiteral("--adp-port-file"),
                              scratch.file(QStringLiteral("adp.port")), QStringLiteral("--adp-log"),
                              scratch.file(QStringLiteral("adp.log")), QStringLiteral("--adp-books"),
                              scratch.file(QStringLiteral("books")), QStringLiteral("--quiet")} +
                  extra),
          port(kyxtest::HostSimProcess::waitForPortFile(scratch.file(QStringLiteral("adp.port"))))
    {
    }
    QStringList Lines(const char* file) const
    {
        return QString::fromUtf8(scratch.read(QLatin1String(file))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList Books() const { return Lines("books"); }
    int Received(const QString& kind) const
    {
        return static_cast<int>(Lines("adp.log").filter(QRegularExpression(QStringLiteral("^") + kind + u' ')).size());
    }

    TakenPort taken;
    kyxtest::ScratchDir scratch;
    kyxtest::HostSimProcess process;
    QString port;
};

// The clerk sets the company's ADP interface up to post to accounting, on the test's DMS, and does a deal that the
// day's posting carries.
void SetUpCompanyAndDeal(Workstation& ws, TfrmParent& main, const Dms& dms)
{
    ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [](QWidget* w) {
        TypeAdpInterface(w, QStringLiteral("POST TO ACCOUNTING"));
        Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
    });
    ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
    KeepForFutureUse(ws.Modals());
    ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
    ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);
    main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
    WaitForRest();
    ChangeRows(ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc")),
               QStringLiteral("UPDATE AdpAcctgIntrfc SET PortNumber = ?"), {dms.port});
    KeepPostingTemplate(ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc")));
    DealDesk desk(ws, main);
    ASSERT_EQ(desk.CompleteDeal(QLatin1String(kControl)).toStdString(), "T") << "the deal is complete today";
}

QWidget* OpenAccountingList(TfrmParent& main)
{
    QToolButton* accounting = NavButton(main, QStringLiteral("Accounting"));
    if (accounting == nullptr)
        return nullptr;
    Click(accounting);
    return WaitFind(QStringLiteral("frmAIAccountingList"));
}

QStringList RowShown(QTableWidget* grid)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(0, c) ? grid->item(0, c)->text() : QString());
    return cells;
}

// The run dialog: pressed OK once it can be.
std::function<void(QWidget*)> OkWhenDone()
{
    return [](QWidget* w) {
        auto* poll = new QTimer(w);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll] {
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("btnOK"));
            if (ok != nullptr && ok->isEnabled()) {
                poll->stop();
                Click(ok);
            }
        });
        poll->start(100);
    };
}

// What a workstation ended just after the DMS's answer to the day's journal header leaves: the entry open on the
// DMS, and the day's row naming it as a posting cut short.
QString EntryOpenedByAPostingCutShort(Workstation& ws, const Dms& dms)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), dms.port.toUShort());
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("<StartWIP Company=\"DEMO01\" Date=\"20261214\"/>\x03");
    QByteArray answer;
    while (!answer.contains('\x03') && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    const QRegularExpressionMatch opened =
        QRegularExpression(QStringLiteral("TransID=\"([^\"]+)\"")).match(QString::fromUtf8(answer));
    const QString transId = opened.captured(1);
    ChangeRows(ws.DatabaseWith(QStringLiteral("AIPostStatus")),
               QStringLiteral("INSERT INTO AIPostStatus (VoucherSeqDate, VoucherDate, TransactionDate, SourceCo, "
                              "Reference, TransactionID, Status, ErrorCount) VALUES ('20261214', '12/14/2026', "
                              "'12/14/2026', ?, ?, ?, 'Posting interrupted', 0)"),
               {transId.section(u'*', 0, 0), transId.section(u'*', 2, 2), transId});
    return transId;
}

} // namespace

// The day's posting was cut short after the DMS opened its entry: the list says so with the entry, Transmit says
// that the DMS is asked about it first, and the run sends that entry the day's detail: the dealer's books hold the
// day once, in that entry.
TEST(PostingCutShort, TheListNamesTheOpenEntryAndItsTransmitCompletesIt)
{
    const kyxtest::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
    const Dms dms;
    ASSERT_FALSE(dms.port.isEmpty()) << "the simulated ADP peer did not listen";
    Workstation ws;
    QString transId;
    QStringList before, after;
    ws.Run([&](TfrmParent& main) {
        SetUpCompanyAndDeal(ws, main, dms);
        transId = EntryOpenedByAPostingCutShort(ws, dms);
        ASSERT_FALSE(transId.isEmpty()) << "the DMS opened no entry";
        ws.Modals().Expect({}, QStringLiteral("The DMS is asked what that entry holds"), [](QWidget* w) {
            Shot(w, QStringLiteral("posting-cut-short-2-question"));
            Press()(w); // Enter: Yes
        });
        ws.Modals().Expect(QStringLiteral("dlgAIAcctgTrans"), {}, OkWhenDone());
        QWidget* list = OpenAccountingList(main);
        ASSERT_NE(list, nullptr);
        // The list may be gone when its question was not the one expected (the Esc that answers it closes it).
        const QPointer<QTableWidget> grid = list->findChild<QTableWidget*>(QStringLiteral("dbgAccountingList"));
        ASSERT_EQ(grid->rowCount(), 1);
        before = RowShown(grid);
        Shot(list, QStringLiteral("posting-cut-short-1-list"), true);
        grid->selectRow(0);
        Click(list->findChild<QToolButton*>(QStringLiteral("btnTransmit")));
        const auto posted = [&grid] {
            return grid && grid->item(0, 5) && grid->item(0, 5)->text().startsWith(u"Posted");
        };
        ASSERT_TRUE(WaitFor(posted, 60000)) << (grid ? RowShown(grid).join(u'|').toStdString() : "the list closed");
        after = RowShown(grid);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    ASSERT_EQ(before.size(), 7);
    EXPECT_EQ(before.at(1), transId.section(u'*', 2, 2)) << "the list names the entry";
    EXPECT_EQ(before.at(5), QStringLiteral("Posting interrupted"));
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("cut short after the DMS opened Journal Entry ") +
                                     transId.section(u'*', 2, 2)),
              1);
    ASSERT_EQ(after.size(), 7);
    EXPECT_EQ(after.at(1), before.at(1));
    EXPECT_EQ(after.at(5), QStringLiteral("Posted to G/L"));
    EXPECT_EQ(dms.Received(QStringLiteral("StartWIP")), 1) << "the run opened a second entry";
    const QStringList books = dms.Books();
    ASSERT_EQ(books.size(), 1) << books.join(u'|').toStdString();
    EXPECT_TRUE(books.first().startsWith(transId + QStringLiteral(" DEMO01 20261214 details=1 lines=1 ")))
        << books.first().toStdString();
}

// The DMS takes the day's detail but answers it after the time-out, and the removal the program then sends never
// reaches it: the list says what is known of the entry, Transmit with Enter posts nothing, and a Yes asks the DMS
// about that entry, which holds the day: the dealer's books hold the day once, in the first entry.
TEST(PostingCutShort, ADayWhoseEntryTheDmsMayHoldIsAskedAboutNotPostedAgain)
{
    const kyxtest::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
    const Dms dms({QStringLiteral("--adp-fault"), QStringLiteral("latedetail,dropremoval")});
    ASSERT_FALSE(dms.port.isEmpty()) << "the simulated ADP peer did not listen";
    Workstation ws;
    QStringList failed, after;
    int startsAfterEnter = -1, askedAfterEnter = -1;
    ws.Run([&](TfrmParent& main) {
        SetUpCompanyAndDeal(ws, main, dms);
        ChangeRows(ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc")),
                   QStringLiteral("UPDATE AdpAcctgIntrfc SET TimeOut = ?"), {3});
        ws.Modals().Expect(QStringLiteral("frmAINewPostRequest"), {}, Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, QStringLiteral("want to CREATE"), Press(QStringLiteral("Yes")));
        ws.Modals().Expect({}, QStringLiteral("did not answer the detail in time"), Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, QStringLiteral("Removal failed: Journal Entry"), Press(QStringLiteral("OK")));
        ws.Modals().Expect(QStringLiteral("dlgAIAcctgTrans"), {}, OkWhenDone(), -1);
        QWidget* list = OpenAccountingList(main);
        ASSERT_NE(list, nullptr);
        const QPointer<QTableWidget> grid = list->findChild<QTableWidget*>(QStringLiteral("dbgAccountingList"));
        Click(list->findChild<QToolButton*>(QStringLiteral("btnNew")));
        const auto statusIs = [&grid](const QString& status) {
            return grid && grid->rowCount() == 1 && grid->item(0, 5) && grid->item(0, 5)->text().startsWith(status);
        };
        ASSERT_TRUE(WaitFor([&] { return statusIs(QStringLiteral("Removal failed")); }, 60000))
            << (grid ? RowShown(grid).join(u'|').toStdString() : "the list closed");
        failed = RowShown(grid);
        // Enter on Transmit's question: the run, were it started, holds the window until its end.
        const QString question = QStringLiteral("Reference JE1001 to the DMS ?");
        ws.Modals().Expect({}, question, Press());
        grid->selectRow(0);
        Click(list->findChild<QToolButton*>(QStringLiteral("btnTransmit")));
        ASSERT_TRUE(WaitFor(
            [&] { return ws.Modals().CountShown(question) == 1 && QApplication::activeModalWidget() == nullptr; },
            60000));
        startsAfterEnter = dms.Received(QStringLiteral("StartWIP"));
        askedAfterEnter = dms.Received(QStringLiteral("ErrWIP"));
        ws.Modals().Expect({}, question, Press(QStringLiteral("Yes")));
        grid->selectRow(0);
        Click(list->findChild<QToolButton*>(QStringLiteral("btnTransmit")));
        ASSERT_TRUE(WaitFor([&] { return statusIs(QStringLiteral("Posted")); }, 60000))
            << (grid ? RowShown(grid).join(u'|').toStdString() : "the list closed");
        after = RowShown(grid);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    ASSERT_EQ(failed.size(), 7);
    EXPECT_EQ(failed.at(1), QStringLiteral("JE1001")) << "the list names the entry";
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("Journal Entry JE1001 of the posting of 12/14/2026 could not be "
                                                    "removed from the DMS: the DMS may hold that entry")),
              2)
        << "Transmit's question did not say what is known of the entry";
    EXPECT_EQ(startsAfterEnter, 1) << "Enter posted the day again";
    EXPECT_EQ(askedAfterEnter, 0) << "Enter reached the DMS";
    ASSERT_EQ(after.size(), 7);
    EXPECT_EQ(after.at(1), QStringLiteral("JE1001"));
    EXPECT_EQ(after.at(5), QStringLiteral("Posted to G/L"));
    EXPECT_EQ(dms.Received(QStringLiteral("StartWIP")), 1) << "the run opened a second entry";
    EXPECT_EQ(dms.Received(QStringLiteral("ErrWIP")), 1) << "the DMS was not asked about the entry";
    const QStringList books = dms.Books();
    ASSERT_EQ(books.size(), 1) << books.join(u'|').toStdString();
    EXPECT_TRUE(books.first().startsWith(QStringLiteral("SIM*1*JE1001 DEMO01 20261214 details=1 lines=1 ")))
        << books.first().toStdString();
}

// The system shuts down (SIGTERM) while the DMS holds the day's detail unanswered: the program finishes the
// posting, records it, and ends as File > Exit ends it, the run dialog and the list closed on the way.
TEST(PostingCutShort, ASystemShutdownDuringAPostingEndsTheProgramOnceThePostingIsRecorded)
{
    const kyxtest::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
    const Dms dms({QStringLiteral("--adp-delay-ms"), QStringLiteral("1500")});
    ASSERT_FALSE(dms.port.isEmpty()) << "the simulated ADP peer did not listen";
    Workstation ws;
    bool raised = false, ended = false;
    const int exitCode = ws.Run([&](TfrmParent& main) {
        SetUpCompanyAndDeal(ws, main, dms);
        ws.Modals().Expect(QStringLiteral("frmAINewPostRequest"), {}, Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, QStringLiteral("want to CREATE"), Press(QStringLiteral("Yes")));
        // The run dialog is left to the end; the shutdown comes once the DMS holds the detail unanswered.
        ws.Modals().Expect(QStringLiteral("dlgAIAcctgTrans"), {}, [&](QWidget* w) {
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [&, poll] {
                if (dms.Received(QStringLiteral("TransWIP")) == 0)
                    return;
                poll->stop();
                raised = std::raise(SIGTERM) == 0;
            });
            poll->start(20);
        });
        QWidget* list = OpenAccountingList(main);
        ASSERT_NE(list, nullptr);
        Click(list->findChild<QToolButton*>(QStringLiteral("btnNew")));
        ended = WaitFor([&main] { return !main.isVisible(); }, 60000);
    });
    EXPECT_TRUE(raised) << "the DMS never got the detail";
    EXPECT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(exitCode, 0);
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    const QList<QVariantMap> status =
        Rows(ws.DatabaseWith(QStringLiteral("AIPostStatus")),
             QStringLiteral("SELECT VoucherDate, Status, TransactionID, DebitAmount FROM AIPostStatus"));
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().value(QStringLiteral("Status")).toString(), QStringLiteral("Posted to G/L"));
    const QStringList books = dms.Books();
    ASSERT_EQ(books.size(), 1) << books.join(u'|').toStdString();
    EXPECT_TRUE(books.first().startsWith(status.first().value(QStringLiteral("TransactionID")).toString() +
                                         QStringLiteral(" DEMO01 20261214 details=1 lines=1 ")))
        << books.first().toStdString();
}
