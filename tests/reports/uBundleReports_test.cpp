/*
 * Tests how a day's reports are saved as bundle files and found again. The tests set m_today so
 * that file names are predictable, run Process or SaveBundle over rows in the database, and look
 * in the company's Printer folder. The listing tests work the other way round: they create empty
 * files by name and check the entries, markers and file lists made from them. Saving and listing
 * are tied together only by the yyyymmdd prefix of the file names.
 */
#include "reports/uBundleReports.h"

#include "ActivityFixture.h"

#include <QFile>

using namespace rpttest;

namespace
{

class BundleTest : public ActivityTest
{
protected:
    void SetUp() override
    {
        // The base class goes first: reports and scratch, used right after, belong to it.
        ActivityTest::SetUp();
        reports->SetUnattended(true);
        company = scratch.file(QStringLiteral("COMPANY/C123"));
    }
    // Creates an empty file, which is enough for the listing tests because they depend on names,
    // not contents.
    void Touch(const QString& name)
    {
        QDir().mkpath(company + QStringLiteral("/Printer"));
        QFile file(company + QStringLiteral("/Printer/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString company;
    const std::set<TReportType> daily{rtpComplete, rtpDebitSummary};
};

} // namespace

TEST_F(BundleTest, AFileRunSavesTodaysCompleteAndDebitSummaryInThePrinterFolder)
{
    Reg(Row({{"Control", "A"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-21"},
             {"EFTDate", "2025-01-21"}, {"EFTAmount", "5.00"}, {"Lien2Chg", "E"}}));
    TBundleReports bundles(*reports, company, stSingle);
    // Files are named after this date, not the date passed to Process: the run below is for
    // 20250121 and writes 20250122Complete.rpt.
    bundles.m_today = QDate(2025, 1, 22);
    for (int run = 0; run < 2; ++run) { // a second run the same day replaces the files
        EXPECT_TRUE(bundles.Process(rdsFile, QStringLiteral("20250121"), daily).isEmpty())
            << context->errors.join(QLatin1Char('\n')).toStdString();
        for (const char* name : {"20250122Complete.rpt", "20250122DebitSummary.rpt"}) {
            const QString file = company + QStringLiteral("/Printer/") + QString::fromLatin1(name);
            ASSERT_TRUE(QFileInfo::exists(file)) << name;
            // Loading the file back shows that it is a readable report and not just a name in the
            // folder.
            EXPECT_TRUE(kyx::report::PreparedReport::Load(file).has_value());
        }
    }
    EXPECT_EQ(bundles.BundlePath(), company + QStringLiteral("/Printer/20250122"));
    EXPECT_EQ(bundles.BundleList(), QStringList{QStringLiteral("01/22/2025 C")});
}

TEST_F(BundleTest, OnlySingleAndTitleClerkStationsWriteBundles)
{
    Reg(Row({{"Control", "A"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-21"},
             {"EFTAmount", "5.00"}}));
    for (TStationType station : {stTitleClerk, stRemoteTC, stFnI}) {
        SCOPED_TRACE(int(station));
        // Clears what the previous station wrote; otherwise its file would still be there for a
        // station that writes none.
        QDir(company).removeRecursively();
        TBundleReports bundles(*reports, company, station);
        bundles.m_today = QDate(2025, 1, 22);
        bundles.Process(rdsFile, QString(), daily);
        // The expected value comes from StationWritesBundles, so this checks that Process and that
        // rule agree for each of the three stations.
        EXPECT_EQ(QFileInfo::exists(company + QStringLiteral("/Printer/20250122Complete.rpt")),
                  TBundleReports::StationWritesBundles(station));
    }
}

// A file run tells what it wrote: the saved files, the kinds that had nothing to report, a station that saves none.
TEST_F(BundleTest, AFileRunTellsWhatItWrote)
{
    TBundleReports quiet(*reports, company, stSingle);
    quiet.m_today = QDate(2025, 1, 22);
    // There are no rows yet, so both kinds come back as Empty, which is kept apart from Failed,
    // and no file is left behind.
    TBundleRun run = quiet.SaveBundle(daily, true);
    EXPECT_TRUE(run.Saved.isEmpty());
    EXPECT_EQ(run.Empty, (QStringList{QStringLiteral("Complete.rpt"), QStringLiteral("DebitSummary.rpt")}));
    EXPECT_TRUE(run.Failed.isEmpty());
    EXPECT_FALSE(run.StationSkipped);
    EXPECT_TRUE(run.FirstCompany);
    EXPECT_FALSE(QFileInfo::exists(company + QStringLiteral("/Printer/20250122Complete.rpt")));

    Reg(Row({{"Control", "A"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-21"},
             {"EFTDate", "2025-01-21"}, {"EFTAmount", "5.00"}}));
    // The same object runs again now that there is a row, and its result holds this run only:
    // Empty has been emptied.
    run = quiet.SaveBundle(daily, false);
    EXPECT_EQ(run.Saved, (QStringList{company + QStringLiteral("/Printer/20250122Complete.rpt"),
                                      company + QStringLiteral("/Printer/20250122DebitSummary.rpt")}));
    EXPECT_TRUE(run.Empty.isEmpty());

    TBundleReports remote(*reports, company, stRemoteTC);
    EXPECT_TRUE(remote.SaveBundle(daily, false).StationSkipped);
}

TEST_F(BundleTest, AFailedReportIsReturnedAndLoggedAndTheOthersStillRun)
{
    Reg(Row({{"Control", "A"}, {"Certificate", "1"}, {"TransactionStatus", "T"}, {"EmisInsExpDate", "2025-01-21"},
             {"EFTAmount", "5.00"}}));
    kyx::db::DropTable(session, kyx::db::Session::dbData, QStringLiteral("Company")); // both headers read it
    TBundleReports bundles(*reports, company, stSingle);
    bundles.m_today = QDate(2025, 1, 22);
    // Both kinds are in the returned list, so the first failure did not stop the second report
    // from being tried.
    const QStringList failed = bundles.Process(rdsFile, QString(), daily);
    EXPECT_EQ(failed, (QStringList{QStringLiteral("Complete.rpt"), QStringLiteral("DebitSummary.rpt")}));
    // At least two, one for each report; the log may hold other errors besides.
    EXPECT_GE(context->errors.filter(QStringLiteral("was not saved")).size(), 2);
}

TEST_F(BundleTest, TheListHasOneEntryPerDateNewestFirstWithItsMarker)
{
    // A Complete or DailyComplete file gives the C and an EFT file the D, so 20 January reads
    // "CD", while 21 January has only a debit summary and no marker. notes.rpt has no date and is
    // left out.
    for (const char* name : {"20250122Complete.rpt", "20250122DebitSummary.rpt", "20250121DebitSummary.rpt",
                             "20250120EFT.rpt", "20250120Complete.rpt", "20241231DailyComplete.rpt", "notes.rpt"})
        Touch(QString::fromLatin1(name));
    // The right name with the wrong extension: 23 January must not show up in the list.
    Touch(QStringLiteral("20250123Complete.txt"));
    // The folder is passed with a trailing slash, yet the paths expected below contain no double
    // one.
    TBundleReports bundles(*reports, company + QLatin1Char('/'), stSingle);
    EXPECT_EQ(bundles.BundleList(), (QStringList{QStringLiteral("01/22/2025 C"), QStringLiteral("01/21/2025"),
                                                 QStringLiteral("01/20/2025 CD"), QStringLiteral("12/31/2024 C")}));
    EXPECT_EQ(bundles.BuildBundleFileList(QStringLiteral("01/22/2025 C")),
              (QStringList{company + QStringLiteral("/Printer/20250122Complete.rpt"),
                           company + QStringLiteral("/Printer/20250122DebitSummary.rpt")}));
    // A valid date without files gives an empty list.
    EXPECT_TRUE(bundles.BuildBundleFileList(QStringLiteral("01/19/2025")).isEmpty());
}

TEST(BundleDate, EntriesAreReadAsMonthDayYearWhateverTheLocale)
{
    // Text after the date, such as the " C" marker, is ignored. 22/01/2025 would need a month 22,
    // so it gives an empty string instead of being read as day first.
    const struct {
        const char* entry;
        const char* expected;
    } cases[] = {{"01/22/2025 C", "20250122"}, {"12/31/2024", "20241231"}, {"22/01/2025", ""}, {"", ""}, {"2025-01-22", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TBundleReports::ExtractBundleDate(QString::fromLatin1(c.entry)), QString::fromLatin1(c.expected))
            << c.entry;
}
