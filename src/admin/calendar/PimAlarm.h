#pragma once
// Reminders: every 10 seconds the alarm looks at the signed-on clerk's appointments whose reminder is due and
// either snoozes, dismisses or lists each (the list is what the "Reminders" window shows). With a worker, a tick
// reads and stores on the worker and looks at the reminders when the rows come back: the window's thread never
// waits on the database for a tick.
#include "admin/calendar/PimSchedule.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace pim
{

class TPimWorker;

// The appointments listed in "Reminders", in the order they came, and the clerk's choices on them.
class TReminderList
{
public:
    explicit TReminderList(TScheduleModel& model) : m_model(model) {}

    // Lists the appointment unless listed already; true when it was added.
    bool AddAppt(const QString& keyId);
    void DeleteAppt(const QString& keyId);
    QStringList Items() const { return m_items; }
    bool IsEmpty() const { return m_items.isEmpty(); }
    void Clear() { m_items.clear(); }

    // The clerk's choices: each removes the item; the alarm acts on them at its next tick.
    void Dismiss(const QString& keyId);
    void DismissAll();
    void Snooze(const QString& keyId, int minutes);

    // The snooze list's entry (0 = "5 minutes") for an appointment's own reminder period.
    static int SnoozeIndexFor(int alarmAdvance);

private:
    void Mark(const QString& keyId, int data);

    TScheduleModel& m_model;
    QStringList m_items;
};

class TPimAlarm : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 10000;

    TPimAlarm(TScheduleModel& model, TReminderList& reminders, QObject* parent = nullptr);

    // Watches the model's user from now on: forgets the previous clerk's snoozes and reminders, and ticks.
    void InitializeAlarm(const QString& user);
    void Stop() { m_timer.stop(); }
    QTimer& Timer() { return m_timer; }
    // Where the ticks read and store from now on (nullptr: on the spot, as Check does). It outlives the alarm's
    // use of it.
    void SetWorker(TPimWorker* worker) { m_worker = worker; }

    // What each tick does: with a worker, hands the read to it (nothing while it still reads or while the server
    // is given up) and looks at the reminders when the rows come; without one, Check.
    void Tick();
    // One look at the due reminders, reading and storing on the spot.
    void Check();
    // When the appointment is reminded next (invalid when never).
    QDateTime NextReminder(const TAppt& appt) const;

signals:
    // An appointment was added to the reminder list.
    void Reminded(const QString& keyId);

private:
    // Looks at the held appointments of the days ahead whose reminder is due.
    void Remind(const QDateTime& now);
    void Alarm(const TAppt& appt, const QDateTime& now);
    // Holds the appointment and stores it (on the worker when there is one).
    void Store(const TAppt& appt);

    TScheduleModel& m_model;
    TReminderList& m_reminders;
    QTimer m_timer;
    TPimWorker* m_worker = nullptr;
    QHash<QString, QDateTime> m_snoozedUntil;
    QSet<QString> m_done;
};

} // namespace pim
