// The end of the clerk's day: a backup, a restore of it, the daily pass and a restart lose nothing; the deal
// done today stays in the current list.
#include "JourneyDeal.h"
#include "admin/session/AccessCode.h"
#include "platform/ini/IniFile.h"
#include "support/TestClock.h"

#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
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
                        : Rows(db, QStringLiteral("SELECT Control FROM %1 WHERE Control = ?").arg(table), {QLatin1String(kControl)})
                              .size();
}

// The registration list shows the deal.
bool ListShowsDeal(DealDesk& desk)
{
    if (desk.OpenList() == nullptr)
        return false;
    return WaitFor([] {
        auto* grid = Find<QTableView>(QStringLiteral("gridPickList"));
        if (grid == nullptr)
            return false;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString().trimmed() == QLatin1String(kControl))
                return true;
        return false;
    }, 5000);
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
    const QString code = QStringLiteral("%1").arg(*AccessCodeOfDay(key, clock.today(), TAccessVariant::Standard), 8, 10, QLatin1Char('0'));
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
        QTest::qWait(500);
        EXPECT_EQ(desk.Row(QLatin1String(kControl)), saved) << "the restored deal is the one saved";
    });
    ASSERT_FALSE(saved.isEmpty());
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;

    // The daily pass comes due: the next start runs it (its time reached through the program's clock).
    QStringList failedSteps, clippedSteps;
    ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, [&failedSteps, &clippedSteps](QWidget* w) {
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
                        if (QTableWidgetItem* item = marks->item(r, c); item != nullptr && item->data(Qt::UserRole).toBool())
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
    }, -1);
    TProgramHooks late;
    late.now = [&clock] { return QDateTime(clock.today().addDays(1), QTime(3, 31)); };
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        EXPECT_TRUE(ListShowsDeal(desk)) << "the deal done today is in the current list after the daily pass";
    }, late);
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
            EXPECT_EQ(Normal(row.value(QLatin1String(t.column)), t.kind), Normal(saved.value(QLatin1String(t.column)), t.kind))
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

// The program is ended while the daily pass's window waits for the clerk after a pass that went through: the next
// start does not run the day's pass again.
TEST(DayEnd, APassEndedBeforeItsWindowIsClosedIsNotRunAgain)
{
    Workstation ws;
    // The workstation's day, on a clock of the test's own that the next morning can be set on.
    kyxtest::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
    ws.Run([](TfrmParent&) {});
    const QString ini = ws.DataRoot() + QStringLiteral("/XOCONFIG.INI");
    // The pass is set for the small hours of the next day, as the options screen stores it.
    kyx::IniFile(ini).writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("12/15/2026 01:10:00 AM"));
    QByteArray settingsAtTheWait;
    QStringList archivesAtTheWait;
    ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, [&](QWidget* w) {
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
            }
            Click(close);
        });
        poll->start(100);
    }, -1);
    // The next morning, after the pass's time.
    clock.set(QDateTime(clock.today().addDays(1), QTime(3, 31)));
    ws.Run([](TfrmParent&) {});
    ASSERT_FALSE(settingsAtTheWait.isEmpty()) << "the daily pass did not run";
    EXPECT_FALSE(archivesAtTheWait.isEmpty()) << "the daily pass wrote no archive";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(settingsAtTheWait);
    }
    ws.Run([](TfrmParent&) {});
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("dlgOvernight")), 1) << "the day's pass ran again";
    EXPECT_EQ(DayArchives(ws).join(QLatin1Char(' ')).toStdString(), archivesAtTheWait.join(QLatin1Char(' ')).toStdString())
        << "the day's archives were written again";
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();
}

} // namespace
