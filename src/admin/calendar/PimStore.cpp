/*
 * Moves appointments between TAppt and the tables Appointment and ApptDismissed. A clerk's own
 * appointment carries its dismissal in the row's Dismissed column; a broadcast one is shared, so
 * each clerk's dismissal is a row of KeyId and UserId in ApptDismissed. FromRow and Post apply
 * this split in opposite directions, which is why reads and writes both need the user. Writes that
 * touch both tables run in one transaction.
 */
#include "admin/calendar/PimStore.h"

#include "admin/calendar/PimReminders.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QUuid>

using kyx::db::Session;

namespace pim
{
namespace
{

// FromRow picks the values by position, so a change in this order must be made there too.
const QString kColumns = QStringLiteral(
    "KeyId, UserId, StartDate, StartTime, EndDate, EndTime, Description, AlarmEnabled, AlarmAdvance, Dismissed");

// Only the first eight characters of the time count: "14:30:00.000" is read as 14:30:00. A missing
// or unreadable time becomes midnight, so the date is still usable.
QDateTime Join(const QVariant& date, const QVariant& time)
{
    const QDate d = QDate::fromString(date.toString(), Qt::ISODate);
    QTime t = QTime::fromString(time.toString().left(8), QStringLiteral("HH:mm:ss"));
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

} // namespace

bool TAppt::Broadcast() const
{
    return UserId == BroadcastUserId;
}

// Both ends count: an appointment from the 3rd to the 5th overlaps the 5th to the 7th, since 3 <=
// 7 and 5 >= 5. The times of day play no part.
bool TAppt::Overlaps(const QDate& from, const QDate& to) const
{
    return Start.date() <= to && End.date() >= from;
}

TPimStore::TPimStore(Session* session) : m_session(session) {}

Session& TPimStore::Db() const
{
    // Reached through every query, so a store made without a session can be constructed but fails
    // at its first use.
    if (m_session == nullptr)
        throw kyx::db::DbError(kyx::db::DbError::Kind::General, QStringLiteral("The data folder is not open."));
    return *m_session;
}

QString TPimStore::NewKeyId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

TAppt TPimStore::FromRow(const QList<QVariant>& row, const QString& user)
{
    TAppt a;
    a.KeyId = row[0].toString();
    a.UserId = row[1].toString();
    a.Start = Join(row[2], row[3]);
    a.End = Join(row[4], row[5]);
    a.Description = row[6].toString();
    a.AlarmEnabled = row[7].toLongLong() != 0;
    a.AlarmAdvance = int(row[8].toLongLong());
    // For a broadcast row this runs a further query per appointment; the row's own Dismissed
    // column is ignored then.
    a.Persistent = a.Broadcast() ? DismissedBy(a.KeyId, user) : row[9].toLongLong() != 0;
    return a;
}

bool TPimStore::DismissedBy(const QString& keyId, const QString& user)
{
    return !Db()
                .SelectValue(QStringLiteral("select KeyId from ApptDismissed where (KeyId = ?) and (UserId = ?)"),
                             {keyId, user}, Session::dbData)
                .isNull();
}

QList<TAppt> TPimStore::LoadRange(const QString& user, const QDate& from, const QDate& to)
{
    // Every appointment that overlaps the range, also one that starts before it or ends after it.
    const auto sql = Db().Translate(
        QStringLiteral("select %1 from Appointment where ((UserId = :UserId) or (UserId = :Broadcast)) and "
                       "(StartDate <= :EndDate) and (EndDate >= :StartDate) order by StartDate, StartTime")
            .arg(kColumns),
        Session::dbData);
    // The rows are gathered first and the statement ends with the block, because FromRow may query
    // the same session again through DismissedBy.
    QList<QList<QVariant>> rows;
    {
        kyx::db::Statement st(Db(), sql.Sql, QStringLiteral("Appointment"));
        for (int i = 0; i < sql.ParamNames.size(); ++i) {
            // Values are bound by the order of names that Translate reports, not by the order in
            // the text above. The names cross over the columns: StartDate is compared with
            // :EndDate, which is the range's last day, and EndDate with :StartDate, its first.
            const QString& name = sql.ParamNames[i];
            const QVariant value = name == QLatin1String("UserId")      ? QVariant(user)
                                   : name == QLatin1String("Broadcast") ? QVariant(BroadcastUserId)
                                   : name == QLatin1String("EndDate")   ? QVariant(kyx::db::DateToStored(to))
                                                                        : QVariant(kyx::db::DateToStored(from));
            st.Bind(i + 1, value);
        }
        while (st.Step()) {
            QList<QVariant> row;
            for (int c = 0; c < st.ColumnCount(); ++c)
                row.append(st.Column(c));
            rows.append(row);
        }
    }
    QList<TAppt> out;
    for (const auto& row : rows)
        out.append(FromRow(row, user));
    return out;
}

// The key alone picks the row; user only settles whose dismissal Persistent shows for a broadcast
// appointment. No row gives nullopt, on which the model's Refresh drops its entry.
std::optional<TAppt> TPimStore::Read(const QString& keyId, const QString& user)
{
    const auto sql =
        Db().Translate(QStringLiteral("select %1 from Appointment where (KeyId = :KeyId)").arg(kColumns),
                            Session::dbData);
    QList<QVariant> row;
    {
        kyx::db::Statement st(Db(), sql.Sql, QStringLiteral("Appointment"));
        st.Bind(1, keyId);
        if (!st.Step())
            return std::nullopt;
        for (int c = 0; c < st.ColumnCount(); ++c)
            row.append(st.Column(c));
    }
    return FromRow(row, user);
}

void TPimStore::Post(const TAppt& a, const QString& user)
{
    // Decides between update and insert below.
    const bool stored =
        !Db().SelectValue(QStringLiteral("select KeyId from Appointment where (KeyId = ?)"), {a.KeyId},
                               Session::dbData)
             .isNull();
    // The shared row of a broadcast appointment never carries one clerk's dismissal.
    const bool dismissedRow = a.Broadcast() ? false : a.Persistent;
    // One list serves both statements: KeyId comes last because it is the update's where value,
    // and the insert names its columns in the same order. An appointment without an owner is
    // stored under user, and an empty description as null.
    const QList<QVariant> values = {a.UserId.isEmpty() ? user : a.UserId,
                                    kyx::db::DateToStored(a.Start.date()),
                                    kyx::db::TimeToStored(a.Start.time()),
                                    kyx::db::DateToStored(a.End.date()),
                                    kyx::db::TimeToStored(a.End.time()),
                                    a.Description.isEmpty() ? QVariant() : QVariant(a.Description),
                                    qlonglong(a.AlarmEnabled ? 1 : 0),
                                    qlonglong(a.AlarmAdvance),
                                    qlonglong(dismissedRow ? 1 : 0),
                                    a.KeyId};
    // The appointment and the dismissal are committed together, so neither is stored without the
    // other.
    kyx::db::Transaction tx(Db(), QStringLiteral("Appointment"));
    if (stored)
        Db().ExecSQL(QStringLiteral("update Appointment set UserId = ?, StartDate = ?, StartTime = ?, "
                                         "EndDate = ?, EndTime = ?, Description = ?, AlarmEnabled = ?, "
                                         "AlarmAdvance = ?, Dismissed = ? where (KeyId = ?)"),
                          values, Session::dbData);
    else
        Db().ExecSQL(QStringLiteral("insert into Appointment (UserId, StartDate, StartTime, EndDate, EndTime, "
                                         "Description, AlarmEnabled, AlarmAdvance, Dismissed, KeyId) "
                                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          values, Session::dbData);
    if (a.Broadcast()) {
        // Removing first covers both cases: a repeated dismissal leaves a single row for this
        // clerk, and an appointment that is no longer Persistent loses its dismissal. Other
        // clerks' rows stay.
        Db().ExecSQL(QStringLiteral("delete from ApptDismissed where (KeyId = ?) and (UserId = ?)"),
                          {a.KeyId, user}, Session::dbData);
        if (a.Persistent)
            Db().ExecSQL(QStringLiteral("insert into ApptDismissed (KeyId, UserId) values (?, ?)"),
                              {a.KeyId, user}, Session::dbData);
    }
    tx.Commit();
}

void TPimStore::Delete(const QString& keyId)
{
    kyx::db::Transaction tx(Db(), QStringLiteral("Appointment"));
    Db().ExecSQL(QStringLiteral("delete from Appointment where (KeyId = ?)"), {keyId}, Session::dbData);
    // Takes the dismissals of every clerk with it, as their rows would otherwise outlive the
    // appointment.
    Db().ExecSQL(QStringLiteral("delete from ApptDismissed where (KeyId = ?)"), {keyId}, Session::dbData);
    tx.Commit();
}

} // namespace pim
