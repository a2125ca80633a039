#pragma once
// Report bundles: the day's Complete report and Debit Summary saved as prepared-report files in the company's
// "Printer" folder, so that the clerk can later show or reprint exactly what the day's reports said. Files are
// named by date: <company>/Printer/yyyymmdd + the report's file name ("20250122Complete.rpt").
#include "framework/cKyxTypes.h"

#include <QDate>
#include <QStringList>
#include <set>

class QWidget;
class TdmReports;

// What a file run did, kind by kind ("Complete.rpt", "DebitSummary.rpt").
struct TBundleRun {
    QStringList Saved;   // full names of the files written
    QStringList Empty;   // kinds with nothing to report: no file
    QStringList Failed;  // kinds that failed or wrote no file although they said they did (each logged)
    bool StationSkipped = false; // this station saves no bundles
    bool FirstCompany = false;   // the run was for the first company of the daily pass
};

class TBundleReports
{
public:
    // companyPath: the current company's folder; station: the workstation's type.
    TBundleReports(TdmReports& reports, QString companyPath, TStationType station);

    QString BundleFolder() const; // with a trailing "/"
    // The folder and date prefix of the last bundle run ("" before the first).
    QString BundlePath() const { return m_bundlePath; }

    // rdsFile: saves today's bundle of the given kinds (only on single and title-clerk stations) and returns the
    // kinds that failed, each also logged. rdsWindow / rdsPrinter: shows or prints the saved files of dateStr
    // (yyyymmdd), in kind order.
    QStringList Process(TReportDestination dest, const QString& dateStr, const std::set<TReportType>& kinds,
                        QWidget* panel = nullptr, bool firstCompany = false);
    // The file run of Process, telling what was saved, what had nothing to report and what failed.
    TBundleRun SaveBundle(const std::set<TReportType>& kinds, bool firstCompany);

    // The existing files of the bundle of a list entry ("mm/dd/yyyy ..."); empty for an entry that is not one.
    QStringList BuildBundleFileList(const QString& bundleEntry) const;
    // The dialog's list: one entry per date, newest first, "mm/dd/yyyy" + " C" when the date has a Complete
    // file (" D" for an EFT file, " CD" for both).
    QStringList BundleList() const;

    // "mm/dd/yyyy..." -> "yyyymmdd"; "" when the entry does not start with such a date.
    static QString ExtractBundleDate(const QString& bundleEntry);
    // The station types that write bundles.
    static bool StationWritesBundles(TStationType station) { return station == stSingle || station == stTitleClerk; }

    // The date a file run names its bundle by (today unless a test sets it).
    QDate m_today;

private:
    TdmReports& m_reports;
    QString m_companyPath;
    TStationType m_station;
    QString m_bundlePath;
};
