#pragma once
// What the in-transit and amended certificates, the MV-1005 data page, the full printout, the pull ticket, the
// inquiry and licence verification reports and the lists print: pure functions from a row (or a list entry)
// to caption and text. The report classes only place these values.
#include "framework/cKyxTypes.h"
#include "framework/cServices.h"
#include "reports/ReportRow.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace printrule
{

// The characters from..from+length-1 (counting from 1), as far as the text has them.
QString Mid(const QString& text, int from, int length);
// A ten-digit phone as "(123)456-7890"; any other text prints as stored.
QString PhoneText(const QString& phone);
// The ZIP of the in-transit certificate: 5-4 when longer than 5 characters, never split for state "XX".
QString ITZip(const QString& zip, const QString& state = QString());
// The parts joined by single blanks, empty parts left out.
QString JoinNames(const QStringList& parts);
// "mm/dd/yy" of a stored date; blank for an empty or unreadable one.
QString ShortDate(const TReportRow& row, const QString& field);
// "MM/dd/yyyy" of a stored date; blank for an empty or unreadable one.
QString LongDate(const TReportRow& row, const QString& field);
// The inquiry's date rule: a value that does not read as a date after the zero date prints blank.
QString InquiryDate(const QString& text);
// The insurer's name: "None" without a code; the code's description, or the typed agent when the code has none.
QString InsuranceName(const QString& code, const QString& description, const QString& agent);
// The owner block of the in-transit credential.
QString ITOwnerBlock(const TReportRow& row);
// The status text of the full printout, by the first letter of the status.
QString FullStatusText(const QString& status);
// "YES"/"NO" of the survivorship flags: ODTF and VTF.
QString OdtfText(const QString& survivor);
QString VtfText(const QString& survivor);
// The WID as "AAAAA BBBB CCCCCC - DDD".
QString WIDDashed(const QString& wid);
// Whether the pull ticket prints for a deal during the transmission: a "TR2" deal while it is not complete,
// any other deal once it is.
bool PullTicketAdmits(const QString& vehColor, const QString& status);
// Sum of money texts in whole cents (empty or unreadable counts 0).
qint64 SumCents(const QStringList& amounts);
// Cents as the workstation's money ("$1,234.56").
QString CentsText(qint64 cents);
// The pull ticket's owner text.
QString PullTicketOwner(const TReportRow& row);
// The DLDV status description: from the sixth character of each message, as the status asks.
QString DldvStatusDescription(const TReportRow& row);
// The fee of the registration list, in whole cents, as every report prints money ("$0.00" when empty).
QString ListFee(const QString& amount);
// A list entry of name=value pairs (comma text, quoted values keep their commas and blanks) as an acceptance.
TAgreementAcceptance AcceptanceFromCommaText(const QString& line);
// The key list of an acceptance list: one line of name=value comma text per row (the reverse of the above).
QStringList AcceptanceKeyList(const QList<TAgreementAcceptance>& rows);
// The six columns of an acceptance list: jurisdiction, CMF, user id, name, hardware id, date accepted.
QStringList AcceptanceColumns(const TAgreementAcceptance& row);
// The pairs of the inquiry's stop bands that print (at least one of the two not empty).
QList<std::pair<QString, QString>> StopPairs(const TReportRow& row);
// The inquiry's non-empty lien holders: for each, the caption and its lines.
bool InquiryHasLiens(const TReportRow& row);

} // namespace printrule

// What the values need beyond the row.
struct TPrintoutEnv {
    // The agent of a certificate: the company's (or, for a WID certificate, the host's message lines).
    QString agentName, agentAddr1, agentAddr2, agentCSZ, agentPhone;
    QString companyName;
    bool isWID = false;
    TReportSource source = rscCurrent;
    QStringList keyList;
    int idxPageNo = 1, maxPageNo = 1;
    std::function<QString(int lookupType, const QString& code)> lookup; // TLookupType as int
    std::function<QString(const QString& stored)> decipher;             // enciphered column to plain text
    std::function<QString(const QString& code, int maxLength)> tagCodeDesc;
    QDate today;
    TDealerInfo dealer;
    QString runTime;
};

QMap<QString, QString> ITPage1Values(const TReportRow& row, const TPrintoutEnv& env);
QMap<QString, QString> ITPage2Values(const TReportRow& row, const TPrintoutEnv& env);
QMap<QString, QString> AmendedPage1Values(const TReportRow& row, const TPrintoutEnv& env);
QMap<QString, QString> AmendedPage2Values(const TReportRow& row, const TPrintoutEnv& env);
QMap<QString, QString> MV1005Values(const TReportRow& row);
QMap<QString, QString> FullValues(const TReportRow& row, const TPrintoutEnv& env);
QMap<QString, QString> PullTicketValues(const TReportRow& row, const TPrintoutEnv& env);
QMap<QString, QString> InquiryValues(const TReportRow& row, const TPrintoutEnv& env);
QMap<QString, QString> DldvValues(const TReportRow& row, const TPrintoutEnv& env);
QStringList ListColumns(const TReportRow& row, const TPrintoutEnv& env);
