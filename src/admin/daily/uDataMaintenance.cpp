#include "admin/daily/uDataMaintenance.h"

#include "platform/db/DbError.h"
#include "platform/db/Engine.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "processing/records/DealLock.h"

#include <QSet>
#include <memory>
#include <vector>

namespace
{
const QString kRegt = QStringLiteral("Regt");
const QString kRegtPg = QStringLiteral("RegtPg");
const QString kInquiryArch = QStringLiteral("InquiryArch");
// A deal's control number as its deal lock names it when it has none.
const QString kControlOrBlank = QStringLiteral("COALESCE(Control, '')");
// The deals claimed for one round of the move on the server.
constexpr qsizetype kDealsAtOnce = 200;

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The status tests of the archive move, by station.
QString finishedCondition(TStationType station)
{
    switch (station) {
    case stSingle:
    case stTitleClerk:
    case stRemoteTC:
    case stService:
        return QStringLiteral("TransactionStatus IN ('T', 'X', 'U')");
    case stFnI:
        return QStringLiteral("(TransactionStatus IN ('P', 'E', 'R')) OR (PlateTagCode = 'NR' AND "
                              "TransactionStatus = 'T')");
    default:
        return {};
    }
}
} // namespace

TDataMaintenance::TDataMaintenance(kyx::db::Session& session, QString database, LogLine log)
    : m_session(session), m_database(std::move(database)), m_log(std::move(log))
{
}

bool TDataMaintenance::CanUpdate(const QString& table)
{
    return m_session.IsOpen(m_database) && m_session.TableExists(m_database, table);
}

int TDataMaintenance::UpdateRegT(TStationType station, const QDate& passDay)
{
    const QString condition = finishedCondition(station);
    if (condition.isEmpty() || !CanUpdate(kRegt) || !CanUpdate(kRegtPg))
        return 0;
    TFinished finished{station, QStringLiteral("(%1)").arg(condition), {}};
    if (station != stFnI) {
        // The day's own deals stay in the working table until the next day's pass: the clerk still finds them in
        // the current list, and a deal completed today can still be backed out today.
        // A blank date is text the embedded files can hold; the database server's date column cannot compare
        // with it.
        finished.Condition += QStringLiteral(" AND (DMVDate IS NULL OR CAST(DMVDate AS TEXT) = '' OR DMVDate < ?)");
        finished.Params << passDay;
    }
    // The embedded files serve one workstation: no deal is held elsewhere.
    if (!m_session.GetEngine().HasNamedLocks())
        return Finish(finished);
    int done = 0;
    const QStringList controls = FinishedControls(finished);
    for (qsizetype at = 0; at < controls.size(); at += kDealsAtOnce)
        done += FinishFreeDeals(finished, controls.mid(at, kDealsAtOnce));
    return done;
}

// The control numbers of the finished deals; a deal without one is the blank number.
QStringList TDataMaintenance::FinishedControls(const TFinished& finished)
{
    const QString sql = m_session
                            .Translate(QStringLiteral("SELECT DISTINCT %1 FROM Regt WHERE %2 ORDER BY 1")
                                           .arg(kControlOrBlank, finished.Condition),
                                       m_database)
                            .Sql;
    kyx::db::Statement rows(m_session, sql, kRegt);
    rows.BindAll(finished.Params);
    QStringList controls;
    while (rows.Step())
        controls << rows.Column(0).toString();
    return controls;
}

// A deal a clerk holds at another workstation (a send, a correction, a backout under its deal lock) stays where
// it is: moving it away would make that clerk's save fail and lose the change. The others are claimed for the
// move and given up after it; a round claims a bounded number, since the server keeps every claim in a table of
// limited size.
int TDataMaintenance::FinishFreeDeals(const TFinished& finished, const QStringList& controls)
{
    std::vector<std::unique_ptr<TDealLock>> claimed;
    QStringList marks;
    TFinished free = finished;
    for (const QString& control : controls) {
        auto deal = std::make_unique<TDealLock>(m_session, m_database, control);
        if (!deal->TryAcquire()) {
            Log(mtWarning, QStringLiteral("Control %1 is in use at %2: it is left for the next pass.")
                               .arg(control, deal->Holder()));
            continue;
        }
        claimed.push_back(std::move(deal));
        marks << QStringLiteral("?");
        free.Params << control;
    }
    if (claimed.empty())
        return 0;
    free.Condition += QStringLiteral(" AND %1 IN (%2)").arg(kControlOrBlank, marks.join(QStringLiteral(", ")));
    return Finish(free);
}

// Archives (F&I: deletes) the finished registrations the condition selects, in one transaction.
int TDataMaintenance::Finish(const TFinished& finished)
{
    kyx::db::Transaction transaction(m_session, QStringLiteral("Data Maintenance"));
    if (finished.Station == stFnI) {
        const int deleted =
            m_session.ExecSQL(QStringLiteral("DELETE FROM Regt WHERE ") + finished.Condition, finished.Params, m_database);
        transaction.Commit();
        return deleted;
    }
    const QStringList common = CommonRegtColumns();
    // New ids drawn here come from the ids registrations draw theirs from.
    kyx::db::LockDraw(m_session, m_database, kRegt);
    MakeRoomInArchive(QStringLiteral("SELECT %1 FROM Regt WHERE ") + finished.Condition, finished.Params);
    const QString columns = common.join(QStringLiteral(", "));
    const int copied = m_session.ExecSQL(
        QStringLiteral("INSERT INTO RegtPg (%1) SELECT %1 FROM Regt WHERE ").arg(columns) + finished.Condition,
        finished.Params, m_database);
    const int deleted =
        m_session.ExecSQL(QStringLiteral("DELETE FROM Regt WHERE ") + finished.Condition, finished.Params, m_database);
    if (copied != deleted)
        throw kyx::db::DbError(kyx::db::DbError::Kind::General, QStringLiteral("Archiving registrations copied %1 rows but deleted %2; nothing was moved.")
                                   .arg(copied)
                                   .arg(deleted));
    transaction.Commit();
    return copied;
}

// The working table's columns the archive has too, quoted, in the working table's order.
QStringList TDataMaintenance::CommonRegtColumns()
{
    QSet<QString> archived;
    for (const kyx::db::FieldDef& field : kyx::db::TableColumns(m_session, m_database, kRegtPg))
        archived.insert(field.Name.toLower());
    QStringList common;
    for (const kyx::db::FieldDef& field : kyx::db::TableColumns(m_session, m_database, kRegt)) {
        if (archived.contains(field.Name.toLower()))
            common << quoted(field.Name);
    }
    return common;
}

// finished selects one column (%1) of the registrations being archived.
void TDataMaintenance::MakeRoomInArchive(const QString& finished, const QList<QVariant>& day)
{
    // The archive's row of the same control number is replaced by the finished registration.
    m_session.ExecSQL(QStringLiteral("DELETE FROM RegtPg WHERE Control IN (%1)").arg(finished.arg(QStringLiteral("Control"))),
                      day, m_database);
    // An archive row whose id a finished registration holds takes a new id above every id in play
    // (ids are unique over both tables, as new registrations draw theirs).
    for (;;) {
        const QVariant clash = m_session.SelectValue(
            QStringLiteral("SELECT min(ID) FROM RegtPg WHERE ID IN (%1)").arg(finished.arg(QStringLiteral("ID"))), day,
            m_database);
        if (clash.isNull())
            break;
        m_session.ExecSQL(QStringLiteral("UPDATE RegtPg SET ID = (SELECT max(m) FROM (SELECT max(ID) AS m FROM RegtPg "
                                         "UNION ALL SELECT max(ID) FROM Regt) AS ids) + 1 WHERE ID = ?"),
                          {clash}, m_database);
    }
}

int TDataMaintenance::PurgeRegTPurge(TStationType station, int days, const QDateTime& now)
{
    if (!CanUpdate(kRegtPg) || (station != stSingle && station != stTitleClerk && station != stRemoteTC))
        return 0;
    Log(mtInformation, QStringLiteral("Purging registration transactions greater than %1 days old from: %2")
                           .arg(days)
                           .arg(m_session.Folder(m_database)));
    const int purged = Purge(kRegtPg, QStringLiteral("DMVDate < ?"), now.date().addDays(-days), mtInformation);
    if (purged > 0)
        Log(mtInformation, QString::number(purged) + QStringLiteral(" Registration record(s) purged"));
    return purged;
}

int TDataMaintenance::PurgeInquiry(int days, const QDateTime& now, const QString& companyFolder)
{
    if (!CanUpdate(kInquiryArch))
        return 0;
    Log(mtInformation,
        QStringLiteral("Purging inquiry records greater than %1 days old) from %2").arg(days).arg(companyFolder));
    const int purged = Purge(kInquiryArch, QStringLiteral("DMVDate < ?"), now.date().addDays(-days), mtWarning);
    if (purged > 0)
        Log(mtInformation, QString::number(purged) + QStringLiteral(" Inquiry record(s) purged"));
    return purged;
}

int TDataMaintenance::Purge(const QString& table, const QString& condition, const QDate& limit, TMsgDlgType errorKind)
{
    const QList<QVariant> params{limit};
    try {
        kyx::db::Transaction transaction(m_session, QStringLiteral("Purge"));
        const int deleted =
            m_session.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, condition), params, m_database);
        transaction.Commit();
        return deleted;
    } catch (const kyx::db::DbError&) {
        // Some row refuses: go row by row so that every other row still goes, and no row is tried twice.
    }
    QList<qint64> rowids;
    {
        kyx::db::Transaction transaction(m_session, QStringLiteral("Purge"));
        QVariant next = m_session.SelectValue(
            QStringLiteral("SELECT min(rowid) FROM %1 WHERE %2").arg(table, condition), params, m_database);
        while (!next.isNull()) {
            rowids << next.toLongLong();
            next = m_session.SelectValue(QStringLiteral("SELECT min(rowid) FROM %1 WHERE %2 AND rowid > ?").arg(table, condition),
                                         {limit, rowids.last()}, m_database);
        }
        transaction.Commit();
    }
    int deleted = 0;
    for (const qint64 rowid : std::as_const(rowids)) {
        try {
            kyx::db::Transaction transaction(m_session, QStringLiteral("Purge"));
            deleted += m_session.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {rowid}, m_database);
            transaction.Commit();
        } catch (const kyx::db::DbError& e) {
            Log(errorKind, QStringLiteral("Database error: ") + e.message());
        }
    }
    return deleted;
}
