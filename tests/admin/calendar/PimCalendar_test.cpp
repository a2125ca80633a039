// The calendar's data: reminder periods, loading by range, keys across workstations, per-clerk dismissal of
// broadcast appointments and the reminder states on the set clock.
#include "CalendarFixture.h"
#include "admin/calendar/PimReminders.h"

using caltest::CalendarTest;
using caltest::Workstation;

TEST(ReminderPeriods, MinutesAndIndexesBothWays)
{
    // The pairs are checked in both directions, so an index and its minutes must each lead back to
    // the other.
    const struct {
        int index;
        int minutes;
    } table[] = {{0, 0}, {1, 5}, {4, 30}, {5, 60}, {9, 480}, {10, 1440}, {11, 2880}, {12, 10080}};
    for (const auto& row : table) {
        EXPECT_EQ(pim::ReminderToMinutes(row.index), row.minutes) << row.index;
        EXPECT_EQ(pim::MinutesToReminder(row.minutes), row.index) << row.minutes;
    }
    // Thirteen captions go with the indexes 0 to 12, so 13 is the first index outside the table.
    EXPECT_EQ(pim::ReminderCaptions().size(), 13);
    EXPECT_EQ(pim::ReminderCaptions().at(12), QStringLiteral("1 week"));
    // Outside the table: nothing / the first period; a week stored as five days still reads as a week.
    EXPECT_EQ(pim::ReminderToMinutes(13), 0);
    EXPECT_EQ(pim::ReminderToMinutes(-1), 0);
    EXPECT_EQ(pim::MinutesToReminder(100), 0);
    // 7200 minutes are 5 times 1440, where a full week is 10080. Both give index 12, but index 12
    // gives only 10080 back.
    EXPECT_EQ(pim::MinutesToReminder(7200), 12);
}

TEST_F(CalendarTest, RangeHoldsEveryAppointmentOverlappingIt)
{
    // The range asked for is the 17th and 18th. A row belongs to it when any part of it falls on
    // those days, even if it starts before and ends after them, and when it is the clerk's own or
    // a broadcast one.
    const struct {
        const char* what;
        QDateTime start, end;
        const char* user;
        bool shown;
    } table[] = {
        {"starts the day before, ends inside", at(16, 22), at(17, 9), "ANN", true},
        {"inside", at(17, 9), at(17, 10), "ANN", true},
        {"over the whole range", at(10, 9), at(25, 10), "ANN", true},
        {"ends the day before", at(16, 9), at(16, 10), "ANN", false},
        {"starts the day after", at(19, 9), at(19, 10), "ANN", false},
        {"another clerk's", at(17, 9), at(17, 10), "BOB", false},
        {"broadcast", at(18, 9), at(18, 10), "XOQKYX", true},
    };
    QStringList expected;
    for (const auto& row : table) {
        const pim::TAppt a = stored(row.start, row.end, QString::fromLatin1(row.user));
        if (row.shown)
            expected.append(a.KeyId);
    }
    // A new workstation has seen none of these rows, so what it shows must come from LoadRange.
    // The model in ws already holds those it created itself.
    Workstation fresh(dir.path(), QStringLiteral("ANN"));
    fresh.model.LoadRange(QDate(2031, 6, 17), QDate(2031, 6, 18));
    QStringList loaded;
    // Asks for the whole month, wider than the range loaded, so a row loaded by mistake would show
    // up here.
    for (const pim::TAppt& a : fresh.model.Appointments(QDate(2031, 6, 1), QDate(2031, 6, 30)))
        loaded.append(a.KeyId);
    // The keys are made up by the program and the order of loading is not under test, so both
    // lists are sorted before they are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, expected);
}

TEST_F(CalendarTest, StoredFieldsComeBackAsWritten)
{
    // The row is first created and then posted again under the same key with another description.
    // The count of 1 further down shows that the second post changed the row and did not add one.
    pim::TAppt a = stored(at(17, 13, 30), at(18, 14, 45), {}, 60, true);
    a.Description = QStringLiteral("TITLE PICKUP");
    ws->model.Post(a); // the update road
    const auto back = ws->store.Read(a.KeyId, QStringLiteral("ANN"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->UserId, QStringLiteral("ANN"));
    EXPECT_EQ(back->Start, at(17, 13, 30));
    EXPECT_EQ(back->End, at(18, 14, 45));
    EXPECT_EQ(back->Description, QStringLiteral("TITLE PICKUP"));
    EXPECT_TRUE(back->AlarmEnabled);
    EXPECT_EQ(back->AlarmAdvance, 60);
    EXPECT_FALSE(back->Persistent);
    EXPECT_EQ(column(QStringLiteral("select count(*) from Appointment")), QStringLiteral("1"));
    // The time is read as stored, apart from the date and with its seconds.
    EXPECT_EQ(column(QStringLiteral("select StartTime from Appointment")), QStringLiteral("13:30:00"));
}

TEST_F(CalendarTest, TwoWorkstationsAddingAtOnceGetTheirOwnKeys)
{
    Workstation other(dir.path(), QStringLiteral("BOB"));
    // A set drops duplicates, so one key given twice would leave fewer than 40. The row count then
    // shows that no workstation overwrote a row of the other.
    QSet<QString> keys;
    for (int i = 0; i < 20; ++i) {
        keys.insert(ws->model.CreateAppt(QStringLiteral("A"), at(17, 9), at(17, 10), 0, false, true).KeyId);
        keys.insert(other.model.CreateAppt(QStringLiteral("B"), at(17, 9), at(17, 10), 0, false, true).KeyId);
    }
    EXPECT_EQ(keys.size(), 40);
    EXPECT_EQ(column(QStringLiteral("select count(*) from Appointment")), QStringLiteral("40"));
}

TEST_F(CalendarTest, DismissingABroadcastAppointmentSilencesItForThatClerkOnly)
{
    // With the default 15 minutes this is due at 10:05, and the clock stands at 10:15:30, so the
    // first check lists it.
    const pim::TAppt shared = stored(at(17, 10, 20), at(17, 11), QStringLiteral("XOQKYX"));
    ws->alarm.Check();
    ASSERT_EQ(ws->reminders.Items(), QStringList{shared.KeyId});
    ws->reminders.Dismiss(shared.KeyId);
    ws->alarm.Check();
    // The row is shared by all clerks, so its own flag has to stay 0. Setting it would silence the
    // reminder for BOB as well.
    EXPECT_EQ(column(QStringLiteral("select Dismissed from Appointment")), QStringLiteral("0"));

    Workstation bob(dir.path(), QStringLiteral("BOB"));
    bob.alarm.Check();
    EXPECT_EQ(bob.reminders.Items(), QStringList{shared.KeyId});
    // A second workstation for ANN has nothing in memory of the dismissal, so its silence shows
    // that the dismissal was stored for her.
    Workstation annAgain(dir.path(), QStringLiteral("ANN"));
    annAgain.alarm.Check();
    EXPECT_TRUE(annAgain.reminders.IsEmpty());
}

TEST_F(CalendarTest, ReminderIsListedOnceThenSnoozedThenListedAgain)
{
    // Due at 10:15 (15 minutes before 10:30); the clock stands at 10:15:30.
    const pim::TAppt a = stored(at(17, 10, 30), at(17, 11));
    stored(at(17, 12), at(17, 13)); // not due before 11:45
    stored(at(17, 10, 20), at(17, 11), {}, 15, false); // no reminder asked
    ws->alarm.Check();
    // The second check finds the same appointment still due and must not list it again.
    ws->alarm.Check();
    ASSERT_EQ(ws->reminders.Items(), QStringList{a.KeyId});

    // Index 1 stands for 5 minutes. Counted from 10:15:30, the reminder is due again at 10:20:30.
    ws->reminders.Snooze(a.KeyId, pim::ReminderToMinutes(1));
    EXPECT_TRUE(ws->reminders.IsEmpty());
    ws->alarm.Check(); // takes the snooze
    // The clock now reads 10:19:30, one minute too early. The next step takes it to 10:21:30, past
    // the snooze.
    clock.advance(4 * 60 * 1000);
    ws->alarm.Check();
    EXPECT_TRUE(ws->reminders.IsEmpty());
    clock.advance(2 * 60 * 1000);
    ws->alarm.Check();
    EXPECT_EQ(ws->reminders.Items(), QStringList{a.KeyId});
}

TEST_F(CalendarTest, AWeekOfSnoozeIsSevenDays)
{
    const pim::TAppt a = stored(at(17, 10, 30), at(17, 11));
    ws->alarm.Check();
    ws->reminders.Snooze(a.KeyId, pim::ReminderToMinutes(12));
    ws->alarm.Check();
    // Index 12 gives 10080 minutes, which is 7 times 1440. The days are counted from the moment of
    // the snooze, not from the start of the appointment.
    EXPECT_EQ(ws->alarm.NextReminder(*ws->model.Find(a.KeyId)), clock.now().addDays(7));
}

TEST_F(CalendarTest, ADismissedReminderStaysSilentAfterARestart)
{
    const pim::TAppt a = stored(at(17, 10, 30), at(17, 11));
    ws->alarm.Check();
    ws->reminders.DismissAll();
    ws->alarm.Check();
    // For the clerk's own appointment the flag is set on the row itself, unlike a broadcast one,
    // whose row stays untouched.
    EXPECT_EQ(column(QStringLiteral("select Dismissed from Appointment where KeyId = ?"), {a.KeyId}),
              QStringLiteral("1"));
    // It is now 11:15:30, after the appointment has ended, and the reminder still must not return.
    clock.advance(60 * 60 * 1000);
    ws->alarm.Check();
    EXPECT_TRUE(ws->reminders.IsEmpty());

    // Starts with an empty reminder list and the stored data alone, as the program does after a
    // restart.
    Workstation restarted(dir.path(), QStringLiteral("ANN"));
    restarted.alarm.Check();
    EXPECT_TRUE(restarted.reminders.IsEmpty());
}

TEST_F(CalendarTest, TheAlarmTicksEveryTenSecondsAndFollowsTheSignedOnClerk)
{
    const pim::TAppt mine = stored(at(17, 10, 30), at(17, 11));
    // Due at the same time as ANN's, so only the user decides which of the two is listed.
    const pim::TAppt bobs = stored(at(17, 10, 30), at(17, 11), QStringLiteral("BOB"));
    EXPECT_EQ(ws->alarm.Timer().interval(), 10000);
    ASSERT_TRUE(kyxtest::Tick(ws->alarm.Timer()));
    EXPECT_EQ(ws->reminders.Items(), QStringList{mine.KeyId});

    ws->alarm.InitializeAlarm(QStringLiteral("BOB"));
    // Changing the clerk empties the list at once, before any tick, so BOB never sees ANN's
    // reminders.
    EXPECT_TRUE(ws->reminders.IsEmpty());
    ASSERT_TRUE(kyxtest::Tick(ws->alarm.Timer()));
    EXPECT_EQ(ws->reminders.Items(), QStringList{bobs.KeyId});

    // With no clerk signed on there is nobody to remind, so the timer stops.
    ws->alarm.InitializeAlarm(QString());
    EXPECT_FALSE(ws->alarm.Timer().isActive());
}

TEST_F(CalendarTest, DeletingAListedAppointmentTakesItOffTheList)
{
    const pim::TAppt a = stored(at(17, 10, 30), at(17, 11));
    ws->alarm.Check();
    ASSERT_FALSE(ws->reminders.IsEmpty());
    // No check runs between the deletion and the next line, so the list has to drop the entry on
    // the deletion itself.
    ws->model.Delete(a.KeyId);
    EXPECT_TRUE(ws->reminders.IsEmpty());
    EXPECT_EQ(column(QStringLiteral("select count(*) from Appointment")), QStringLiteral("0"));
}

TEST(SnoozeList, StartsAtTheAppointmentsOwnPeriod)
{
    // The snooze list has no "0 minutes": 0 and 5 minutes both start at its first entry.
    const struct {
        int advance;
        int index;
    } table[] = {{0, 0}, {5, 0}, {15, 2}, {60, 4}, {10080, 11}, {100, 0}};
    for (const auto& row : table)
        EXPECT_EQ(pim::TReminderList::SnoozeIndexFor(row.advance), row.index) << row.advance;
}

TEST_F(CalendarTest, ATickWithoutTheTableLeavesTheProgramRunning)
{
    // The folder has no appointment tables, so reading them fails. The check must keep that
    // failure to itself and leave the timer running, so that later ticks can try again.
    kyxtest::ScratchDir empty;
    Workstation elsewhere(empty.path(), QStringLiteral("ANN"));
    EXPECT_NO_THROW(elsewhere.alarm.Check());
    EXPECT_TRUE(elsewhere.reminders.IsEmpty());
    EXPECT_TRUE(elsewhere.alarm.Timer().isActive());
}
