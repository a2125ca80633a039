// The clerk's calendar: opened from the menu, appointments made with the keys and stored, seen in the day,
// week and month views, reminded within the alarm's ten seconds and dismissed for good, printed, and deleted.
#include "JourneyDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace
{

using namespace journey;

// Runs the query afresh on each call, so a WaitFor around it sees what the program has stored
// since the last poll. The order by date and start time fixes the indexes used below: the 10:15
// appointment is row 0 and the 13:00 one is row 1.
QList<QVariantMap> Appointments(Workstation& ws)
{
    return Rows(ws.DatabaseWith(QStringLiteral("Appointment")),
                QStringLiteral("SELECT * FROM Appointment ORDER BY StartDate, StartTime"));
}

// Clicks the day view where its half-hour row `row` (counted from midnight) shows, in the first day's column.
void ClickDayRow(QWidget* day, int row)
{
    const int top = 12; // the view opens at 06:00
    // The 20 pixels are the strip above the first row, and 36 half-hours reach from 06:00 to
    // midnight. With a height of 760, a row is 740 / 36 = 20 pixels, so row 21 (10:30) is clicked
    // at 20 + 9 * 20 + 10 = 210, its middle.
    const int rowHeight = (day->height() - 20) / 36;
    QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(60, 20 + (row - top) * rowHeight + rowHeight / 2));
    QApplication::processEvents();
}

TEST(Calendar, AnAppointmentMadeRemindedPrintedAndDeleted)
{
    Workstation ws;
    // Snapshots taken while the program runs and checked after it ends. A failed ASSERT inside the
    // lambda leaves only the lambda, so these may still be empty below; the size checks come
    // before any indexing.
    QList<QVariantMap> made, dismissed, deleted;
    QString printed;
    const int code = ws.Run([&](TfrmParent& main) {
        QWidget* form = OpenFromMenu(main, QStringLiteral("Calendar"), QStringLiteral("frmCalendar"));
        ASSERT_NE(form, nullptr) << "the calendar did not open";
        QWidget* day = form->findChild<QWidget*>(QStringLiteral("jdyCalendar"));
        Shot(form, QStringLiteral("calendar-1-empty-day"));

        // Ctrl+N on the day view with nothing selected: from now (10:15) for half an hour.
        ws.Modals().Expect(QStringLiteral("dlgAppointment"), {}, [](QWidget* w) {
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtSubject")), QStringLiteral("pick up plates"), false);
            Click(w->findChild<QCheckBox*>(QStringLiteral("chkAlarmEnabled")));
            // Differs from the 15 minutes stored for the second appointment, where the box is left
            // alone, so the check on 30 shows that the choice was saved.
            Choose(w->findChild<QComboBox*>(QStringLiteral("cbxAlarmAdvance")), QStringLiteral("30 minutes"));
            Shot(w, QStringLiteral("calendar-2-appointment-dialog"));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        Focus(day);
        Key(day, Qt::Key_N, Qt::ControlModifier);
        // The emptiness test must come first, as indexing an empty list is invalid.
        WaitFor([&] { return !Appointments(ws).isEmpty() && Appointments(ws)[0].value("AlarmEnabled").toInt() == 1; },
                5000);
        // A second one over the cells dragged from 13:00 to 13:59.
        ws.Modals().Expect(QStringLiteral("dlgAppointment"), {}, [](QWidget* w) {
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtSubject")), QStringLiteral("dealer 12 title work"), false);
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        Focus(day);
        const int rowHeight = (day->height() - 20) / 36;
        // Same geometry as ClickDayRow, so the two must change together. Row 26 is 13:00 and row
        // 27 is 13:30; the selection includes the whole of row 27, which makes the end 14:00.
        const auto rowY = [&](int row) { return 20 + (row - 12) * rowHeight + rowHeight / 2; };
        QTest::mousePress(day, Qt::LeftButton, {}, QPoint(300, rowY(26)));
        // The move is built by hand to carry the left button as held, which marks it as a drag;
        // the changed button is NoButton, as for any Qt move event. sendEvent delivers it before
        // the release follows.
        QMouseEvent drag(QEvent::MouseMove, QPointF(300, rowY(27)), day->mapToGlobal(QPointF(300, rowY(27))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(day, &drag);
        QTest::mouseRelease(day, Qt::LeftButton, {}, QPoint(300, rowY(27)));
        Key(day, Qt::Key_N, Qt::ControlModifier);
        WaitFor([&] { return Appointments(ws).size() == 2; }, 5000);
        // Taken before the reminder is answered, so Dismissed is still 0 here.
        made = Appointments(ws);
        Shot(form, QStringLiteral("calendar-3-day"));
        auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pagCalendar"));
        pages->setCurrentIndex(1);
        Shot(form, QStringLiteral("calendar-4-week"));
        pages->setCurrentIndex(2);
        Shot(form, QStringLiteral("calendar-5-month"));
        // Back to the day page, since the clicks and keys below go to the day view.
        pages->setCurrentIndex(0);

        // Due since 09:45: "Reminders" shows within the alarm's ten seconds; Dismiss silences it for good.
        auto* reminders = WaitFind(QStringLiteral("dlgAlarm"), 15000);
        ASSERT_NE(reminders, nullptr) << "no reminder";
        Shot(reminders, QStringLiteral("calendar-6-reminders"));
        EXPECT_EQ(reminders->findChild<QTreeWidget*>()->topLevelItem(0)->text(0), QStringLiteral("PICK UP PLATES"));
        Click(reminders->findChild<QPushButton*>(QStringLiteral("btnDismiss")));
        // value(0) gives an empty map when there is no row, so the poll simply goes on.
        WaitFor([&] { return Appointments(ws).value(0).value("Dismissed").toInt() == 1; }, 15000);
        EXPECT_FALSE(reminders->isVisible());
        dismissed = Appointments(ws);

        // Printed with the appointment selected in the day view.
        Focus(day);
        // Row 21 covers 10:30 to 11:00 and so meets the second half of the 10:15 to 10:45
        // appointment. The delete further down relies on this same selection.
        ClickDayRow(day, 21);
        Key(day, Qt::Key_P, Qt::ControlModifier);
        WaitFor([&] { return !ws.Prints().isEmpty(); }, 10000);
        // Without a print, last() would be called on an empty list; printed then stays empty and
        // the check on its text fails.
        if (!ws.Prints().isEmpty())
            printed = PdfText(ws.Prints().last());

        // Delete asks first.
        ws.Modals().Expect({}, QStringLiteral("Are you sure you want to delete the selected appointment?"),
                           Press(QStringLiteral("Yes")));
        Key(day, Qt::Key_D, Qt::ControlModifier);
        WaitFor([&] { return Appointments(ws).size() == 1; }, 5000);
        deleted = Appointments(ws);
        Key(day, Qt::Key_X, Qt::ControlModifier);
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[1].value("Description").toString(), QStringLiteral("DEALER 12 TITLE WORK"));
    EXPECT_EQ(made[1].value("StartTime").toString(), QStringLiteral("13:00:00"));
    EXPECT_EQ(made[1].value("EndTime").toString(), QStringLiteral("14:00:00"));
    EXPECT_EQ(made[1].value("AlarmEnabled").toInt(), 0);
    EXPECT_EQ(made[1].value("AlarmAdvance").toInt(), 15);
    EXPECT_EQ(made[0].value("UserId").toString(), QStringLiteral("CLERK1"));
    EXPECT_EQ(made[0].value("Description").toString(), QStringLiteral("PICK UP PLATES"));
    // The exact date and times hold only while the program's clock reads 10:15 on this day.
    EXPECT_EQ(made[0].value("StartDate").toString(), QStringLiteral("2026-12-14"));
    EXPECT_EQ(made[0].value("StartTime").toString(), QStringLiteral("10:15:00"));
    EXPECT_EQ(made[0].value("EndTime").toString(), QStringLiteral("10:45:00"));
    EXPECT_EQ(made[0].value("AlarmAdvance").toInt(), 30);
    EXPECT_EQ(made[0].value("Dismissed").toInt(), 0);
    ASSERT_EQ(dismissed.size(), 2);
    EXPECT_EQ(dismissed[0].value("Dismissed").toInt(), 1);
    // Dismissing one reminder must leave the other appointment's row alone.
    EXPECT_EQ(dismissed[1].value("Dismissed").toInt(), 0);
    EXPECT_TRUE(printed.contains(QStringLiteral("PICK UP PLATES"))) << printed.toStdString();
    ASSERT_EQ(deleted.size(), 1); // the one selected
    EXPECT_EQ(deleted[0].value("Description").toString(), QStringLiteral("DEALER 12 TITLE WORK"));
}

} // namespace
