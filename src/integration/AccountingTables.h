#pragma once
// Rules of the accounting interface's tables that need no dataset: the version stamp of the template tables and
// the purge of old posting-status rows.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kyx::db
{
class Session;
}

// The next Version of a template table: today's "yyyymmdd" followed by the running count taken from the 9th and
// 10th digits of the current version plus one ("99" or none start again at 1). The count is not padded.
int CalcVersionNumber(qint64 current, const QDate& today);

// Deletes the AIPostStatus rows of the session's company database whose TransactionDate ("mm/dd/yyyy") lies
// days or more before now; logs what it does. A row that cannot be read or deleted is logged and passed over.
// The number of rows deleted; 0 when the table does not exist.
int PurgeAcct(kyx::db::Session& session, const QString& database, int days, const QDateTime& now,
              const QString& companyFolder, const std::function<void(const QString&)>& log);

// The ElementType code of a template definition in words ("M13Flag" -> "Month-13"); empty for other codes.
QString ElementTypeWords(const QString& code);
// The n-th part (from 1) of s split at delim; empty when n is below 1 or past the last part. No quoting.
QString AcctExtractStr(const QString& s, int n, QChar delim);
// The text of every element between open and close in text, scanning on after each (an open tag without a
// close tag runs to the end of the text).
QStringList TagTexts(const QString& text, const QString& open, const QString& close);
// The header and detail columns a DMS does not use (acctInterface 1 ADP, 2 R&R; cashDisbursement: the R&R
// journal is "CDJ").
QStringList DmsSpecificHdrColumns(int acctInterface, bool cashDisbursement);
QStringList DmsSpecificDtlColumns(int acctInterface);
