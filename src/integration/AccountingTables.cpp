#include "integration/AccountingTables.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

int CalcVersionNumber(qint64 current, const QDate& today)
{
    const QString date = today.toString(QStringLiteral("yyyyMMdd"));
    QString count = QString::number(current).mid(8, 2);
    if (count.isEmpty() || count == QStringLiteral("99"))
        count = QStringLiteral("0");
    bool ok = false;
    const int next = count.toInt(&ok) + 1;
    const int version = (date + QString::number(next)).toInt(&ok);
    return ok ? version : 200702281;
}

int PurgeAcct(kyx::db::Session& session, const QString& database, int days, const QDateTime& now,
              const QString& companyFolder, const std::function<void(const QString&)>& log)
{
    if (!session.TableExists(database, QStringLiteral("AIPostStatus")))
        return 0;
    const QString cutoff = now.date().addDays(-days).toString(QStringLiteral("yyyyMMdd"));
    log(QStringLiteral("Purging accounting transactions greater than %1 days old from: %2").arg(days).arg(companyFolder));
    QStringList keys;
    {
        const QString sql = session.Translate(QStringLiteral("select VoucherSeqDate, TransactionDate from AIPostStatus"),
                                              database).Sql;
        kyx::db::Statement rows(session, sql, QStringLiteral("AIPostStatus"));
        while (rows.Step()) {
            const QString date = rows.Column(1).toString();
            // "mm/dd/yyyy" -> "yyyymmdd"
            const QString sortable = date.mid(6, 4) + date.mid(0, 2) + date.mid(3, 2);
            if (sortable.size() == 8 && sortable <= cutoff)
                keys << rows.Column(0).toString();
        }
    }
    int deleted = 0;
    for (const QString& key : std::as_const(keys)) {
        try {
            deleted += session.ExecSQL(QStringLiteral("delete from AIPostStatus where VoucherSeqDate = ?"), {key},
                                       database);
        } catch (const kyx::db::DbError& e) {
            log(QStringLiteral("Database error: ") + QString::fromUtf8(e.what()));
        }
    }
    if (deleted > 0)
        log(QStringLiteral("%1 Accounting record(s) purged").arg(deleted));
    return deleted;
}
