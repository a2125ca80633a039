/*
 * Decides what the Reports window runs, and fetches the monthly billing PDF. ReportRunFor maps an
 * action name to a report kind with its keys and sort fields, or to the billing flag, which leads
 * to billing::Download instead of a report. Download prepares the folder and clears the target
 * before it calls the host, then judges the outcome by the status and by the file on disk. The
 * agreement functions turn service rows into "name=value" texts. The clock and the host call come
 * in as parameters, and nothing is remembered between calls.
 */
#include "reports/uReportsWindowRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// The header declares these arrays extern with their sizes, so a new entry means changing the size
// in both places. These four names have no branch in ReportRunFor, which answers nullopt for them.
const TReportAction kSystemActions[4] = {{u"actBundle", u"Bundle"},
                                         {u"actConfidAgree", u"Agreement"},
                                         {u"actConfidAgreeDtlRpt", u"Agreement Report"},
                                         {u"actNMVTISAgreement", u"NMVTIS Agreement"}};
// Each name here has a branch in ReportRunFor, matched by its exact text; renaming one means
// changing both.
const TReportAction kTitleRegActions[7] = {{u"actDebitSummary", u"Debit Summary"},
                                           {u"actReconciliation", u"Reconciliation"},
                                           {u"actComplete", u"Complete"},
                                           {u"actTransCount", u"Transaction Count"},
                                           {u"actTransDetail", u"Transaction Detail"},
                                           {u"actDailyComplete", u"Daily Complete"},
                                           {u"actBilling", u"Billing Report"}};

QStringList ReportDateChoices()
{
    // SelectByFields and SortField compare against these same literals. A text changed only here
    // would fall through to their EFTDate default.
    return {QStringLiteral("DEBIT DATE"), QStringLiteral("PROCESS DATE"), QStringLiteral("PURCHASE DATE")};
}

namespace
{

// The Debit Summary's date fields by Select By (registration and inquiry field) and by Sort Order.
QStringList SelectByFields(const QString& selectBy)
{
    if (selectBy == QLatin1String("PURCHASE DATE"))
        return {QStringLiteral("NotaryDate"), QStringLiteral("DMVDate")};
    if (selectBy == QLatin1String("PROCESS DATE"))
        return {QStringLiteral("EmisInsExpDate"), QStringLiteral("DMVDate")};
    return {QStringLiteral("EFTDate"), QStringLiteral("EFTDate")};
}

QString SortField(const QString& sortOrder)
{
    // Any other text, even an empty one, sorts by EFTDate, so ReportRunFor can pass the box text
    // on unchecked.
    if (sortOrder == QLatin1String("PROCESS DATE"))
        return QStringLiteral("EmisInsExpDate");
    if (sortOrder == QLatin1String("PURCHASE DATE"))
        return QStringLiteral("NotaryDate");
    return QStringLiteral("EFTDate");
}

} // namespace

std::optional<TReportRun> ReportRunFor(const QString& action, const QDate& from, const QDate& to,
                                       const QString& selectBy, const QString& sortOrder)
{
    TReportRun run;
    // The two dates come first in every run, and further keys are appended behind them. An invalid
    // date gives an empty text, not a missing entry.
    run.keys = {from.toString(QStringLiteral("MM/dd/yyyy")), to.toString(QStringLiteral("MM/dd/yyyy"))};
    if (action == QLatin1String("actComplete")) {
        run.kind = rtpComplete;
    } else if (action == QLatin1String("actTransCount")) {
        run.kind = rtpTransCount;
    } else if (action == QLatin1String("actTransDetail")) {
        run.kind = rtpTransDetail;
    } else if (action == QLatin1String("actReconciliation")) {
        run.kind = rtpReconciliation;
    } else if (action == QLatin1String("actDailyComplete")) {
        run.kind = rtpDailyComplete;
        // The same three keys, in the same order, that Debit Summary builds for "PROCESS DATE";
        // here the box texts play no part.
        run.keys << QStringLiteral("EmisInsExpDate") << QStringLiteral("DMVDate") << QStringLiteral("PROCESS DATE");
        run.sort = {QStringLiteral("Own1ID")};
    } else if (action == QLatin1String("actDebitSummary")) {
        // Only the box texts choose fields: the names that reach the report come from the fixed lists above.
        const QString select = ReportDateChoices().contains(selectBy) ? selectBy : QStringLiteral("DEBIT DATE");
        run.kind = rtpDebitSummary;
        // The checked text goes in, not selectBy, so fields and label agree. "PURCHASE DATE" gives
        // from, to, NotaryDate, DMVDate, "PURCHASE DATE"; an unknown text gives EFTDate twice and
        // "DEBIT DATE".
        run.keys << SelectByFields(select) << select;
        run.sort = {SortField(sortOrder)};
        run.sortBoxes = true;
    } else if (action == QLatin1String("actBilling")) {
        // The kind stays rtpNone, so a caller has to look at billing before it uses the kind.
        run.billing = true;
    } else {
        return std::nullopt;
    }
    return run;
}

bool ReportActionEnabled(const QString& action, TCompanyType company, TStationType station)
{
    if (action == QLatin1String("actDailyComplete"))
        return company == ctTagAgent;
    if (action == QLatin1String("actConfidAgreeDtlRpt"))
        return station == stTitleClerk;
    // A name without a rule is enabled, even one that is in neither list.
    return true;
}

namespace billing
{

QString FileName(const QDate& month)
{
    // The day plays no part: any date in March 2024 gives "BillDet-2024-03.pdf".
    return QStringLiteral("BillDet-%1-%2.pdf")
        .arg(month.year(), 4, 10, QLatin1Char('0'))
        .arg(month.month(), 2, 10, QLatin1Char('0'));
}

QString Folder(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("Billing Reports"));
}

int PurgeOld(const QString& folder, const QDateTime& now)
{
    int removed = 0;
    // Age goes by the file's last modification, not by the month in its name. A file exactly seven
    // days old stays.
    const QDateTime limit = now.addDays(-7);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*BillDet*.pdf")}, QDir::Files);
    // A file that cannot be removed is left and not counted. A missing folder lists no files and
    // gives 0.
    for (const QFileInfo& info : files)
        if (info.lastModified() < limit && QFile::remove(info.absoluteFilePath()))
            ++removed;
    return removed;
}

Result Download(const QString& dataRoot, const QString& cmf, const QDate& month, const QDateTime& now,
                const GetRemoteFile& get)
{
    Result result;
    // Set before the checks, so a failed result carries the path too; ok tells whether the file is
    // there.
    result.fileName = QDir(Folder(dataRoot)).filePath(FileName(month));
    const QString remote = FileName(month);
    // Checked before the disk is touched, so a refusal leaves the folder and its files as they
    // were. A text of exactly 255 characters still passes.
    if (cmf.size() > MaxHostText || remote.size() > MaxHostText || result.fileName.size() > MaxHostText) {
        result.message = QStringLiteral("The billing report cannot be downloaded: its folder path is longer than "
                                        "%1 characters.")
                             .arg(MaxHostText);
        return result;
    }
    if (!QDir().mkpath(Folder(dataRoot))) {
        result.message = QStringLiteral("The folder %1 cannot be created.").arg(Folder(dataRoot));
        return result;
    }
    // What the purge could not delete does not stop the download.
    PurgeOld(Folder(dataRoot), now);
    // A file of an earlier download must not pass for this one.
    QFile::remove(result.fileName);
    // Without a host function the status is 0 and the download fails below. The earlier copy is
    // gone by then, so a failed fetch does not bring it back.
    const int status = get ? get(cmf, remote, result.fileName) : 0;
    if (status != 200 || !QFileInfo(result.fileName).isFile()) {
        result.message = QStringLiteral("Unable to Download the File from Host");
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace billing

QString CommaText(const QStringList& values)
{
    QStringList out;
    for (QString value : values) {
        // Doubling the inner quotes lets a reader tell them from the closing one: A "B" becomes "A
        // ""B""". An empty value is not quoted and leaves nothing between its commas.
        if (value.contains(QLatin1Char(' ')) || value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')))
            value = QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out << value;
    }
    return out.join(QLatin1Char(','));
}

// The service names no company: the printout falls back to the dealer's own name.
QStringList ConfidAgreementKeys(const TAgreementAcceptance& row)
{
    return {QStringLiteral("CMF=") + row.cmf, QStringLiteral("COMPName="),
            QStringLiteral("COMPDin=") + row.compDin, QStringLiteral("UserName=") + row.userName,
            QStringLiteral("AcceptDte=") + row.acceptDate};
}

QStringList AgreementDetailRows(const QList<TAgreementAcceptance>& rows)
{
    QStringList lines;
    // The quotes go round the whole pair, as in "UserName=A B", not round the value alone.
    // Whatever reads these lines must use the key Juridiction exactly as spelled here.
    for (const TAgreementAcceptance& row : rows)
        lines << CommaText({QStringLiteral("Juridiction=") + row.jurisdiction, QStringLiteral("CMF=") + row.cmf,
                            QStringLiteral("UserID=") + row.userId, QStringLiteral("UserName=") + row.userName,
                            QStringLiteral("HardwareID=") + row.hardwareId, QStringLiteral("AcceptDte=") + row.acceptDate});
    return lines;
}
