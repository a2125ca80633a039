#pragma once
// Reminders: every 10 seconds the alarm looks at the signed-on clerk's appointments whose reminder is due and
// either snoozes, dismisses or lists each (the list is what the "Reminders" window shows).
#include "admin/calendar/PimSchedule.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace pim
{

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

    // One look at the due reminders (what each tick does).
    void Check();
    // When the appointment is reminded next (invalid when never).
    QDateTime NextReminder(const TAppt& appt) const;

signals:
    // An appointment was added to the reminder list.
    void Reminded(const QString& keyId);

private:
    void Alarm(const TAppt& appt, const QDateTime& now);

    TScheduleModel& m_model;
    TReminderList& m_reminders;
    QTimer m_timer;
    QHash<QString, QDateTime> m_snoozedUntil;
    QSet<QString> m_done;
};

} // namespace pim
