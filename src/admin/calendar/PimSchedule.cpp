/*
 * Keeps one user's appointments in a map by KeyId, between the store and whoever shows or reminds
 * them. Loads go through Merge, which only adds; Hold and Refresh replace a single entry. Changes
 * to the map are announced by Changed, so listeners can read the model again.
 */
#include "admin/calendar/PimSchedule.h"

#include <algorithm>

namespace pim
{

TScheduleModel::TScheduleModel(TPimStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void TScheduleModel::SetUser(const QString& user)
{
    if (user == m_user)
        return;
    m_user = user;
    m_appts.clear();
    emit Changed();
}

void TScheduleModel::LoadRange(const QDate& from, const QDate& to)
{
    if (m_user.isEmpty())
        return;
    Merge(m_store.LoadRange(m_user, from, to));
}

void TScheduleModel::Merge(QList<TAppt> appts)
{
    bool added = false;
    // try_emplace leaves a held entry untouched, so a reload does not wipe a reminder choice still
    // waiting for its tick. It stands left of the || so that it runs for every appointment, even
    // after one was added.
    for (TAppt& a : appts)
        added = m_appts.try_emplace(a.KeyId, std::move(a)).second || added;
    if (added)
        emit Changed();
}

QList<TAppt> TScheduleModel::Appointments(const QDate& from, const QDate& to) const
{
    QList<TAppt> out;
    for (const auto& [key, a] : m_appts)
        if (a.Overlaps(from, to))
            out.append(a);
    // The map yields key order; the stable sort keeps it among equal starts.
    std::stable_sort(out.begin(), out.end(), [](const TAppt& x, const TAppt& y) { return x.Start < y.Start; });
    return out;
}

const TAppt* TScheduleModel::Find(const QString& keyId) const
{
    const auto it = m_appts.find(keyId);
    return it == m_appts.end() ? nullptr : &it->second;
}

TAppt TScheduleModel::CreateAppt(const QString& description, const QDateTime& start, const QDateTime& end,
                                 int alarmAdvance, bool alarmEnabled, bool addToDb)
{
    TAppt a;
    a.KeyId = TPimStore::NewKeyId();
    a.UserId = m_user;
    a.Start = start;
    a.End = end;
    a.Description = description;
    a.AlarmAdvance = alarmAdvance;
    a.AlarmEnabled = alarmEnabled;
    if (addToDb)
        Post(a);
    else
        Hold(a);
    return a;
}

void TScheduleModel::Post(const TAppt& appt)
{
    // Stored first: if the store throws, the model keeps its former state.
    m_store.Post(appt, m_user);
    Hold(appt);
}

void TScheduleModel::Hold(const TAppt& appt)
{
    m_appts[appt.KeyId] = appt;
    emit Changed();
}

void TScheduleModel::Refresh(const QString& keyId)
{
    const auto row = m_store.Read(keyId, m_user);
    if (!row) {
        m_appts.erase(keyId);
    } else {
        // Snooze minutes are the clerk's choice of this session, not stored.
        const int data = Find(keyId) != nullptr ? Find(keyId)->Data : 0;
        // Overwrites the entry, so its Data had to be read beforehand.
        m_appts[keyId] = *row;
        m_appts[keyId].Data = data;
    }
    emit Changed();
}

void TScheduleModel::Delete(const QString& keyId)
{
    m_store.Delete(keyId);
    m_appts.erase(keyId);
    // Sent before Changed, so the alarm has dropped the key from the reminder list by the time
    // Changed listeners run.
    emit Deleted(keyId);
    emit Changed();
}

} // namespace pim
