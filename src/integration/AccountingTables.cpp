/*
 * Independent helpers for accounting templates and postings: a version stamp, a purge of old
 * status rows, code lookups and simple text splitting. They share no state, and PurgeAcct is the
 * one that touches the database, through the session its caller passes in.
 */
#include "integration/AccountingTables.h"

#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <QHash>

// The count carries on across days, since the date inside current is not compared. With today
// 2024-03-15, current 2024031505 gives "05", then 6, so 202403156; a count of 9 leads to
// 2024031510, which still fits an int.
int CalcVersionNumber(qint64 current, const QDate& today)
{
    const QString date = today.toString(QStringLiteral("yyyyMMdd"));
    QString count = QString::number(current).mid(8, 2);
    if (count.isEmpty() || count == QStringLiteral("99"))
        count = QStringLiteral("0");
    bool ok = false;
    const int next = count.toInt(&ok) + 1;
    // Fails when the digits exceed an int, as with 2148010110; the fixed number is then returned
    // instead.
    const int version = (date + QString::number(next)).toInt(&ok);
    return ok ? version : 200702281;
}

// log is called without a check, so it must be set.
int PurgeAcct(kyx::db::Session& session, const QString& database, int days, const QDateTime& now,
              const QString& companyFolder, const std::function<void(const QString&)>& log)
{
    if (!session.TableExists(database, QStringLiteral("AIPostStatus")))
        return 0;
    // The cutoff day itself is purged: with 30 days on 2024-03-31 it is 20240301, so "03/01/2024"
    // goes and "03/02/2024" stays.
    const QString cutoff = now.date().addDays(-days).toString(QStringLiteral("yyyyMMdd"));
    log(QStringLiteral("Purging accounting transactions greater than %1 days old from: %2").arg(days).arg(companyFolder));
    QStringList keys;
    {
        // The keys are collected first and the statement ends with this block, so the table is not
        // being read while its rows are deleted.
        const QString sql = session.Translate(QStringLiteral("select VoucherSeqDate, TransactionDate from AIPostStatus"),
                                              database).Sql;
        kyx::db::Statement rows(session, sql, QStringLiteral("AIPostStatus"));
        while (rows.Step()) {
            const QString date = rows.Column(1).toString();
            // "mm/dd/yyyy" -> "yyyymmdd"
            const QString sortable = date.mid(6, 4) + date.mid(0, 2) + date.mid(3, 2);
            // In yyyymmdd form text order is date order. Dates without leading zeros, such as
            // "3/1/2024", yield fewer than 8 characters and are kept.
            if (sortable.size() == 8 && sortable <= cutoff)
                keys << rows.Column(0).toString();
        }
    }
    int deleted = 0;
    for (const QString& key : std::as_const(keys)) {
        // Caught per key, so one row that cannot be deleted does not stop the others.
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

QString ElementTypeWords(const QString& code)
{
    // Built on the first call and kept. The lookup is case-sensitive: "m13flag" finds nothing and
    // gives an empty string.
    static const QHash<QString, QString> words = {
        {QStringLiteral("AccountNo"), QStringLiteral("Account Number")},
        {QStringLiteral("Accrual"), QStringLiteral("Accrual")},
        {QStringLiteral("Amount"), QStringLiteral("Amount")},
        {QStringLiteral("CompanyNo"), QStringLiteral("Company Number")},
        {QStringLiteral("ControlNo"), QStringLiteral("Control Number")},
        {QStringLiteral("Date"), QStringLiteral("Date")},
        {QStringLiteral("DocType"), QStringLiteral("Document Type")},
        {QStringLiteral("JournalNo"), QStringLiteral("Journal Number")},
        {QStringLiteral("Misc"), QStringLiteral("Miscellaneous")},
        {QStringLiteral("M13Flag"), QStringLiteral("Month-13")},
        {QStringLiteral("Qualifier"), QStringLiteral("Qualifier")},
        {QStringLiteral("QualifierValue"), QStringLiteral("Qualifier Value")},
        {QStringLiteral("ReferPrefix"), QStringLiteral("Reference Prefix")},
        {QStringLiteral("Refer"), QStringLiteral("Reference")},
        {QStringLiteral("ReferSuffix"), QStringLiteral("Reference Suffix")},
        {QStringLiteral("Sign"), QStringLiteral("Sign")},
        {QStringLiteral("StatCnt"), QStringLiteral("Stat Count")},
    };
    return words.value(code);
}

// Empty parts count: in "A||C" split at "|", part 2 is empty and part 3 is "C". An empty result
// therefore does not tell an empty part from a missing one.
QString AcctExtractStr(const QString& s, int n, QChar delim)
{
    if (n < 1)
        return {};
    const QStringList parts = s.split(delim);
    return n <= parts.size() ? parts.at(n - 1) : QString();
}

QStringList TagTexts(const QString& text, const QString& open, const QString& close)
{
    QStringList found;
    // An empty open tag would match at every position and fill the list with meaningless pieces.
    if (open.isEmpty())
        return found;
    qsizetype at = text.indexOf(open);
    while (at >= 0) {
        const qsizetype begin = at + open.size();
        const qsizetype end = close.isEmpty() ? -1 : text.indexOf(close, begin);
        found << (end < 0 ? text.mid(begin) : text.mid(begin, end - begin));
        // Resumes just after the start of this open tag, not after its close, so nested elements
        // are found too: "<a>1<a>2</a>" gives "1<a>2" and then "2".
        at = text.indexOf(open, at + 1);
    }
    return found;
}

// cashDisbursement matters for interface 2 alone: true gives five columns, false adds three more.
// Codes other than 1 and 2 give an empty list.
QStringList DmsSpecificHdrColumns(int acctInterface, bool cashDisbursement)
{
    if (acctInterface == 1)
        return {QStringLiteral("BankCode"), QStringLiteral("VendorNo")};
    if (acctInterface != 2)
        return {};
    QStringList columns = {QStringLiteral("DocType"), QStringLiteral("JrnlDescPrefix"), QStringLiteral("JrnlDesc"),
                           QStringLiteral("JrnlDescSuffix"), QStringLiteral("M13Flag")};
    if (!cashDisbursement)
        columns << QStringLiteral("BankCode") << QStringLiteral("VendorNo") << QStringLiteral("JournalNo");
    return columns;
}

QStringList DmsSpecificDtlColumns(int acctInterface)
{
    if (acctInterface == 1)
        return {QStringLiteral("AllocID")};
    if (acctInterface == 2)
        return {QStringLiteral("TargetCo"), QStringLiteral("ControlNo2"), QStringLiteral("Productivity"),
                QStringLiteral("StatCount")};
    return {};
}
