/*
 * Turns due appointments into entries of the reminder list and carries out what the clerk picks
 * there. A tick brings the coming days into the schedule model, through the worker or on the spot;
 * Remind then passes each due appointment to Alarm, which snoozes, dismisses or lists it. The
 * clerk's choice travels back through the model: Mark leaves it in Data and Persistent of the held
 * appointment, and a later tick acts on it. Ticks do nothing until InitializeAlarm has named a
 * user.
 */
#include "admin/calendar/PimAlarm.h"

#include "admin/calendar/PimReminders.h"
#include "admin/calendar/PimWorker.h"
#include "platform/text/Clock.h"

#include <algorithm>
#include <exception>

namespace pim
{
namespace
{
// The longest reminder period: an appointment this far ahead may be due already.
constexpr int kLookAheadDays = 8;
} // namespace

bool TReminderList::AddAppt(const QString& keyId)
{
    if (m_items.contains(keyId))
        return false;
    m_items.append(keyId);
    return true;
}

void TReminderList::DeleteAppt(const QString& keyId)
{
    m_items.removeAll(keyId);
}

// Data and Persistent together encode the choice: a snooze of 10 minutes leaves 10 and true, a
// dismissal 0 and true. When the model no longer holds the key, only the list entry goes.
void TReminderList::Mark(const QString& keyId, int data)
{
    if (const TAppt* held = m_model.Find(keyId)) {
        TAppt a = *held;
        a.Data = data;
        a.Persistent = true;
        m_model.Hold(a);
    }
    DeleteAppt(keyId);
}

void TReminderList::Dismiss(const QString& keyId)
{
    Mark(keyId, 0);
}

void TReminderList::DismissAll()
{
    // Walks a copy, since each Dismiss removes its key from m_items.
    for (const QString& key : QStringList(m_items))
        Dismiss(key);
}

void TReminderList::Snooze(const QString& keyId, int minutes)
{
    Mark(keyId, minutes);
}

// The snooze list has no "0 minutes", so its entries sit one below the periods: 15 minutes is
// period 3 and entry 2. Period 0, also the answer for minutes not in the table, would give -1 and
// is raised to 0.
int TReminderList::SnoozeIndexFor(int alarmAdvance)
{
    return std::max(MinutesToReminder(alarmAdvance) - 1, 0);
}

TPimAlarm::TPimAlarm(TScheduleModel& model, TReminderList& reminders, QObject* parent)
    : QObject(parent), m_model(model), m_reminders(reminders)
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TPimAlarm::Tick);
    connect(&m_model, &TScheduleModel::Deleted, this, [this](const QString& key) {
        m_reminders.DeleteAppt(key);
        m_snoozedUntil.remove(key);
    });
}

void TPimAlarm::InitializeAlarm(const QString& user)
{
    if (user != m_model.User()) {
        m_snoozedUntil.clear();
        m_done.clear();
        m_reminders.Clear();
    }
    m_model.SetUser(user);
    if (user.isEmpty())
        m_timer.stop();
    else
        m_timer.start();
}

QDateTime TPimAlarm::NextReminder(const TAppt& appt) const
{
    if (!appt.AlarmEnabled || m_done.contains(appt.KeyId))
        return {};
    // A 10:00 start with 15 minutes' advance is due at 9:45; snoozed at 9:46 for 5 minutes, it
    // comes at 9:51 instead.
    const QDateTime due = appt.Start.addSecs(-qint64(appt.AlarmAdvance) * 60);
    const QDateTime snoozed = m_snoozedUntil.value(appt.KeyId);
    return snoozed.isValid() && snoozed > due ? snoozed : due;
}

void TPimAlarm::Tick()
{
    if (m_worker == nullptr) {
        Check();
        return;
    }
    const QString user = m_model.User();
    if (user.isEmpty())
        return;
    const QDate today = kyx::Now().date();
    m_worker->Load(user, today, today.addDays(kLookAheadDays), [this, user](const QList<TAppt>& rows) {
        if (user != m_model.User())
            return; // another clerk signed on while the rows were read
        m_model.Merge(rows);
        Remind(kyx::Now());
    });
}

void TPimAlarm::Check()
{
    if (m_model.User().isEmpty())
        return;
    const QDateTime now = kyx::Now();
    const QDate today = now.date();
    try {
        m_model.LoadRange(today, today.addDays(kLookAheadDays));
        Remind(now);
    } catch (const std::exception& e) {
        // The table is out of reach (locked by another workstation, a company change): the next tick retries.
        qWarning("Reminders: %s", e.what());
    }
}

void TPimAlarm::Remind(const QDateTime& now)
{
    const QDate today = now.date();
    // The list is a copy, so Alarm may change the held appointments during the loop.
    for (const TAppt& a : m_model.Appointments(today, today.addDays(kLookAheadDays))) {
        const QDateTime next = NextReminder(a);
        if (next.isValid() && next <= now)
            Alarm(a, now);
    }
}

void TPimAlarm::Store(const TAppt& appt)
{
    if (m_worker == nullptr) {
        m_model.Post(appt);
        return;
    }
    m_model.Hold(appt);
    m_worker->Post(appt, m_model.User());
}

void TPimAlarm::Alarm(const TAppt& appt, const QDateTime& now)
{
    TAppt a = appt;
    if (a.Data > 0 && a.Persistent) {
        // Snoozed: due again after the chosen minutes, then listed again.
        m_snoozedUntil.insert(a.KeyId, now.addSecs(qint64(a.Data) * 60));
        // Data stays set; with Persistent cleared, the end of the snooze reaches the listing
        // branch instead of starting another snooze.
        a.Persistent = false;
        m_model.Hold(a);
    } else if (a.Persistent) {
        // Dismissed for good; stored so that it stays silent after a restart.
        m_done.insert(a.KeyId);
        Store(a);
    } else if (m_reminders.AddAppt(a.KeyId)) {
        // While the item stays listed, further ticks get false from AddAppt, so the signal is not
        // repeated.
        emit Reminded(a.KeyId);
    }
}

} // namespace pim
