// The clerk's accounting day: the R&R interface set up in the Options, a deal done with the host, the day posted
// from the "Accounting List" through the simulated host and its R&R journal service, the day's row shown, a
// second posting of the posted day named with its status and refused with Enter, its Delete warned of and
// refused with Enter, and the posting activity report of the day previewed and printed.
#include "JourneyDeal.h"
#include "JourneySetUp.h"
#include "support/TestClock.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <iostream>

namespace
{

using namespace journey;

// The Options as the clerk sets the company's R&R interface up: the interface chosen, then the three values
// the R&R page needs typed (the others keep their defaults), then OK.
void SetUpRrInterface(Workstation& ws, TfrmParent& main)
{
    ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [](QWidget* w) {
        Click(w->findChild<QRadioButton*>(QStringLiteral("rbAcctInterface2")));
        WaitFind<QLineEdit>(QStringLiteral("dbedProcSysID"));
        auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
        EXPECT_EQ(Plain(tabs->tabText(tabs->currentIndex())).contains(QStringLiteral("R")), true);
        Type(Find<QLineEdit>(QStringLiteral("dbedProcSysID")), QStringLiteral("SIMSYS01"));
        Type(Find<QLineEdit>(QStringLiteral("dbedHostDmsIpAddress")), QStringLiteral("127.0.0.1"));
        Type(Find<QLineEdit>(QStringLiteral("dbedBranchNo")), QStringLiteral("01"));
        Shot(w, QStringLiteral("accounting-1-options-rr"));
        Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
    });
    main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
    WaitForRest();
}

// The run dialog: the clerk waits until its OK can be pressed, reads its last line and presses it.
std::function<void(QWidget*)> CloseRunWhenDone(QString& lastLine)
{
    return [&lastLine](QWidget* w) {
        auto* poll = new QTimer(w);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll, &lastLine] {
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("btnOK"));
            if (ok == nullptr || !ok->isEnabled())
                return;
            poll->stop();
            if (auto* line = w->findChild<QLabel*>(QStringLiteral("CommPanel")))
                lastLine = line->text();
            Shot(w, QStringLiteral("accounting-3-run"));
            Click(ok);
        });
        poll->start(100);
    };
}

TEST(AccountingList, DayPostedThroughTheSimulatedDmsListedRefusedAgainAndReported)
{
    Workstation ws;
    QString runLine;
    QStringList rowShown;
    int printsBefore = 0;
    QList<QVariantMap> stored;
    ws.Run([&](TfrmParent& main) {
        // The clerk's answers: the posting of the day yes, its second posting no, the host's questions on the deal
        // as a clerk who wants it done.
        ws.Modals().Expect(QStringLiteral("frmAINewPostRequest"), {}, [](QWidget* w) {
            Shot(w, QStringLiteral("accounting-2-new-request"));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        ws.Modals().Expect({}, QStringLiteral("want to CREATE"), Press(QStringLiteral("Yes")));
        ws.Modals().Expect({}, QStringLiteral("was posted already (Posted to DMS)"), [](QWidget* w) {
            Shot(w, QStringLiteral("accounting-4b-repost-question"));
            Press()(w); // Enter: the posted day's question answers No
        });
        ws.Modals().Expect({}, QStringLiteral("is in the DMS already (Posted to DMS)"), [](QWidget* w) {
            Shot(w, QStringLiteral("accounting-4c-delete-posted-day"));
            Press()(w); // Enter: the Delete of the posted day answers No
        });
        ws.Modals().Expect(QStringLiteral("dlgAIAcctgTrans"), {}, CloseRunWhenDone(runLine));
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        KeepForFutureUse(ws.Modals());
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);

        EXPECT_EQ(NavButton(main, QStringLiteral("Accounting")), nullptr) << "no interface yet: no Accounting button";
        SetUpRrInterface(ws, main);
        KeepPostingTemplate(ws.DatabaseWith(QStringLiteral("RrAcctgIntrfc")));
        DealDesk desk(ws, main);
        ASSERT_EQ(desk.CompleteDeal(QLatin1String(kControl)).toStdString(), "T") << "the deal is complete today";

        QToolButton* accounting = NavButton(main, QStringLiteral("Accounting"));
        ASSERT_NE(accounting, nullptr) << "the enabled interface shows the Accounting button";
        Click(accounting);
        QWidget* list = WaitFind(QStringLiteral("frmAIAccountingList"));
        ASSERT_NE(list, nullptr) << "the Accounting button opens the Accounting List";
        auto* grid = list->findChild<QTableWidget*>(QStringLiteral("dbgAccountingList"));
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Store No"));
        EXPECT_EQ(grid->rowCount(), 0);

        Click(list->findChild<QToolButton*>(QStringLiteral("btnNew")));
        ASSERT_TRUE(WaitFor([grid] { return grid->rowCount() == 1; }, 60000)) << "the posted day is listed";
        for (int c = 0; c < grid->columnCount(); ++c)
            rowShown << grid->item(0, c)->text();
        Shot(list, QStringLiteral("accounting-4-list"), true);

        // The posted day again: the question names its status; Enter answers No and leaves it as it is.
        grid->selectRow(0);
        Click(list->findChild<QToolButton*>(QStringLiteral("btnTransmit")));
        WaitForRest();

        // Deleting the posted day would drop the only note that the DMS holds it: the question warns; Enter answers
        // No and keeps it.
        grid->selectRow(0);
        Click(list->findChild<QToolButton*>(QStringLiteral("btnDelete")));
        WaitForRest();
        EXPECT_EQ(grid->rowCount(), 1) << "Enter keeps the posted day";

        // The day's report, previewed, then printed from the preview.
        grid->selectRow(0);
        printsBefore = static_cast<int>(ws.Prints().size());
        Click(list->findChild<QToolButton*>(QStringLiteral("btnDisplay")));
        QWidget* preview = WaitFind(QStringLiteral("frmPreview"));
        ASSERT_NE(preview, nullptr) << "Display previews the posting activity report";
        preview->window()->resize(1000, 800);
        for (QToolButton* b : preview->findChildren<QToolButton*>())
            if (b->toolTip() == QLatin1String("Zoom to page width"))
                Click(b);
        Shot(preview, QStringLiteral("accounting-5-report"), true);
        for (QToolButton* b : preview->findChildren<QToolButton*>())
            if (b->toolTip() == QLatin1String("Print"))
                Click(b);
        WaitFor([&] { return ws.Prints().size() > printsBefore; }, 20000);
        preview->close();
        stored = Rows(ws.DatabaseWith(QStringLiteral("AIPostStatus")), QStringLiteral("SELECT * FROM AIPostStatus"));
    });
    std::cout << "Run: " << runLine.toStdString() << "\nShown:\n  "
              << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("want to CREATE \na posting entry for 12/14/2026 ?")) +
                  ws.Modals().CountShown(QStringLiteral("want to CREATE \ra posting entry for 12/14/2026 ?")),
              1);
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("was posted already (Posted to DMS)")), 1)
        << "the second posting named the day's status, and the run did not ask again";
    const QString deleteWarning = QStringLiteral("The accounting of 12/14/2026 is in the DMS already (Posted to DMS)");
    EXPECT_EQ(ws.Modals().CountShown(deleteWarning), 1) << "the Delete of the posted day warned";

    ASSERT_EQ(stored.size(), 1) << "one row for the day, not a second posting";
    const QVariantMap& row = stored.first();
    EXPECT_EQ(row.value(QStringLiteral("VoucherDate")).toString(), QStringLiteral("12/14/2026"));
    EXPECT_EQ(row.value(QStringLiteral("Status")).toString(), QStringLiteral("Posted to DMS"));
    ASSERT_EQ(rowShown.size(), 7);
    EXPECT_EQ(rowShown.at(2), QStringLiteral("12/14/2026"));
    EXPECT_EQ(rowShown.at(3), row.value(QStringLiteral("DebitAmount")).toString());
    EXPECT_EQ(rowShown.at(5), QStringLiteral("Posted to DMS"));

    const QStringList prints = ws.Prints();
    ASSERT_GT(prints.size(), printsBefore) << "the report was printed from its preview";
    const QString report = PdfText(prints.last());
    EXPECT_TRUE(report.contains(QStringLiteral("DEALER POSTING ACTIVITY REPORTING"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("12/14/2026")));
    EXPECT_TRUE(report.contains(QStringLiteral("Posted to DMS")));
    EXPECT_TRUE(report.contains(QStringLiteral("SO#")));
    EXPECT_TRUE(report.contains(QStringLiteral("TOTAL FEES")));
}

// An ADP company that only validates, its DMS the simulated ADP peer of a second host process, listening on a
// port of this run's, which the test writes into the row the clerk set up (the clerk cannot change the port every
// new row starts with; another program holds that one meanwhile): every question of the list speaks of
// validating, none of creating or posting, and the validated day is listed.
TEST(AccountingList, AnAdpCompanyThatValidatesIsAskedToValidate)
{
    const kyxtest::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
    const TakenPort taken(kAdpRowPort);
    kyxtest::ScratchDir scratch;
    const QString portFile = scratch.file(QStringLiteral("adp.port"));
    kyxtest::HostSimProcess adp({QStringLiteral("--adp-port"), QStringLiteral("0"), QStringLiteral("--adp-port-file"),
                                 portFile, QStringLiteral("--quiet")});
    const QString adpPort = kyxtest::HostSimProcess::waitForPortFile(portFile);
    ASSERT_FALSE(adpPort.isEmpty()) << "the simulated ADP peer did not listen";
    Workstation ws;
    QString runLine;
    QStringList rowShown;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [](QWidget* w) {
            TypeAdpInterface(w, QStringLiteral("VALIDATION ONLY"));
            Shot(w, QStringLiteral("accounting-6-options-adp"));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        ws.Modals().Expect(QStringLiteral("frmAINewPostRequest"), {}, Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, QStringLiteral("want to VALIDATE"), Press(QStringLiteral("Yes")));
        ws.Modals().Expect({}, QStringLiteral("want to VALIDATE"), Press(QStringLiteral("No")));
        ws.Modals().Expect(QStringLiteral("dlgAIAcctgTrans"), {}, CloseRunWhenDone(runLine));
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        KeepForFutureUse(ws.Modals());
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);

        main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        WaitForRest();
        const QString books = ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc"));
        ASSERT_EQ(Rows(books, QStringLiteral("SELECT PortNumber FROM AdpAcctgIntrfc"))
                      .value(0)
                      .value(QStringLiteral("PortNumber"))
                      .toString(),
                  QString::number(kAdpRowPort))
            << "the clerk's new row starts with the port every ADP row names";
        ChangeRows(books, QStringLiteral("UPDATE AdpAcctgIntrfc SET PortNumber = ?"), {adpPort});
        KeepPostingTemplate(books);
        DealDesk desk(ws, main);
        ASSERT_EQ(desk.CompleteDeal(QLatin1String(kControl)).toStdString(), "T") << "the deal is complete today";
        QToolButton* accounting = NavButton(main, QStringLiteral("Accounting"));
        ASSERT_NE(accounting, nullptr) << "the enabled ADP interface shows the Accounting button";
        Click(accounting);
        QWidget* list = WaitFind(QStringLiteral("frmAIAccountingList"));
        ASSERT_NE(list, nullptr);
        auto* grid = list->findChild<QTableWidget*>(QStringLiteral("dbgAccountingList"));
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Company"));
        Click(list->findChild<QToolButton*>(QStringLiteral("btnNew")));
        ASSERT_TRUE(WaitFor([grid] { return grid->rowCount() == 1; }, 60000)) << "the validated day is listed";
        for (int c = 0; c < grid->columnCount(); ++c)
            rowShown << grid->item(0, c)->text();
        Shot(list, QStringLiteral("accounting-7-list-adp"), true);
        grid->selectRow(0);
        Click(list->findChild<QToolButton*>(QStringLiteral("btnTransmit")));
        WaitForRest();
    });
    std::cout << "Run: " << runLine.toStdString() << "\nRow: " << rowShown.join(QLatin1Char('|')).toStdString()
              << "\nShown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("want to VALIDATE")), 2);
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("want to CREATE")), 0);
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("want to POST")), 0);
    ASSERT_EQ(rowShown.size(), 7);
    EXPECT_EQ(rowShown.at(2), QStringLiteral("12/14/2026"));
    EXPECT_EQ(rowShown.at(5), QStringLiteral("Validation Successful")) << runLine.toStdString();
}

} // namespace
