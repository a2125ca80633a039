/*
 * Saves the day's reports as dated files and later finds, shows or prints them. SaveBundle() runs
 * each report through the report module with a file destination, then sorts the kinds by returned
 * status and by whether the file exists. The date prefix put before each file name is the only
 * link between saving and reading back: BundleList() turns the prefixes into dialog entries, and
 * ExtractBundleDate() turns an entry back into a prefix. There is no index besides the folder
 * itself.
 */
#include "reports/uBundleReports.h"

#include "platform/text/Clock.h"
#include "reports/ReportContext.h"
#include "reports/udmReports.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <stdexcept>

// The report module is held by reference and must outlive this object.
TBundleReports::TBundleReports(TdmReports& reports, QString companyPath, TStationType station)
    : m_reports(reports), m_companyPath(std::move(companyPath)), m_station(station)
{
}

QString TBundleReports::BundleFolder() const
{
    QString folder = m_companyPath;
    // Trailing slashes are removed first, so "/data/a" and "/data/a/" both give
    // "/data/a/Printer/".
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QStringLiteral("/Printer/");
}

// A failed report of the bundle does not stop the others, and is never passed off as saved: its kind comes
// back to the caller and goes to the log.
QStringList TBundleReports::Process(TReportDestination dest, const QString& dateStr,
                                    const std::set<TReportType>& kinds, QWidget* panel, bool firstCompany)
{
    // A file run names its bundle by the current date or m_today; dateStr and panel play no part
    // in it.
    if (dest == rdsFile)
        return SaveBundle(kinds, firstCompany).Failed;
    QStringList failed;
    if (!StationWritesBundles(m_station))
        return failed;
    m_bundlePath = BundleFolder() + dateStr;
    if (panel == nullptr) {
        // Saved files are shown and printed from a window; without one nothing would happen.
        for (TReportType kind : kinds)
            if (QFileInfo::exists(m_bundlePath + DefaultFileName[kind]))
                failed << DefaultFileName[kind];
        return failed;
    }
    for (TReportType kind : kinds) {
        const QString file = m_bundlePath + DefaultFileName[kind];
        if (!QFileInfo::exists(file))
            continue;
        try {
            m_reports.ExecuteNDR(file, dest, panel);
        } catch (const std::exception& e) {
            failed << DefaultFileName[kind];
            m_reports.ReportError(QStringLiteral("TBundleReports"), QString::fromLocal8Bit(e.what()));
        }
    }
    return failed;
}

TBundleRun TBundleReports::SaveBundle(const std::set<TReportType>& kinds, bool firstCompany)
{
    TBundleRun run;
    run.FirstCompany = firstCompany;
    // Taken once, so all the kinds share one date prefix even when the run passes midnight.
    const QDate today = m_today.isValid() ? m_today : kyx::Today();
    m_bundlePath = BundleFolder() + today.toString(QStringLiteral("yyyyMMdd"));
    QDir().mkpath(BundleFolder());
    if (!StationWritesBundles(m_station)) {
        run.StationSkipped = true;
        return run;
    }
    // The source and the bundle path are set on the module before the loop, because
    // ExecuteReport() is not given either of them.
    m_reports.SetReportSource(rscCurrent);
    m_reports.SetBundlePath(m_bundlePath);
    for (TReportType kind : kinds) {
        const QString file = m_bundlePath + DefaultFileName[kind];
        const TReportReturnStatus status =
            m_reports.ExecuteReport(kind, rdsFile, QString(), QString(), QString(), roPortrait);
        // Tested before the file check: a file left by an earlier run of the same day must not
        // make an empty report count as saved.
        if (status == rsEOF) {
            run.Empty << DefaultFileName[kind];
        } else if (status != rsFailed && QFileInfo::exists(file)) {
            run.Saved << file;
        } else {
            run.Failed << DefaultFileName[kind];
            m_reports.Context().LogError(QStringLiteral("The bundle report %1 was not saved.").arg(DefaultFileName[kind]),
                                         QStringLiteral("TBundleReports"));
        }
    }
    return run;
}

// The list entries are written mm/dd/yyyy whatever the workstation's locale; they are read back the same way.
QString TBundleReports::ExtractBundleDate(const QString& bundleEntry)
{
    // Only the first ten characters are read, so the markers do not matter: "01/22/2025 CD" gives
    // "20250122".
    const QDate date = QDate::fromString(bundleEntry.left(10), QStringLiteral("MM/dd/yyyy"));
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QStringList TBundleReports::BuildBundleFileList(const QString& bundleEntry) const
{
    const QString date = ExtractBundleDate(bundleEntry);
    if (date.isEmpty())
        return {};
    QStringList files;
    for (TReportType kind : {rtpComplete, rtpDebitSummary}) {
        const QString file = BundleFolder() + date + DefaultFileName[kind];
        if (QFileInfo::exists(file))
            files << file;
    }
    return files;
}

QStringList TBundleReports::BundleList() const
{
    QMap<QString, int> flags; // sorted by date
    const QDir folder(BundleFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.rpt")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString key = name.left(8);
        // Files whose names do not start with a valid date are not part of a bundle and are left
        // out.
        if (!QDate::fromString(key, QStringLiteral("yyyyMMdd")).isValid())
            continue;
        int flag = 0;
        if (name.contains(QLatin1String("Complete.")))
            flag = 1;
        else if (name.contains(QLatin1String("EFT.")))
            flag = 2;
        // The bits of all files of one date are combined, so 1 and 2 make 3, which selects " CD"
        // below. A dated file matching neither name still lists its date, without a marker.
        flags[key] |= flag;
    }
    static const QString markers[] = {QString(), QStringLiteral(" C"), QStringLiteral(" D"), QStringLiteral(" CD")};
    QStringList entries;
    // Keys in yyyymmdd form sort by date as text, so walking backwards gives the newest first. The
    // step back comes before the read because constEnd() points past the last entry.
    for (auto it = flags.constEnd(); it != flags.constBegin();) {
        --it;
        const QDate date = QDate::fromString(it.key(), QStringLiteral("yyyyMMdd"));
        entries << (date.toString(QStringLiteral("MM/dd/yyyy")) + markers[it.value() & 3]).left(13);
    }
    return entries;
}
