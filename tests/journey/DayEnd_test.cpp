// The end of the clerk's day: a backup, a restore of it, the daily pass and a restart lose nothing; the deal
// done today stays in the current list.
#include "JourneyDeal.h"
#include "JourneySetUp.h"
#include "admin/session/AccessCode.h"
#include "platform/ini/IniFile.h"
#include "support/TestClock.h"

#include <QComboBox>
#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <iostream>

namespace
{

using namespace journey;

// A file dialog answered by typing the file's name and Enter.
std::function<void(QWidget*)> TypeFileName(const QString& path)
{
    return [path](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
            ADD_FAILURE() << "no file name box";
            return;
        }
        Type(name, path, false);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

int RowsIn(Workstation& ws, const QString& table)
{
    const QString db = ws.DatabaseWith(table);
    return db.isEmpty() ? -1
                        : Rows(db, QStringLiteral("SELECT Control FROM %1 WHERE Control = ?").arg(table),
                               {QLatin1String(kControl)})
                              .size();
}

// The registration list shows the deal.
bool ListShowsDeal(DealDesk& desk)
{
    if (desk.OpenList() == nullptr)
        return false;
    return WaitFor(
        [] {
            auto* grid = Find<QTableView>(QStringLiteral("gridPickList"));
            if (grid == nullptr)
                return false;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                if (grid->model()->index(r, 0).data().toString().trimmed() == QLatin1String(kControl))
                    return true;
            return false;
        },
        5000);
}

TEST(DayEnd, BackupRestoreDailyPassAndRestartLoseNothing)
{
    // A Monday that the journey's deal fits (bought a few days before, insured from the month before); set before the
    // workstation, whose host starts on the clock's day.
    const kyxtest::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
    Workstation ws;
    // Support holds the installation's key and reads the day's code to the clerk for the restore.
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    {
        QDir().mkpath(ws.DataRoot());
        QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[APPLICATION]\r\nSupportKey=" + key.toHex() + "\r\n");
    }
    const QString code = QStringLiteral("%1").arg(*AccessCodeOfDay(key, clock.today(), TAccessVariant::Standard), 8, 10,
                                                  QLatin1Char('0'));
    const QString archive = ws.Scratch(QStringLiteral("backup.zip"));
    QVariantMap saved;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        // The chosen plate and sticker are confirmed as shown.
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        KeepForFutureUse(ws.Modals());
        ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("Backup Completed Successfully"), Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, QStringLiteral("Restore Completed Successfully"), Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, QStringLiteral("The data is now as it was on"), Press(QStringLiteral("OK")));
        ws.Modals().Expect({}, QStringLiteral("The replaced files were kept in"), Press(QStringLiteral("OK")));
        ws.Modals().Expect(QStringLiteral("BackupDlg"), {}, TypeFileName(archive));
        ws.Modals().Expect(QStringLiteral("RestoreDlg"), {}, TypeFileName(archive));
        ws.Modals().Expect(QStringLiteral("TPasswordDialogForm"), {}, [code](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("Password")), code, false);
            Click(w->findChild<QWidget*>(QStringLiteral("OKBtn")));
        });
        DealDesk desk(ws, main);
        QWidget* entry = desk.EnterDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        const auto status = [&] { return desk.StatusOf(QLatin1String(kControl)); };
        desk.TransmitBothSteps(entry, QLatin1String(kControl));
        EXPECT_EQ(status().toStdString(), "T") << "the deal is complete today";
        saved = desk.Row(QLatin1String(kControl));
        main.MdiArea()->closeAllSubWindows();

        QAction* backup = MenuItem(main, QStringLiteral("Backup"));
        ASSERT_NE(backup, nullptr);
        backup->trigger();
        EXPECT_TRUE(WaitFor([&] { return QFileInfo(archive).size() > 0; }, 20000)) << "no backup was written";
        QAction* restore = MenuItem(main, QStringLiteral("Restore"));
        ASSERT_NE(restore, nullptr);
        restore->trigger();
        WaitForRest();
        EXPECT_EQ(desk.Row(QLatin1String(kControl)), saved) << "the restored deal is the one saved";
    });
    ASSERT_FALSE(saved.isEmpty());
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;

    // The daily pass comes due: the next start runs it (its time reached through the program's clock).
    QStringList failedSteps, clippedSteps;
    ws.Modals().Expect(
        QStringLiteral("dlgOvernight"), {},
        [&failedSteps, &clippedSteps](QWidget* w) {
            // The clerk waits for the pass to end, reads its marks and closes the window.
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [w, poll, &failedSteps, &clippedSteps] {
                auto* close = w->findChild<QPushButton*>(QStringLiteral("CloseBtn"));
                if (close == nullptr || !close->isEnabled())
                    return;
                poll->stop();
                if (auto* marks = w->findChild<QTableWidget*>(QStringLiteral("MarkGrid")))
                    for (int r = 0; r < marks->rowCount(); ++r)
                        for (int c = 1; c < marks->columnCount(); ++c)
                            if (QTableWidgetItem* item = marks->item(r, c);
                                item != nullptr && item->data(Qt::UserRole).toBool())
                                if (auto* step = qobject_cast<QLabel*>(marks->cellWidget(r, 0)))
                                    failedSteps << step->text();
                // Every step's caption, bold once the pass is over, reads whole.
                if (auto* marks = w->findChild<QTableWidget*>(QStringLiteral("MarkGrid")))
                    for (int r = 0; r < marks->rowCount(); ++r)
                        if (auto* step = qobject_cast<QLabel*>(marks->cellWidget(r, 0));
                            step != nullptr && step->width() < step->sizeHint().width())
                            clippedSteps << step->text();
                Click(close);
            });
            poll->start(100);
        },
        -1);
    TProgramHooks late;
    late.now = [&clock] { return QDateTime(clock.today().addDays(1), QTime(3, 31)); };
    ws.Run(
        [&](TfrmParent& main) {
            DealDesk desk(ws, main);
            EXPECT_TRUE(ListShowsDeal(desk)) << "the deal done today is in the current list after the daily pass";
        },
        late);
    EXPECT_TRUE(failedSteps.isEmpty()) << "failed steps: " << failedSteps.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(clippedSteps.isEmpty()) << "clipped captions: " << clippedSteps.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(RowsIn(ws, QStringLiteral("Regt")), 1);
    EXPECT_EQ(RowsIn(ws, QStringLiteral("RegtPg")), 0) << "the deal was not archived";

    // A plain restart finds everything as it was.
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        EXPECT_TRUE(ListShowsDeal(desk));
        const QVariantMap row = desk.Row(QLatin1String(kControl));
        for (const Typed& t : TheDeal())
            EXPECT_EQ(Normal(row.value(QLatin1String(t.column)), t.kind),
                      Normal(saved.value(QLatin1String(t.column)), t.kind))
                << t.column;
    });
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();
}

// The day's archives the daily pass wrote, by name, over every company folder.
QStringList DayArchives(Workstation& ws)
{
    QStringList archives;
    QDirIterator files(ws.DataRoot(), {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (QFileInfo(file).dir().dirName() == QLatin1String("Backup"))
            archives << file.mid(ws.DataRoot().size());
    }
    archives.sort();
    return archives;
}

// The documents the dealer's system received, one a line: the kind of each ("ValidUser", "StartWIP",
// "TransWIP" ...) and the journal entry it names.
QStringList ReceivedByTheDms(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How many of the received documents are of that kind.
int Received(const QStringList& documents, const QString& kind)
{
    return static_cast<int>(std::count_if(documents.cbegin(), documents.cend(), [&kind](const QString& line) {
        return line.section(QLatin1Char(' '), 0, 0) == kind;
    }));
}

// The program is ended while the daily pass's window waits for the clerk after a pass that went through and posted
// the day's accounting to the dealer's ADP system: the next start neither runs the day's pass again nor posts the
// day to the dealer's books a second time.
TEST(DayEnd, APassEndedBeforeItsWindowIsClosedIsNotRunAgain)
{
    Workstation ws;
    // The workstation's day, on a clock of the test's own that the next morning can be set on.
    kyxtest::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
    // The dealer's ADP system: the simulated peer of a host process of its own, noting every document it receives,
    // on a port of this run's, which the test writes into the row the clerk sets up (the clerk cannot change the
    // port every new row starts with; another program holds that one meanwhile).
    const TakenPort taken(kAdpRowPort);
    kyxtest::ScratchDir scratch;
    const QString portFile = scratch.file(QStringLiteral("adp.port"));
    const QString dmsLog = scratch.file(QStringLiteral("adp.log"));
    kyxtest::HostSimProcess dms({QStringLiteral("--adp-port"), QStringLiteral("0"), QStringLiteral("--adp-port-file"),
                                 portFile, QStringLiteral("--adp-log"), dmsLog, QStringLiteral("--quiet")});
    const QString dmsPort = kyxtest::HostSimProcess::waitForPortFile(portFile);
    ASSERT_FALSE(dmsPort.isEmpty()) << "the simulated ADP peer did not listen";
    // The clerk sets the company's ADP interface up to post to accounting during the daily pass, then does a deal
    // that the day's posting carries.
    ExpectAdpPassSetUpAndDeal(ws.Modals());
    ws.Run([&](TfrmParent& main) {
        main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        WaitForRest();
        ChangeRows(ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc")),
                   QStringLiteral("UPDATE AdpAcctgIntrfc SET PortNumber = ?"), {dmsPort});
        KeepPostingTemplate(ws.DatabaseWith(QStringLiteral("AdpAcctgIntrfc")));
        DealDesk desk(ws, main);
        QWidget* entry = desk.EnterDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        desk.TransmitBothSteps(entry, QLatin1String(kControl));
        ASSERT_EQ(desk.StatusOf(QLatin1String(kControl)).toStdString(), "T") << "the deal is complete today";
    });
    ASSERT_TRUE(ReceivedByTheDms(dmsLog).isEmpty()) << "the day was posted before its pass";
    const QString ini = ws.DataRoot() + QStringLiteral("/XOCONFIG.INI");
    // The pass is set for the small hours of the next day, as the options screen stores it.
    kyx::IniFile(ini).writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("12/15/2026 01:10:00 AM"));
    QByteArray settingsAtTheWait;
    QStringList archivesAtTheWait;
    QStringList postedAtTheWait;
    ws.Modals().Expect(
        QStringLiteral("dlgOvernight"), {},
        [&](QWidget* w) {
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [&, w, poll] {
                auto* close = w->findChild<QPushButton*>(QStringLiteral("CloseBtn"));
                if (close == nullptr || !close->isEnabled())
                    return;
                poll->stop();
                // What is on disk while the window waits is all a program ended now leaves.
                if (settingsAtTheWait.isEmpty()) {
                    QFile file(ini);
                    if (file.open(QIODevice::ReadOnly))
                        settingsAtTheWait = file.readAll();
                    archivesAtTheWait = DayArchives(ws);
                    postedAtTheWait = ReceivedByTheDms(dmsLog);
                }
                Click(close);
            });
            poll->start(100);
        },
        -1);
    // The next morning, after the pass's time.
    clock.set(QDateTime(clock.today().addDays(1), QTime(3, 31)));
    ws.Run([](TfrmParent&) {});
    ASSERT_FALSE(settingsAtTheWait.isEmpty()) << "the daily pass did not run";
    EXPECT_FALSE(archivesAtTheWait.isEmpty()) << "the daily pass wrote no archive";
    EXPECT_EQ(Received(postedAtTheWait, QStringLiteral("StartWIP")), 1)
        << "the daily pass did not post the day: " << postedAtTheWait.join(QLatin1Char('|')).toStdString();
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(settingsAtTheWait);
    }
    ws.Run([](TfrmParent&) {});
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("dlgOvernight")), 1) << "the day's pass ran again";
    EXPECT_EQ(DayArchives(ws).join(QLatin1Char(' ')).toStdString(),
              archivesAtTheWait.join(QLatin1Char(' ')).toStdString())
        << "the day's archives were written again";
    // The dealer's books got the day's journal entry, its header and its detail, once.
    const QStringList received = ReceivedByTheDms(dmsLog);
    const std::string books = received.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(books, postedAtTheWait.join(QLatin1Char('|')).toStdString())
        << "the dealer's books got more after the pass";
    EXPECT_EQ(Received(received, QStringLiteral("StartWIP")), 1) << books;
    EXPECT_EQ(Received(received, QStringLiteral("TransWIP")), 1) << books;
    const QList<QVariantMap> status =
        Rows(ws.DatabaseWith(QStringLiteral("AIPostStatus")),
             QStringLiteral("SELECT VoucherDate, Status, TransactionID, DebitAmount FROM AIPostStatus"));
    ASSERT_EQ(status.size(), 1) << "one status row for the day";
    EXPECT_EQ(status.first().value(QStringLiteral("VoucherDate")).toString().toStdString(), "12/14/2026");
    EXPECT_EQ(status.first().value(QStringLiteral("Status")).toString().toStdString(), "Posted to G/L");
    EXPECT_EQ(("TransWIP " + status.first().value(QStringLiteral("TransactionID")).toString()).toStdString(),
              received.filter(QRegularExpression(QStringLiteral("^TransWIP "))).value(0).toStdString())
        << "the day's row names the entry the dealer's books hold";
    EXPECT_NE(status.first().value(QStringLiteral("DebitAmount")).toString().toDouble(), 0.0)
        << "the day's deal was not posted";
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();
}

} // namespace
