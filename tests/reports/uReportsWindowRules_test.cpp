/*
 * Checks the rules behind the reports window without opening it. ReportRunFor maps an action name,
 * a date range and the two debit choices to the kind, keys and sort of a run, and
 * ReportActionEnabled decides by client and station type whether an action is offered. The billing
 * tests give Download a fetch function in place of the host and a scratch folder as data root,
 * then look at the files and the message that result. The last test pins the exact key texts made
 * from an agreement row.
 */
#include "reports/uReportsWindowRules.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(ReportRun, EachActionRunsItsKindWithItsKeysAndSort)
{
    const QDate from(2025, 3, 5), to(2025, 3, 9);
    // Both dates come first among the keys, as month/day/year with leading zeros; a case lists
    // just what follows them.
    const QStringList range{QStringLiteral("03/05/2025"), QStringLiteral("03/09/2025")};
    // selectBy picks the date column to filter by and sortOrder the column to sort by,
    // independently of each other. "PURCHASE DATE" with "DEBIT DATE" filters on NotaryDate and
    // DMVDate and sorts by EFTDate. Names outside the known ones, as in the "Fee1" case, fall back
    // to the debit date, so free text does not reach the keys or the sort.
    const struct {
        const char* action;
        const char* selectBy;
        const char* sortOrder;
        TReportType kind;
        QStringList extraKeys, sort;
        bool sortBoxes, billing;
    } cases[] = {
        {"actComplete", "", "", rtpComplete, {}, {}, false, false},
        {"actTransCount", "", "", rtpTransCount, {}, {}, false, false},
        {"actTransDetail", "", "", rtpTransDetail, {}, {}, false, false},
        {"actReconciliation", "", "", rtpReconciliation, {}, {}, false, false},
        {"actDailyComplete", "", "", rtpDailyComplete, {"EmisInsExpDate", "DMVDate", "PROCESS DATE"}, {"Own1ID"}, false, false},
        {"actDebitSummary", "DEBIT DATE", "PROCESS DATE", rtpDebitSummary, {"EFTDate", "EFTDate", "DEBIT DATE"},
         {"EmisInsExpDate"}, true, false},
        {"actDebitSummary", "PURCHASE DATE", "DEBIT DATE", rtpDebitSummary,
         {"NotaryDate", "DMVDate", "PURCHASE DATE"}, {"EFTDate"}, true, false},
        {"actDebitSummary", "PROCESS DATE", "PURCHASE DATE", rtpDebitSummary,
         {"EmisInsExpDate", "DMVDate", "PROCESS DATE"}, {"NotaryDate"}, true, false},
        {"actDebitSummary", "x'; drop", "Fee1", rtpDebitSummary, {"EFTDate", "EFTDate", "DEBIT DATE"}, {"EFTDate"}, true,
         false},
        {"actBilling", "", "", rtpNone, {}, {}, false, true},
    };
    for (const auto& c : cases) {
        const auto run = ReportRunFor(QString::fromLatin1(c.action), from, to, QString::fromLatin1(c.selectBy),
                                      QString::fromLatin1(c.sortOrder));
        // Stops the test when there is no run, because the lines below dereference it.
        ASSERT_TRUE(run) << c.action;
        EXPECT_EQ(run->kind, c.kind) << c.action;
        EXPECT_EQ(run->keys, range + c.extraKeys) << c.action << " " << c.selectBy;
        EXPECT_EQ(run->sort, c.sort) << c.action << " " << c.sortOrder;
        EXPECT_EQ(run->sortBoxes, c.sortBoxes) << c.action;
        EXPECT_EQ(run->billing, c.billing) << c.action;
    }
    // An unknown action gives no run at all. That differs from actBilling, which gives a run of
    // kind rtpNone with the billing flag set.
    EXPECT_FALSE(ReportRunFor(QStringLiteral("actBundle"), from, to, {}, {}));
}

TEST(ReportRun, DailyCompleteOnlyForTagAgentsAgreementReportOnlyForTitleClerks)
{
    // The daily report depends on the client type and the agreement report on the station type;
    // the last check shows an action that neither rule limits.
    EXPECT_TRUE(ReportActionEnabled(QStringLiteral("actDailyComplete"), ctTagAgent, stSingle));
    EXPECT_FALSE(ReportActionEnabled(QStringLiteral("actDailyComplete"), ctDealer, stSingle));
    EXPECT_TRUE(ReportActionEnabled(QStringLiteral("actConfidAgreeDtlRpt"), ctDealer, stTitleClerk));
    EXPECT_FALSE(ReportActionEnabled(QStringLiteral("actConfidAgreeDtlRpt"), ctDealer, stSingle));
    EXPECT_TRUE(ReportActionEnabled(QStringLiteral("actComplete"), ctDealer, stFnI));
}

TEST(Billing, TheFileIsNamedByTheDatesYearAndMonth)
{
    // The day plays no part, and year and month are padded to four and two digits: 15 October 999
    // gives BillDet-0999-10.pdf.
    const struct {
        QDate date;
        const char* name;
    } cases[] = {{QDate(2025, 3, 5), "BillDet-2025-03.pdf"},
                 {QDate(2025, 12, 31), "BillDet-2025-12.pdf"},
                 {QDate(2024, 1, 1), "BillDet-2024-01.pdf"},
                 {QDate(999, 10, 15), "BillDet-0999-10.pdf"}};
    for (const auto& c : cases)
        EXPECT_EQ(billing::FileName(c.date), QString::fromLatin1(c.name));
}

namespace
{

QString Touch(const QString& folder, const QString& name, const QDateTime& time)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    file.close(); // closing after a write would stamp the file again
    // setFileTime needs an open file, and read-only mode leaves nothing to be written at the
    // close.
    file.open(QIODevice::ReadOnly);
    file.setFileTime(time, QFileDevice::FileModificationTime);
    file.close();
    return path;
}

} // namespace

TEST(Billing, DownloadPurgesOldFilesAndFetchesIntoTheDataRoot)
{
    kyxtest::ScratchDir root;
    // A fixed clock makes the ages exact. The bill of 8 days goes and the one of 6 days stays, so
    // the limit lies between them; Notes.pdf stays at 30 days because its name is not that of a
    // bill.
    const QDateTime now(QDate(2025, 3, 20), QTime(10, 0));
    const QString folder = billing::Folder(root.path());
    QDir().mkpath(folder);
    const QString old = Touch(folder, QStringLiteral("BillDet-2024-12.pdf"), now.addDays(-8));
    const QString recent = Touch(folder, QStringLiteral("BillDet-2025-02.pdf"), now.addDays(-6));
    const QString other = Touch(folder, QStringLiteral("Notes.pdf"), now.addDays(-30));
    QStringList asked;
    const auto result = billing::Download(root.path(), QStringLiteral("C123"), QDate(2025, 3, 5), now,
                                          [&](const QString& cmf, const QString& name, const QString& path) {
                                              // The whole list is compared later, which also
                                              // proves that the fetch ran just once.
                                              asked << cmf << name << path;
                                              // The file is closed when f goes out of scope,
                                              // before Download gets the status and looks for the
                                              // result.
                                              QFile f(path);
                                              f.open(QIODevice::WriteOnly);
                                              f.write("%PDF-1.4");
                                              return 200;
                                          });
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("C123"), QStringLiteral("BillDet-2025-03.pdf"), result.fileName}));
    EXPECT_TRUE(result.fileName.startsWith(root.path()));
    EXPECT_TRUE(QFile::exists(result.fileName));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(recent));
    EXPECT_TRUE(QFile::exists(other));
}

TEST(Billing, FailuresAreReportedNeverTakenForSuccess)
{
    kyxtest::ScratchDir root;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate month(2025, 3, 1);
    // A stale file of the same name from an earlier run does not count as this download.
    QDir().mkpath(billing::Folder(root.path()));
    // The stamp is the current time, so the purge by age does not remove this file. The case "200
    // but no file" would pass for a success if its mere presence were enough.
    Touch(billing::Folder(root.path()), billing::FileName(month), now);
    const struct {
        const char* what;
        int status;
        bool writes;
    } cases[] = {{"host refuses", 404, false}, {"host unreachable", 0, false}, {"200 but no file", 200, false}};
    for (const auto& c : cases) {
        const auto result = billing::Download(root.path(), QStringLiteral("C123"), month, now,
                                              [&](const QString&, const QString&, const QString&) { return c.status; });
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, QStringLiteral("Unable to Download the File from Host")) << c.what;
    }
    // 260 letters push the path over the limit of 255 characters whatever the scratch folder's own
    // length. The path is refused before the fetch, so called stays false.
    const QString deep = root.path() + QLatin1Char('/') + QString(260, QLatin1Char('d'));
    bool called = false;
    const auto tooLong = billing::Download(deep, QStringLiteral("C123"), month, now,
                                           [&](const QString&, const QString&, const QString&) {
                                               called = true;
                                               return 200;
                                           });
    EXPECT_FALSE(tooLong.ok);
    EXPECT_FALSE(called);
    EXPECT_TRUE(tooLong.message.contains(QStringLiteral("255")));
}

TEST(AgreementKeys, RowsBecomeTheKeysThePrintoutsRead)
{
    TAgreementAcceptance row;
    row.userId = QStringLiteral("CLERK1");
    // The comma and the quote are there to tell the two forms apart. ConfidAgreementKeys gives one
    // list entry per key and leaves the name as it is; AgreementDetailRows joins the fields with
    // commas, so it puts the whole field in quotes and doubles the inner one.
    row.userName = QStringLiteral("Pat O\"Neil, Jr");
    row.jurisdiction = QStringLiteral("PA");
    row.hardwareId = QStringLiteral("HW9");
    row.cmf = QStringLiteral("C123");
    row.compDin = QStringLiteral("D4567");
    row.acceptDate = QStringLiteral("03/05/2025");
    // COMPName stays in the list with an empty value, because nothing above fills it.
    EXPECT_EQ(ConfidAgreementKeys(row),
              (QStringList{QStringLiteral("CMF=C123"), QStringLiteral("COMPName="), QStringLiteral("COMPDin=D4567"),
                           QStringLiteral("UserName=Pat O\"Neil, Jr"), QStringLiteral("AcceptDte=03/05/2025")}));
    // One row becomes one string. The key names are compared as spelled, Juridiction included.
    EXPECT_EQ(AgreementDetailRows({row}),
              QStringList{QStringLiteral("Juridiction=PA,CMF=C123,UserID=CLERK1,\"UserName=Pat O\"\"Neil, Jr\","
                                         "HardwareID=HW9,AcceptDte=03/05/2025")});
}
