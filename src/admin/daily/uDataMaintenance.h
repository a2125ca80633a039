#pragma once
// The daily tidy-up of a company's transaction tables: finished registrations of the days before the pass move
// from Regt to the archive RegtPg (F&I stations delete theirs instead), and archived registrations and inquiries
// older than their settings' number of days are deleted.
//
// The archive move is one transaction: every finished row is copied whole (columns the two tables share, values as
// stored, so enciphered owner fields stay enciphered) and deleted, or nothing moves and the error goes to the
// caller. On the database server a deal another workstation holds under its deal lock is left for the next pass
// (and the daily log says so); the others move in rounds of a bounded number of deals, one transaction each,
// each deal claimed under its deal lock until its round is committed. A purge deletes in one statement; when that
// fails it deletes row by row, logging and passing over a row that cannot be deleted, so no row is tried twice.
#include "framework/LogFile.h"
#include "framework/cKyxTypes.h"
#include "platform/ui/MsgDlgTypes.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QString>
#include <functional>

namespace kyx::db
{
class Session;
}

class TDataMaintenance
{
public:
    using LogLine = std::function<void(TMsgDlgType kind, const QString& line)>;
    // database: the company database of the session (its tables Regt, RegtPg, InquiryArch).
    TDataMaintenance(kyx::db::Session& session, QString database, LogLine log = {});

    // Nothing when either table is missing. Throws kyx::db::DbError when the move fails (nothing of that round
    // moved then).
    // Finished registrations dated (DMVDate) before passDay, or not dated, are archived; those of passDay itself
    // stay until the next day's pass. The number of rows archived or deleted.
    int UpdateRegT(TStationType station, const QDate& passDay);
    // Deletes RegtPg rows whose DMVDate lies before now - days (stations Single, Title Clerk, Remote TC only).
    int PurgeRegTPurge(TStationType station, int days, const QDateTime& now);
    // Deletes InquiryArch rows whose DMVDate lies before now - days (every station).
    int PurgeInquiry(int days, const QDateTime& now, const QString& companyFolder);
    void PurgeInventory() {}

    bool CanUpdate(const QString& table);

private:
    // The finished registrations of a station: the condition that selects them in Regt and its values.
    struct TFinished {
        TStationType Station;
        QString Condition;
        QList<QVariant> Params;
    };
    QStringList FinishedControls(const TFinished& finished);
    int FinishFreeDeals(const TFinished& finished, const QStringList& controls);
    int Finish(const TFinished& finished);
    QStringList CommonRegtColumns();
    void MakeRoomInArchive(const QString& finished, const QList<QVariant>& day);
    int Purge(const QString& table, const QString& condition, const QDate& limit, TMsgDlgType errorKind);
    void Log(TMsgDlgType kind, const QString& line) const
    {
        if (m_log)
            m_log(kind, line);
    }

    kyx::db::Session& m_session;
    QString m_database;
    LogLine m_log;
};
