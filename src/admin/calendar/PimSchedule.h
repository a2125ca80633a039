#pragma once
// The signed-on clerk's schedule: a cache of appointments loaded by date range from the table Appointment, with
// create, refresh, post and delete of one appointment.
#include "admin/calendar/PimStore.h"

#include <QObject>
#include <map>

namespace pim
{

class TScheduleModel : public QObject
{
    Q_OBJECT
public:
    explicit TScheduleModel(TPimStore& store, QObject* parent = nullptr);

    // Another clerk signed on: the cache holds only the new clerk's schedule.
    void SetUser(const QString& user);
    QString User() const { return m_user; }
    // False until the calendar screen is first shown; range loads for views do nothing before.
    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    // Adds the stored appointments overlapping the days (new ones only: an appointment held keeps its state).
    void LoadRange(const QDate& from, const QDate& to);
    // Adds appointments read elsewhere (new ones only, as LoadRange).
    void Merge(QList<TAppt> appts);
    // The held appointments overlapping the days, by start.
    QList<TAppt> Appointments(const QDate& from, const QDate& to) const;
    const TAppt* Find(const QString& keyId) const;

    // A new appointment in the clerk's schedule; stored at once when addToDb.
    TAppt CreateAppt(const QString& description, const QDateTime& start, const QDateTime& end, int alarmAdvance,
                     bool alarmEnabled, bool addToDb);
    // Holds and stores the appointment.
    void Post(const TAppt& appt);
    // Holds the appointment without storing it (the clerk's reminder choices between ticks).
    void Hold(const TAppt& appt);
    // Reads the appointment's row again (drops it when the row is gone).
    void Refresh(const QString& keyId);
    void Delete(const QString& keyId);

signals:
    void Changed();
    void Deleted(const QString& keyId);

private:
    TPimStore& m_store;
    QString m_user;
    bool m_active = false;
    std::map<QString, TAppt> m_appts;
};

} // namespace pim
