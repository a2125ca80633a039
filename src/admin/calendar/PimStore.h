#pragma once
// The table Appointment of the DATA folder: one row per appointment of every clerk, shared by all workstations.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kyx::db
{
class Session;
}

namespace pim
{

// One appointment as the calendar holds it.
struct TAppt {
    QString KeyId;
    QString UserId; // the row's owner, or the broadcast user
    QDateTime Start;
    QDateTime End;
    QString Description;
    bool AlarmEnabled = false;
    int AlarmAdvance = 0; // minutes before the start
    // The clerk's choice in "Reminders": Data = snooze minutes (0 for none), Persistent = dismissed or snoozed.
    int Data = 0;
    bool Persistent = false;

    bool Broadcast() const;
    // Overlaps the days from .. to (both whole days)?
    bool Overlaps(const QDate& from, const QDate& to) const;
};

class TPimStore
{
public:
    // session: the databases whose DATA holds the appointments (nullptr: none; every use throws).
    explicit TPimStore(kyx::db::Session* session);

    // A new key, unique across workstations without a shared counter.
    static QString NewKeyId();

    // The appointments of user plus the broadcast ones that overlap the days from .. to. Persistent is the
    // stored Dismissed; for a broadcast row it is whether user dismissed it.
    QList<TAppt> LoadRange(const QString& user, const QDate& from, const QDate& to);
    std::optional<TAppt> Read(const QString& keyId, const QString& user);
    // Updates the row of the appointment's key, or inserts one. A broadcast appointment's dismissal is kept for
    // user alone.
    void Post(const TAppt& appt, const QString& user);
    void Delete(const QString& keyId);

private:
    TAppt FromRow(const QList<QVariant>& row, const QString& user);
    bool DismissedBy(const QString& keyId, const QString& user);

    kyx::db::Session& Db() const;

    kyx::db::Session* m_session;
};

} // namespace pim
