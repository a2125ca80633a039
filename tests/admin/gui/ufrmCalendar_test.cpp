// The calendar screen, the appointment dialog and "Reminders" as a clerk uses them: keys, clicks, the views.
#include "admin/calendar/ApptRules.h"
#include "admin/calendar/CalendarFixture.h"
#include "admin/gui/CalendarViews.h"
#include "admin/gui/udlgAlarm.h"
#include "admin/gui/udlgAppointment.h"
#include "admin/gui/ufrmCalendar.h"
#include "platform/report/PrintSpooler.h"
#include "platform/ui/DialogService.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

namespace
{

// Stands in for the printer: it offers one printer, which is also the default, reports success and
// keeps the jobs for the test to read.
class RecordingSpooler : public kyx::report::PrintSpooler
{
public:
    QStringList Printers() const override { return {QStringLiteral("Desk")}; }
    QString DefaultPrinter() const override { return QStringLiteral("Desk"); }
    QStringList InputSlots(const QString&) const override { return {}; }
    bool Submit(const kyx::report::PreparedReport& report, const kyx::report::PrintJob&, QString*) override
    {
        // The report arrives by reference, so a copy is kept for reading after the call has
        // returned.
        jobs.append(report);
        return true;
    }
    QList<kyx::report::PreparedReport> jobs;
};

class CalendarScreenTest : public caltest::CalendarTest
{
protected:
    TDialogService& svc = TDialogService::Instance();
    // Texts of dialogs that opened with no answer queued for them. A test that expects no dialog
    // checks that this is empty.
    QStringList unanswered;
    TfrmCalendar* form = nullptr;

    void SetUp() override
    {
        caltest::CalendarTest::SetUp();
        svc.Reset();
        // Mode and handler are set after the Reset, so that it cannot undo them.
        svc.SetMode(TDialogService::Mode::Scripted);
        svc.SetUnansweredHandler([this](const QString& what) { unanswered.append(what); });
    }
    void TearDown() override
    {
        // The form goes first, while the model it was built on still exists. Deleting a null form
        // is harmless for tests that never call open.
        delete form;
        // Catches a dialog that a test expected and that never came up.
        EXPECT_EQ(svc.PendingAnswers(), 0);
        // The handler captures this fixture, and the service outlives it, so the handler has to be
        // taken out here.
        svc.SetUnansweredHandler({});
        svc.Reset();
    }
    // A test that needs another time sets the clock before this call, because the screen opens on
    // the clock's day.
    void open()
    {
        form = new TfrmCalendar(ws->model);
        form->resize(1000, 700);
        guitest::ShowActive(*form);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        // Keys go to the control that has the focus inside the form, or to the form itself if none
        // has. Ctrl is the default modifier, so key(Qt::Key_T) means Ctrl+T.
        QTest::keyClick(form->focusWidget() != nullptr ? form->focusWidget() : form, Qt::Key(k), mods);
    }
    // 0 is the day view, 1 the week view and 2 the month view.
    void page(int index) { form->findChild<QTabWidget*>(QStringLiteral("pagCalendar"))->setCurrentIndex(index); }
    template <class T> static T* child(QDialog& d, const char* name)
    {
        return d.findChild<T*>(QString::fromLatin1(name));
    }
    // Counts the stored records of all clerks, straight from the table and not through the model.
    int rows() { return ws->session->SelectValue(QStringLiteral("select count(*) from Appointment")).toInt(); }
};

TEST_F(CalendarScreenTest, OpensOnTodayWithTheClerksAppointmentsInEveryView)
{
    const pim::TAppt a = stored(at(17, 11), at(17, 12));
    stored(at(17, 11), at(17, 12), QStringLiteral("BOB"));
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Calendar"));
    EXPECT_EQ(form->DayView()->FirstDate(), clock.today());
    EXPECT_EQ(form->DayView()->DayCount(), 1);
    // Today is Tuesday 17 June 2031, and the week view starts on the Monday before it.
    EXPECT_EQ(form->WeekView()->FirstDate(), QDate(2031, 6, 16));
    EXPECT_EQ(form->MonthView()->FirstDate(), QDate(2031, 6, 1));
    EXPECT_EQ(form->findChild<QTabWidget*>()->currentIndex(), 0);
    // Clicking the appointment in the day view selects it and enables Edit.
    form->DayView()->SelectAppt(a.KeyId);
    EXPECT_EQ(form->SelectedAppointment(), a.KeyId);
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("actEdit"))->isEnabled());
}

TEST_F(CalendarScreenTest, ARangeOfThreeDaysShowsThreeColumns)
{
    open();
    // Both ends belong to the range: 18, 19 and 20 June make three columns.
    form->Navigator()->SetRange(QDate(2031, 6, 18), QDate(2031, 6, 20));
    EXPECT_EQ(form->DayView()->FirstDate(), QDate(2031, 6, 18));
    EXPECT_EQ(form->DayView()->DayCount(), 3);
}

TEST_F(CalendarScreenTest, CtrlTMovesOnAndDoesNotOpenTheEditor)
{
    const pim::TAppt a = stored(at(17, 11), at(17, 12));
    open();
    form->DayView()->SelectAppt(a.KeyId);
    guitest::Focus(form->DayView());
    key(Qt::Key_T);
    EXPECT_EQ(form->DayView()->FirstDate(), QDate(2031, 6, 18));
    // An editor opened by Ctrl+T would have found no queued answer and left its text here.
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(QLatin1Char('\n')).toStdString();
    key(Qt::Key_S);
    EXPECT_EQ(form->DayView()->FirstDate(), QDate(2031, 6, 17));
    // Edit has its own key.
    form->DayView()->SelectAppt(a.KeyId);
    QString subject;
    // The handler must be queued before the key is sent, since the editor opens and closes within
    // that key press.
    svc.QueueDialog([&](QDialog& d) {
        subject = child<QLineEdit>(d, "edtSubject")->text();
        return int(QDialog::Rejected);
    });
    key(Qt::Key_I);
    EXPECT_EQ(subject, QStringLiteral("CALL DEALER"));
    EXPECT_EQ(rows(), 1); // cancelling an existing appointment keeps it
}

TEST_F(CalendarScreenTest, MonthViewStepsOverTheYearBoundary)
{
    // From December, Ctrl+T leads to 1 January 2032. Two Ctrl+S then go back through December to 1
    // November 2031, so the year has to change in both directions.
    clock.set(QDateTime(QDate(2031, 12, 10), QTime(9, 0)));
    open();
    page(2);
    guitest::Focus(form->MonthView());
    key(Qt::Key_T);
    EXPECT_EQ(form->MonthView()->FirstDate(), QDate(2032, 1, 1));
    EXPECT_EQ(form->Navigator()->RangeFirst(), QDate(2032, 1, 1));
    key(Qt::Key_S);
    key(Qt::Key_S);
    EXPECT_EQ(form->MonthView()->FirstDate(), QDate(2031, 11, 1));
}

TEST_F(CalendarScreenTest, NewInTheWeekViewWithNoDayIsTodayFromNowForHalfAnHour)
{
    open();
    page(1);
    svc.QueueDialog([&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, "edtSubject")->text(), QStringLiteral("NEW APPOINTMENT"));
        EXPECT_EQ(child<QComboBox>(d, "cbxAlarmAdvance")->currentText(), QStringLiteral("15 minutes"));
        EXPECT_FALSE(child<QCheckBox>(d, "chkAlarmEnabled")->isChecked());
        // Calling accept runs the dialog's own OK handling, which the returned value alone would
        // not do.
        d.accept();
        return int(QDialog::Accepted);
    });
    guitest::Focus(form->WeekView());
    key(Qt::Key_N);
    const auto all = ws->model.Appointments(clock.today(), clock.today());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].Start, at(17, 10, 15));
    // With no day picked the start comes from the clock, and 10:15 plus 30 minutes gives 10:45.
    EXPECT_EQ(all[0].End, at(17, 10, 45));
    EXPECT_EQ(rows(), 1);
}

TEST_F(CalendarScreenTest, ANewAppointmentLateInTheEveningEndsAtTheDaysEnd)
{
    // Half an hour from 23:40 would end at 00:10 the next day, so the end is cut to the last
    // second of the 17th.
    clock.set(at(17, 23, 40));
    open();
    page(2);
    svc.QueueDialog([](QDialog& d) {
        d.accept();
        return int(QDialog::Accepted);
    });
    form->findChild<QAction*>(QStringLiteral("actNew"))->trigger();
    const auto all = ws->model.Appointments(clock.today(), clock.today());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].End, QDateTime(clock.today(), QTime(23, 59, 59)));
}

TEST_F(CalendarScreenTest, CancellingANewAppointmentRemovesIt)
{
    open();
    svc.QueueDialog([](QDialog&) { return int(QDialog::Rejected); });
    form->findChild<QAction*>(QStringLiteral("actNew"))->trigger();
    // The new appointment must be gone from the table as well as from the model, which is asked
    // separately below.
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(ws->model.Appointments(clock.today(), clock.today()).isEmpty());
}

TEST_F(CalendarScreenTest, TheDayViewSelectionGivesTheNewAppointmentsTimes)
{
    open();
    // Cells are half hours counted from midnight: cell 18 starts at 18 x 30 = 540 minutes, 09:00.
    // Cell 20 starts at 10:00 and is itself selected, so the end is 10:30.
    form->DayView()->SelectCells(QDate(2031, 6, 17), QDate(2031, 6, 17), 18, 20); // 09:00 .. 10:30
    svc.QueueDialog([](QDialog& d) {
        d.accept();
        return int(QDialog::Accepted);
    });
    // True makes a new appointment from the selected cells; false, used elsewhere, edits the
    // selected appointment.
    form->OpenAppointment(true);
    const auto all = ws->model.Appointments(clock.today(), clock.today());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].Start, at(17, 9));
    EXPECT_EQ(all[0].End, at(17, 10, 30));
}

TEST_F(CalendarScreenTest, TheDialogKeepsTheEndAfterTheStartAndChecksAgainOnOk)
{
    const pim::TAppt a = stored(at(17, 11), at(17, 12), {}, 100, true);
    open();
    form->DayView()->SelectAppt(a.KeyId);
    svc.QueueDialog([&](QDialog& d) {
        EXPECT_EQ(child<QComboBox>(d, "cbxAlarmAdvance")->currentText(), QStringLiteral("0 minutes"));
        // The old end of 12:00 now lies before the start, so the dialog moves it along, but no
        // further than 23:59:59 of the same day.
        child<QTimeEdit>(d, "edtStartTime")->setTime(QTime(23, 45));
        EXPECT_EQ(child<QTimeEdit>(d, "edtEndTime")->time(), QTime(23, 59, 59));
        // An end date left on the 17th would lie before the new start, so it follows to the 19th.
        child<QDateEdit>(d, "edtStartDate")->setDate(QDate(2031, 6, 19));
        EXPECT_EQ(child<QDateEdit>(d, "edtEndDate")->date(), QDate(2031, 6, 19));
        // Moved back by hand before the start: OK refuses it and the dialog stays.
        child<QTimeEdit>(d, "edtEndTime")->setTime(QTime(8, 0));
        d.accept();
        // The end of 08:00 on the 19th is before the start at 23:45, so accept shows the message
        // and leaves the result at 0. The second accept below, with 23:50, goes through.
        EXPECT_EQ(d.result(), 0);
        child<QTimeEdit>(d, "edtEndTime")->setTime(QTime(23, 50));
        // Entry 5 of the list stands for 60 minutes, the value read back from the store at the
        // end.
        child<QComboBox>(d, "cbxAlarmAdvance")->setCurrentIndex(5);
        d.accept();
        return d.result();
    });
    // Queued after the dialog's handler, because this message comes up while that dialog is
    // already open.
    svc.QueueAnswer(mrOk, pim::EndsBeforeStart);
    form->OpenAppointment(false);
    const auto back = ws->store.Read(a.KeyId, QStringLiteral("ANN"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Start, at(19, 23, 45));
    EXPECT_EQ(back->End, at(19, 23, 50));
    EXPECT_EQ(back->AlarmAdvance, 60);
}

TEST_F(CalendarScreenTest, DeleteAsksAndNeedsASelection)
{
    const pim::TAppt a = stored(at(17, 11), at(17, 12));
    open();
    // With nothing selected there is just this message and no question. Each later call gets one
    // answer: No keeps the row, Yes deletes it.
    svc.QueueAnswer(mrOk, QStringLiteral("Please select an appointment to delete."));
    form->DeleteAppointment();
    form->DayView()->SelectAppt(a.KeyId);
    svc.QueueAnswer(mrNo, QStringLiteral("Are you sure you want to delete the selected appointment?"));
    form->DeleteAppointment();
    EXPECT_EQ(rows(), 1);
    svc.QueueAnswer(mrYes, QStringLiteral("Are you sure you want to delete the selected appointment?"));
    form->DeleteAppointment();
    EXPECT_EQ(rows(), 0);
    // The deleted key must not stay selected, or the next edit or delete would aim at an
    // appointment that is gone.
    EXPECT_TRUE(form->SelectedAppointment().isEmpty());
}

TEST_F(CalendarScreenTest, PrintSendsTheDaysToThePrinter)
{
    // Shared ownership lets the test read the jobs after the spooler has been taken out again.
    auto spooler = std::make_shared<RecordingSpooler>();
    kyx::report::SetSpooler(spooler);
    const pim::TAppt a = stored(at(17, 11), at(17, 12));
    open();
    form->DayView()->SelectAppt(a.KeyId);
    form->findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
    // Taken out before the checks: a failing ASSERT leaves the test at once and would leave this
    // spooler in place for later tests.
    kyx::report::SetSpooler(nullptr);
    ASSERT_EQ(spooler->jobs.size(), 1);
    EXPECT_TRUE(spooler->jobs[0].Dump().contains(QStringLiteral("11:00 CALL DEALER")));
}

TEST_F(CalendarScreenTest, RemindersListsDueAppointmentsAndHidesWhenEmpty)
{
    const pim::TAppt a = stored(at(17, 10, 30), at(17, 11));
    const pim::TAppt b = stored(at(17, 10, 20), at(17, 11), {}, 15);
    TdlgAlarm dialog(ws->model, ws->reminders);
    QObject::connect(&ws->alarm, &pim::TPimAlarm::Reminded, &dialog, &TdlgAlarm::AddAppt);
    // Called by hand, so the test waits for no timer. The signal reaches AddAppt directly, and the
    // dialog is up when Check returns.
    ws->alarm.Check();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reminders"));
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvwAppt"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("CALL DEALER"));
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("cbxSnooze"))->currentText(), QStringLiteral("15 minutes"));
    // Snooze takes one entry off the list and Dismiss the other. The list is then empty, which
    // hides the dialog.
    dialog.findChild<QPushButton*>(QStringLiteral("btnSnooze"))->click();
    EXPECT_EQ(list->topLevelItemCount(), 1);
    dialog.findChild<QPushButton*>(QStringLiteral("btnDismiss"))->click();
    EXPECT_FALSE(dialog.isVisible());
    ws->alarm.Check();
    // Adding the two flags counts the dismissed appointments without depending on which entry each
    // button acted on.
    EXPECT_EQ(ws->store.Read(a.KeyId, QStringLiteral("ANN"))->Persistent
                  + ws->store.Read(b.KeyId, QStringLiteral("ANN"))->Persistent,
              1); // one dismissed and stored, one snoozed
}

// A reminder comes up in front of the main window, tied to it and centred over it, not at the screen's corner.
TEST_F(CalendarScreenTest, RemindersComeUpInFrontOfTheMainWindow)
{
    stored(at(17, 10, 30), at(17, 11));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    QRect area({0, 0}, QSize(500, 400));
    // The main window sits 40 and 30 pixels off the screen's centre, so a reminder centred on the
    // screen instead would miss the one-pixel tolerance below.
    area.moveCenter(screen.center() + QPoint(40, 30));
    main.setGeometry(area);
    guitest::ShowActive(main);
    TdlgAlarm dialog(ws->model, ws->reminders);
    QObject::connect(&ws->alarm, &pim::TPimAlarm::Reminded, &dialog, &TdlgAlarm::AddAppt);
    ws->alarm.Check();
    ASSERT_TRUE(dialog.isVisible());
    // A widget has a window handle only once its native window exists, and the next line
    // dereferences it.
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), main.windowHandle());
    EXPECT_TRUE(screen.contains(dialog.frameGeometry()));
    const QPoint offCentre = dialog.frameGeometry().center() - main.frameGeometry().center();
    // One pixel is allowed because the centre of a rectangle is rounded to whole pixels.
    EXPECT_LE(std::abs(offCentre.x()), 1);
    EXPECT_LE(std::abs(offCentre.y()), 1);
}

} // namespace

// The appointment and reminder dialogs keep every control, its caption, its label and its place in the tab order.
TEST_F(CalendarScreenTest, TheAppointmentAndReminderDialogsKeepTheirControlsInTabOrder)
{
    TdlgAppointment appointment(ws->model);
    TdlgAlarm alarm(ws->model, ws->reminders);
    // The ampersand marks the shortcut letter, so a changed shortcut fails here as well as a
    // changed caption. The reminder dialog has no label tied to a control, hence its empty list.
    const struct {
        QWidget* dialog;
        QStringList focusOrder, labels;
    } cases[] = {
        {&appointment,
         {"edtSubject", "edtStartDate", "edtStartTime", "edtEndDate", "edtEndTime", "chkAlarmEnabled '&Reminder:'",
          "cbxAlarmAdvance", "btnOK 'OK'", "btnCancel 'Cancel'"},
         {"&Start Time:>edtStartDate", "&End Time:>edtEndDate", "Subject:>edtSubject"}},
        {&alarm,
         {"lvwAppt", "cbxSnooze", "btnOpenItem '&Open Item'", "btnDismiss '&Dismiss'", "btnDismissAll 'Dismiss &All'",
          "btnSnooze '&Snooze'"},
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(guitest::FocusOrder(*c.dialog), c.focusOrder) << c.dialog->objectName().toStdString();
        EXPECT_EQ(guitest::LabelBuddies(*c.dialog), c.labels) << c.dialog->objectName().toStdString();
    }
}
