#pragma once
// The calendar module: the clerks' appointments, the signed-on clerk's schedule and its reminders. It follows the
// signed-on user: a user change re-arms the alarm on the new clerk's schedule.
#include "admin/calendar/PimAlarm.h"
#include "admin/calendar/PimWorker.h"
#include "framework/cDataModule.h"
#include "platform/ui/WindowMessage.h"

#include <QString>
#include <functional>
#include <memory>

class TdlgAlarm;

class TdmdPIM : public TDataModule
{
public:
    // session: the databases whose DATA holds the appointments (nullptr: none to read or store); userId: the
    // signed-on clerk, whose schedule the alarm watches (empty: none).
    TdmdPIM(kyx::db::Session* session, std::function<QString()> userId, QObject* parent = nullptr);
    ~TdmdPIM() override;

    void onSessionChanged();
    QString ReminderUser() const { return m_model.User(); }
    // The alarm watches the signed-on user's schedule.
    void InitializeAlarm();

    pim::TScheduleModel& Model() { return m_model; }
    pim::TPimAlarm& Alarm() { return m_alarm; }
    TdlgAlarm* Reminders();

private:
    std::function<QString()> m_userId;
    TMessageHook m_hook;
    pim::TPimStore m_store;
    pim::TScheduleModel m_model;
    pim::TReminderList m_reminders;
    pim::TPimAlarm m_alarm;
    // The alarm's reads and stores, off the window's thread (none without a session); goes before the alarm.
    std::unique_ptr<pim::TPimWorker> m_worker;
    std::unique_ptr<TdlgAlarm> m_dialog;
};
