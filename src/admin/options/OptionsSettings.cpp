/*
 * Moves the workstation options between TKyxSettings and the plain TOptionsValues that the screens
 * edit. LoadOptions fills a snapshot; SaveOptions later takes that snapshot together with the
 * edited copy, because several settings are written only when the two differ. The import and
 * daily-processing parts have their own helpers, and the daily time is judged by the same
 * DailyTimeProblem that the screens can call beforehand. The direct-import ids are kept apart from
 * this snapshot and are handled per company.
 */
#include "admin/options/OptionsSettings.h"

#include "admin/options/OptionsRules.h"
#include "framework/cIniFiles.h"
#include "framework/cKyxSettings.h"

namespace kyx::options
{

namespace
{

// An empty directory stays empty; adding a slash would turn "not set" into the root directory.
// Either kind of slash at the end counts as a separator.
QString WithTrailingSeparator(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir;
    return dir + QLatin1Char('/');
}

// Writes through the setter only when the value differs from the one the screen opened with.
template <class T, class Setter> void IfChanged(const T& loaded, const T& edited, Setter set)
{
    if (loaded != edited)
        set(edited);
}

void SaveImport(TKyxSettings& s, const TOptionsValues& was, const TOptionsValues& v)
{
    IfChanged(was.importExtension, v.importExtension, [&s](const QString& x) { s.SetImportExtension(x); });
    // Both sides are normalized before the comparison, so typing only the missing final slash is
    // not a change, and a changed directory reaches the setter with its separator.
    IfChanged(WithTrailingSeparator(was.importDir), WithTrailingSeparator(v.importDir),
              [&s](const QString& x) { s.SetImportDir(x); });
    IfChanged(was.importType, v.importType, [&s](const QString& x) { s.SetImportType(x); });
    IfChanged(was.adpWebSuite, v.adpWebSuite, [&s](bool x) { s.SetADPWebSuite(x); });
    IfChanged(was.importXMLFile, v.importXMLFile, [&s](const QString& x) { s.SetImportXMLFile(x); });
    IfChanged(was.importXSLTFile, v.importXSLTFile, [&s](const QString& x) { s.SetImportXSLTFile(x); });
    IfChanged(was.importXMLLogging, v.importXMLLogging, [&s](bool x) { s.SetImportXMLLogging(x); });
    // Any other value, including empty, leaves the stored type as it was.
    if (v.importDUQType == QLatin1String("F") || v.importDUQType == QLatin1String("D"))
        s.SetImportDUQType(v.importDUQType);
    s.SetImportDialogSelection(kImportDialogSelection);
    // The screen asks whether deals are retained, while the setting says whether they are flushed;
    // LoadOptions inverts it the same way, so both places must change together.
    s.SetImportFlushAfter(!v.retainDeals);
    s.SetImportDialogSetting(v.importDialogSetting);
}

// A refused time skips only the daily moment; the retention numbers below are still written. A box
// without a usable number stores the default given here, not the number loaded before.
void SaveDaily(TKyxSettings& s, const TOptionsValues& was, const TOptionsValues& v)
{
    if (DailyTimeProblem(v.dailyTimeText).isEmpty()) {
        // The dereference depends on the check above: DailyTimeProblem returns a message for every
        // text that ParseDailyTime cannot read.
        const QTime time = *ParseDailyTime(v.dailyTimeText);
        const QTime stored = was.dailyProcessing.time();
        // The setter stamps a few seconds on; an unchanged stored time is left alone so that saving does not drift
        // it. A time never stored is written even when unchanged: the default is tomorrow on every read, so until
        // it is stored the daily pass never comes due.
        if (!was.dailyStored || time.hour() != stored.hour() || time.minute() != stored.minute())
            s.SetDPT(QDateTime(was.dailyProcessing.date(), time));
    }
    s.SetFilePurgeDays(RetentionValue(v.filePurge, 60));
    s.SetRegPurgeDays(RetentionValue(v.regPurge, 30));
    s.SetReportsPurgeDays(RetentionValue(v.reportsPurge, 60));
    s.SetInquiryPurgeDays(RetentionValue(v.inquiryPurge, 30));
    s.SetAcctPurgeDays(RetentionValue(v.acctPurge, 30));
}

} // namespace

// The snapshot must be kept unedited until saving, since SaveOptions compares against it. Purge
// days become text because the boxes accept typed numbers, which RetentionValue reads back.
TOptionsValues LoadOptions(const TKyxSettings& s)
{
    TOptionsValues v;
    v.hoverHelp = s.GetHoverHelp();
    v.showFeeChange = s.GetShowFeeChange();
    v.importDUQType = s.GetImportDUQType();
    v.importExtension = s.GetImportExtension();
    v.importType = s.GetImportType();
    v.importXMLFile = s.GetImportXMLFile();
    v.importXSLTFile = s.GetImportXSLTFile();
    v.importDir = s.GetImportDir();
    v.adpWebSuite = s.GetADPWebSuite();
    v.importXMLLogging = s.GetImportXMLLogging();
    v.importDialogSetting = s.GetImportDialogSetting();
    v.retainDeals = !s.GetImportFlushAfter();
    v.dailyProcessing = s.GetDPT();
    // A key that does not read as a moment (missing or garbage) reads as the default too.
    v.dailyStored = ConfigINI().ReadDateTime(QStringLiteral("NextDailyProcessingTime"), QDateTime()).isValid();
    // The text holds no seconds, which is why SaveDaily compares hour and minute only: a stored
    // 02:00:07 shows as "02:00 AM" and counts as unchanged.
    v.dailyTimeText = DailyTimeText(v.dailyProcessing);
    v.filePurge = QString::number(s.GetFilePurgeDays());
    v.regPurge = QString::number(s.GetRegPurgeDays());
    v.reportsPurge = QString::number(s.GetReportsPurgeDays());
    v.inquiryPurge = QString::number(s.GetInquiryPurgeDays());
    v.acctPurge = QString::number(s.GetAcctPurgeDays());
    v.stationType = s.GetStationType();
    v.regProcType = s.GetRegProcType();
    v.customerCheck = s.GetCustomerCheck();
    v.pullTicketPrint = s.GetReportPrinterPrintPullTicket();
    v.pullTicketCopies = s.GetPullTicketCopies();
    v.bundleCopies = s.GetBundleCopies();
    v.dupCertCopies = s.GetDupCertCopies();
    v.reportPrinterBundle = s.GetReportPrinterBundle();
    v.reportPrinterDupCert = s.GetReportPrinterDupCert();
    v.acctInterface = s.GetAcctInterface();
    return v;
}

void SaveOptions(TKyxSettings& s, const TOptionsValues& was, const TOptionsValues& v)
{
    SaveImport(s, was, v);
    SaveDaily(s, was, v);
    if (v.stationChanged) {
        s.SetStationType(v.stationType);
        s.SetRegProcType(v.regProcType);
    }
    s.SetPullTicketCopies(v.pullTicketCopies);
    // One check box feeds two settings, this one and SetReportPrinterPrintPullTicket below.
    // LoadOptions reads only the latter, so writing just one of them would let the two drift
    // apart.
    s.SetPullTicketPrint(v.pullTicketPrint);
    s.SetAcctInterface(v.acctInterface);
    IfChanged(was.hoverHelp, v.hoverHelp, [&s](bool x) { s.SetHoverHelp(x); });
    IfChanged(was.showFeeChange, v.showFeeChange, [&s](bool x) { s.SetShowFeeChange(x); });
    s.SetBundleCopies(v.bundleCopies);
    s.SetDupCertCopies(v.dupCertCopies);
    s.SetReportPrinterBundle(v.reportPrinterBundle);
    s.SetReportPrinterPrintPullTicket(v.pullTicketPrint);
    s.SetReportPrinterDupCert(v.reportPrinterDupCert);
    s.SetCustomerCheck(v.customerCheck);
}

bool CopyStoredDirectImportIds(TKyxSettings& s, const QString& cmf)
{
    const QString dms = s.GetDUQDMS(cmf);
    // An existing file is never overwritten here, so the copy happens at most until the file has
    // been made. A company without a key or a stored DMS has nothing to copy.
    if (cmf.isEmpty() || dms.trimmed().isEmpty() || s.DUQConfigFileExists())
        return false;
    return s.SaveDUQConfigValues(cmf, dms, s.GetEnterpriseID(cmf), s.GetStoreID(cmf), s.GetOdometer(cmf),
                                 s.GetCashPrice(cmf), s.GetTotalTrades(cmf), s.GetTax1Base(cmf),
                                 s.GetTotalTaxableFees(cmf));
}

TDirectImportIds DirectImportIds(const TKyxSettings& s, const QString& cmf, const QString& dms)
{
    TDirectImportIds ids;
    s.LoadDUQConfigData(cmf, dms, ids.enterpriseId, ids.storeId);
    // Each id falls back on its own, so the pair shown may combine one id from the file with one
    // stored for the company.
    if (ids.enterpriseId.isEmpty())
        ids.enterpriseId = s.GetEnterpriseID(cmf);
    if (ids.storeId.isEmpty())
        ids.storeId = s.GetStoreID(cmf);
    return ids;
}

} // namespace kyx::options
