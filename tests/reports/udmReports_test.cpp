/*
 * Runs TdmReports against scratch tables, a recording spooler and scripted dialog answers.
 * ListReport is a small real report whose printed items are the control numbers it selected, so
 * the Dispatcher tests can follow keys, sort order and table from the call to the page. Recording
 * replaces it where just the chosen class and destination matter. Both report back through static
 * members, since the module creates the report objects itself, and the tests set or clear these
 * before a run. Further tests cover lookups, dealer data, pending transactions and the removal of
 * old exports.
 */
#include "platform/ini/IniFile.h"
#include "platform/ui/DesktopHandOver.h"
#include "reports/DatasetSource.h"
#include "reports/ReportsFixture.h"
#include "reports/uCustomChildReport.h"

#include <QDir>

using namespace rpttest;

namespace
{

// A report listing the control numbers of the registration rows its keys select.
class ListReport : public TCustomChildReport
{
public:
    // One detail band with one text bound to Control prints one item per row, so the items of a
    // page are the selected control numbers in order.
    explicit ListReport(TdmReports& reports) : TCustomChildReport(reports)
    {
        Layout()
            .AddBand(kyx::report::BandType::Detail, QStringLiteral("detail"), 5)
            .Add(kyx::report::ControlKind::DataText, QStringLiteral("control"), {0, 0, 40, 4})
            .field = QStringLiteral("Control");
    }
    QString ClassName() const override { return QStringLiteral("ListReport"); }
    // Static because the factory hands the report object to the module, and a test has no instance
    // to ask.
    static inline QString lastSql;

protected:
    // The template's first %s takes the table, which follows the module's report source, and the
    // second takes the keys. The layout gets a plain pointer to source, so the report has to own
    // it for as long as the layout is in use.
    void DoPreProcess() override
    {
        FDataSet = &Reports().Query();
        FSQL = sql;
        FReportSourceName = RegistrationReportSourceName;
        source = std::make_unique<TDatasetSource>(*FDataSet);
        Layout().source = source.get();
    }
    void DoProcess() override
    {
        // The SQL is noted before the base class runs it, so a test can check the expanded text
        // apart from the rows.
        lastSql = ExpandedSQL();
        TCustomChildReport::DoProcess();
    }

public:
    // A test may replace this template; SetUp puts it back, as a static would otherwise carry over
    // into the next test.
    static inline QStringList sql{QStringLiteral("select * from %s where Control in (%s)")};
    std::unique_ptr<TDatasetSource> source;
};

class Dispatcher : public ReportsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: it provides the module, tables and scratch folder used
        // below.
        ReportsTest::SetUp();
        ListReport::sql = {QStringLiteral("select * from %s where Control in (%s)")};
        for (const char* control : {"C1", "C2", "C3"})
            InsertRegt({{QStringLiteral("Control"), QString::fromLatin1(control)}});
        // OLD goes to the archive table alone, so finding it proves that the run read RegtPg and
        // not the current table.
        InsertRegt({{QStringLiteral("Control"), QStringLiteral("OLD")}}, QStringLiteral("RegtPg"));
        reports->RegisterReport(rtpListReport, [](TdmReports& r) { return std::make_unique<ListReport>(r); });
        // A run to rdsFile is saved in this folder as Default.rpt, which is where Run looks for
        // it.
        reports->SetBundlePath(scratch.file(QStringLiteral("Printer/20240615/")));
    }
    // Runs the list report to a prepared file and gives the printed control numbers.
    QStringList Run(const QStringList* keys, const QStringList* order = nullptr,
                    TReportReturnStatus expect = rsSuccessful)
    {
        // The status is checked here, so a caller that expects something other than success has to
        // pass it.
        EXPECT_EQ(reports->ExecuteReport(rtpListReport, keys, order, rdsFile), expect);
        // With no file to load, the list stays empty. A file left by an earlier run in the same
        // test would be read again, so a test that runs twice has to remove it in between.
        const auto pages =
            kyx::report::PreparedReport::Load(scratch.file(QStringLiteral("Printer/20240615/Default.rpt")));
        QStringList printed;
        if (pages)
            for (const auto& page : pages->pages)
                for (const auto& item : page.items)
                    printed << item.text;
        return printed;
    }
};

TEST_F(Dispatcher, KeysSelectTheRowsOfTheChosenSource)
{
    const QStringList keys{QStringLiteral("C3"), QStringLiteral("C1")};
    const QStringList order{QStringLiteral("Control DESC")};
    EXPECT_EQ(Run(&keys, &order), (QStringList{QStringLiteral("C3"), QStringLiteral("C1")}));
    EXPECT_TRUE(ListReport::lastSql.endsWith(QStringLiteral("\norder by Control DESC")));
    reports->SetReportSource(QStringLiteral("REGT.DB")); // not exactly "regt.db": the archive
    // Without this, a second run that wrote nothing would be judged by the pages of the first.
    QFile::remove(scratch.file(QStringLiteral("Printer/20240615/Default.rpt")));
    const QStringList old{QStringLiteral("OLD")};
    EXPECT_EQ(Run(&old), QStringList{QStringLiteral("OLD")});
}

TEST_F(Dispatcher, AKeyIsAValueNeverSqlAndNoKeysFindNoRow)
{
    // Placed in the SQL text, the first key would match all rows and the second would cut off the
    // rest of the statement. As values they equal no control number, so the run ends with rsEOF.
    const QStringList hostile{QStringLiteral("C1') or ('1'='1"), QStringLiteral("C2' --")};
    Run(&hostile, nullptr, rsEOF);
    // A null key list also selects nothing, not the whole table. The next check shows that an
    // empty result is not logged as an error.
    EXPECT_EQ(Run(nullptr, nullptr, rsEOF), QStringList());
    EXPECT_TRUE(context->errors.isEmpty());
}

TEST_F(Dispatcher, AnOrderByInTheTemplateWinsOverTheSortList)
{
    // The template is a list of lines, and its own Order By is recognised in mixed case. The sort
    // list would have given C2, C1; the template gives C1, C2.
    ListReport::sql = {QStringLiteral("select * from %s where Control in (%s)"), QStringLiteral("Order By Control")};
    const QStringList keys{QStringLiteral("C2"), QStringLiteral("C1")};
    const QStringList order{QStringLiteral("Control DESC")};
    EXPECT_EQ(Run(&keys, &order), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
}

TEST_F(Dispatcher, ASortEntryThatIsNoColumnFailsTheRunWithItsCauseLoggedAndShown)
{
    const QStringList keys{QStringLiteral("C1")};
    const QStringList order{QStringLiteral("Control; drop table Regt")};
    // The queued text is a part of the message. The same box has to open with the general sentence
    // checked below, so the clerk sees both the failure and its cause.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("is not a column to sort by"));
    Run(&keys, &order, rsFailed);
    ASSERT_EQ(context->errors.size(), 1);
    // The log entry starts with the report's ClassName, which tells the maintainer which class
    // failed.
    EXPECT_TRUE(context->errors[0].startsWith(QStringLiteral("ListReport: ")));
    EXPECT_TRUE(Boxes().value(0).startsWith(QStringLiteral("Exception occurred during report generation!")));
}

TEST_F(Dispatcher, UnattendedRunsLogInsteadOfShowingABox)
{
    reports->SetUnattended(true);
    // This is no column name, so the run fails as in the test above; no answer is queued because
    // no box may appear.
    const QStringList order{QStringLiteral("1=1")};
    const QStringList keys{QStringLiteral("C1")};
    Run(&keys, &order, rsFailed);
    EXPECT_EQ(context->errors.size(), 1);
    EXPECT_TRUE(Boxes().isEmpty());
    // the bundles' dated form reports the status too
    EXPECT_EQ(reports->ExecuteReport(rtpComplete, rdsFile, QString(), QString(), QString(), roDefault), rsFailed);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(Dispatcher, KindsWithoutAReportRunNothingAndUnbuiltOnesFail)
{
    // These kinds have no report by design, so they return rsNone with no box, and none is queued
    // here. A kind registered with an empty factory is different: it returns rsFailed and tells
    // the clerk.
    for (TReportType type : {rtpNone, rtpSummary, rtpVoidCertificate, rtpDone})
        EXPECT_EQ(reports->ExecuteReport(type, nullptr, nullptr, rdsPrinter), rsNone);
    reports->RegisterReport(rtpReconciliation, {}); // a kind whose class this build would lack
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("bank reconciliation report is not available"));
    EXPECT_EQ(reports->ExecuteReport(rtpReconciliation, nullptr, nullptr, rdsPrinter), rsFailed);
    EXPECT_TRUE(spooler->jobs.isEmpty());
}

// A paper this build has no report for is named to the clerk in one plain line (never by its class) and logged
// once; the caller can tell it from a paper that failed.
TEST_F(Dispatcher, AnUnbuiltPaperIsNamedPlainlyOnceAndLoggedOnce)
{
    // The end of the line follows the destination: "printed" for the printer, "shown" for the
    // window and "saved" for a PDF.
    const struct {
        TReportType type;
        TReportDestination dest;
        const char* line;
    } cases[] = {
        {rtpReconciliation, rdsPrinter,
         "The bank reconciliation report is not available in this version; it was not printed."},
        {rtpTransDetail, rdsPrinter,
         "The transaction detail report is not available in this version; it was not printed."},
        {rtpTransCount, rdsWindow, "The transaction count report is not available in this version; it was not shown."},
        {rtpConfidentailAgreement, rdsPDF,
         "The confidentiality agreement is not available in this version; it was not saved."},
    };
    const QStringList keys{QStringLiteral("C1")};
    for (const auto& c : cases)
        reports->RegisterReport(c.type, {}); // kinds whose classes this build would lack
    for (const auto& c : cases) {
        // Boxes and errors are cleared for each case, so the counts of one below belong to this
        // run and not to the sum of the earlier ones.
        TDialogService::Instance().Reset();
        context->errors.clear();
        TDialogService::Instance().QueueAnswer(mrOk);
        EXPECT_EQ(reports->ExecuteReport(c.type, &keys, nullptr, c.dest), rsFailed) << c.line;
        ASSERT_EQ(TDialogService::Instance().Shown().size(), 1) << c.line;
        const TDialogRecord& box = TDialogService::Instance().Shown().first();
        EXPECT_EQ(box.text, QString::fromLatin1(c.line));
        EXPECT_EQ(box.type, mtInformation) << c.line;
        ASSERT_EQ(context->errors.size(), 1) << c.line;
        // The log puts something in front of the line, so just its end is compared.
        EXPECT_TRUE(context->errors[0].endsWith(QString::fromLatin1(c.line))) << context->errors[0].toStdString();
        // An empty factory does not count as a report, although the kind has been registered.
        EXPECT_FALSE(reports->hasReport(c.type)) << c.line;
    }
    EXPECT_TRUE(reports->hasReport(rtpCertificate));
    EXPECT_TRUE(reports->hasReport(rtpListReport));
    EXPECT_FALSE(reports->hasReport(rtpSummary));
    // unattended, the line goes to the log only
    TDialogService::Instance().Reset();
    context->errors.clear();
    reports->SetUnattended(true);
    EXPECT_EQ(reports->ExecuteReport(rtpReconciliation, &keys, nullptr, rdsPrinter), rsFailed);
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_EQ(context->errors.size(), 1);
}

// Each export is a new file of the export folder, handed to the desktop; the clerk reads its full name and that
// it is kept for a day only, whether a program showed it or not.
TEST_F(Dispatcher, ExportsGoToNewFilesOfTheExportFolderAndOpen)
{
    const QStringList keys{QStringLiteral("C1")};
    const QString kept = QStringLiteral(" The file is kept for a day only: copy it elsewhere to keep it.");
    // One answer for each of the four exports, since each shows its own box with the full path.
    for (int i = 0; i < 4; ++i)
        TDialogService::Instance().QueueAnswer(mrOk, kept);
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsPDF), rsSuccessful);
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsPDF), rsSuccessful);
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsXLS), rsSuccessful);
    // From here on the faked desktop reports that no program showed the file. The run still
    // succeeds, because the file was saved; just the wording of the box changes.
    desktopShowsFiles = false;
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsXLS), rsSuccessful);
    ASSERT_EQ(opened.size(), 4);
    // Two exports of the same kind get different names, so the second does not overwrite a file
    // that may still be open in a viewer.
    EXPECT_NE(opened[0], opened[1]);
    for (const QString& file : opened) {
        // The prefix matters beyond the name: the module recognises its old exports by ~debit when
        // it starts, as the last test shows.
        EXPECT_TRUE(file.startsWith(context->exports + QStringLiteral("~debit"))) << file.toStdString();
        // The size shows that something was written and that the file is more than an empty
        // placeholder.
        EXPECT_GT(QFileInfo(file).size(), 100);
    }
    EXPECT_TRUE(opened[2].endsWith(QStringLiteral(".xlsx")));
    const QStringList told = Boxes();
    ASSERT_EQ(told.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(told[i], QStringLiteral("The report was saved as %1.").arg(QDir::toNativeSeparators(opened[i])) + kept);
    EXPECT_EQ(told[3], FileNotShownText(opened[3]) + kept);
}

TEST_F(Dispatcher, TheWindowNeedsAPreviewAndGetsThePagesAndItsHost)
{
    const QStringList keys{QStringLiteral("C1")};
    // With no preview host set, a run to the window fails with a message instead of falling back
    // to another destination.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("No preview window"));
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsWindow), rsFailed);
    kyx::report::PreviewRequest shown;
    // The host is a pair of functions: the first receives the request and returns a handle, here
    // 7, and the second accepts such a handle. The request is copied out so it can be examined
    // after the run.
    reports->SetPreviewHost({[&](const kyx::report::PreviewRequest& r) {
                                 shown = r;
                                 return quintptr(7);
                             },
                             [](quintptr) {}});
    // This is no real widget, just an address to recognise. It may be passed on and compared but
    // not dereferenced.
    auto* host = reinterpret_cast<QWidget*>(quintptr(0x1000));
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsWindow, 1, 1, 1, host), rsSuccessful);
    ASSERT_TRUE(shown.pages);
    EXPECT_EQ(shown.pages->PageCount(), 1);
    EXPECT_EQ(shown.host, host);
    ASSERT_TRUE(shown.printAgain); // printing from the preview goes to the report's printer
    EXPECT_TRUE(shown.printAgain());
    // One job in total: the preview itself printed nothing, and printAgain sent the pages once.
    EXPECT_EQ(spooler->jobs.size(), 1);
}

TEST_F(Dispatcher, PrintsGoToTheKindsPrinterAndTrayWithTheCallersCopies)
{
    reports->Printers().KYXPrinter(1).SetPrinterName(QStringLiteral("Forms"));
    // Paper index 3 comes out as Tray2 here and index 2 as Tray1 in the next test, so the index
    // runs one ahead of the tray number.
    reports->Printers().KYXPrinter(1).SetPaperIndex(3);
    const QStringList keys{QStringLiteral("C1"), QStringLiteral("C2")};
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsPrinter, 2, 1, 1, nullptr), rsSuccessful);
    ASSERT_EQ(spooler->jobs.size(), 1);
    EXPECT_EQ(spooler->jobs[0].job.printer, QStringLiteral("Forms"));
    EXPECT_EQ(spooler->jobs[0].job.inputSlot, QStringLiteral("Tray2"));
    // Two copies are one job with a copy count, not two jobs.
    EXPECT_EQ(spooler->jobs[0].job.copies, 2);
}

// The module prints by the printer INI it is handed, whichever the data root holds.
TEST_F(Dispatcher, PrintsFollowThePrinterIniTheModuleIsHanded)
{
    const QString handed = scratch.file(QStringLiteral("station/ZZPrinter.INI"));
    // The folder has to exist before the INI values are written into it.
    ASSERT_TRUE(QDir().mkpath(scratch.file(QStringLiteral("station"))));
    kyx::IniFile(handed).writeString(u"PrinterSetting1", u"PrinterName", QStringLiteral("Forms"));
    kyx::IniFile(handed).writeInteger(u"PrinterSetting1", u"PaperIndex", 2);
    // The fixture's own module gets a different printer, so a job for "Office" would show that the
    // handed file was ignored.
    reports->Printers().KYXPrinter(1).SetPrinterName(QStringLiteral("Office"));
    // The copy is owned by the new module through the unique_ptr below and must not be deleted
    // here. It still prints to the same spooler, which is why the job can be counted there.
    auto* own = new FakeContext(*context);
    TdmReports handedReports(&session, std::unique_ptr<IReportContext>(own), nullptr, handed);
    // Registrations belong to one module, so the new one needs its own.
    handedReports.RegisterReport(rtpListReport, [](TdmReports& r) { return std::make_unique<ListReport>(r); });
    EXPECT_EQ(handedReports.Printers().IniFileName(), handed);
    const QStringList keys{QStringLiteral("C1")};
    EXPECT_EQ(handedReports.ExecuteReport(rtpListReport, &keys, nullptr, rdsPrinter, 1, 1, 1, nullptr), rsSuccessful);
    ASSERT_EQ(spooler->jobs.size(), 1);
    EXPECT_EQ(spooler->jobs[0].job.printer, QStringLiteral("Forms"));
    EXPECT_EQ(spooler->jobs[0].job.inputSlot, QStringLiteral("Tray1"));
}

TEST_F(Dispatcher, SavedPagesPlayBackToTheReportPrinter)
{
    const QStringList keys{QStringLiteral("C1")};
    // Writes the Default.rpt that is played back below.
    Run(&keys);
    auto* host = reinterpret_cast<QWidget*>(quintptr(0x1000));
    const QString file = scratch.file(QStringLiteral("Printer/20240615/Default.rpt"));
    reports->ExecuteNDR(file, rdsPrinter, nullptr); // no host control: nothing
    EXPECT_TRUE(spooler->jobs.isEmpty());
    reports->ExecuteNDR(file, rdsPrinter, host);
    EXPECT_EQ(spooler->jobs.size(), 1);
    // A missing file is reported by an exception and not by a status, so callers have to be ready
    // to catch it.
    EXPECT_THROW(reports->ExecuteNDR(scratch.file(QStringLiteral("missing.rpt")), rdsPrinter, host), std::exception);
}

TEST_F(Dispatcher, LookupsBindTheirValuesAndFallBackToTheCode)
{
    Lookup("VEHCONDITION", "N", "NEW");
    Lookup("COUNTY", "25", "ERIE");
    EXPECT_EQ(reports->GetLookupDescription(ltVehCond, QStringLiteral("N")), QStringLiteral("NEW"));
    // The quotes arrive as part of the value and match no row, so the text comes back unchanged,
    // as any unknown vehicle condition would.
    EXPECT_EQ(reports->GetLookupDescription(ltVehCond, QStringLiteral("X\" or \"1\"=\"1")),
              QStringLiteral("X\" or \"1\"=\"1"));
    // County lookups work the other way round: the description ERIE gives the code 25. For ltSex,
    // a value without a row gives an empty text and not the value.
    EXPECT_EQ(reports->GetLookupDescription(ltCountyCode, QStringLiteral("ERIE")), QStringLiteral("25"));
    EXPECT_EQ(reports->GetLookupDescription(ltSex, QStringLiteral("M")), QString());
}

TEST_F(Dispatcher, BrandsTakeTheFirstFourBySortOrder)
{
    // The last number is the sort order, which differs from the order of insertion, so the
    // expected texts prove the sorting. With 5, this brand is the one that drops out when four
    // others come before it.
    Lookup("TITLEBRANDS", "R", "RECONSTRUCTED, REBUILT", 5);
    Lookup("TITLEBRANDS", "W", "\"FLOOD\"", 1);
    Lookup("TITLEBRANDS", "T", "THEFT", 3);
    Lookup("TITLEBRANDS", "M", "MISC", 2);
    Lookup("TITLEBRANDS", "N", "NONREPAIRABLE", 4);
    EXPECT_EQ(reports->GetLookupBrands(QStringLiteral("R  YA")), QStringLiteral("FLOOD;MISC;THEFT;NONREPAIRABLE"));
    // Three brands fit here, so the one with sort order 5 appears too. The comma in its
    // description comes out as a semicolon, and the quotes stored around FLOOD are gone.
    EXPECT_EQ(reports->GetLookupBrands(QStringLiteral("R  K")),
              QStringLiteral("FLOOD;NONREPAIRABLE;RECONSTRUCTED; REBUILT"));
    EXPECT_EQ(reports->GetLookupBrands(QStringLiteral("R")), QString());
}

} // namespace

namespace
{

// A report that notes which class ran to which destination, and answers a set status.
class Recording : public TCustomChildReport
{
public:
    Recording(TdmReports& reports, QString name, bool fail = false)
        : TCustomChildReport(reports), m_name(std::move(name)), m_fail(fail)
    {
    }
    QString ClassName() const override { return m_name; }
    static inline QStringList ran;

protected:
    void DoProcess() override
    {
        // The note is made before the throw, so a report that fails is listed as well. The base
        // class is not called, and therefore no dataset or SQL is needed.
        ran << m_name + QLatin1Char(':') + QString::number(int(FDestination));
        if (m_fail)
            throw std::runtime_error("no rows of that kind");
    }

private:
    QString m_name;
    bool m_fail;
};

// The factory keeps the pointer and not a copy of the text, so name has to outlive it; the string
// literals passed here do.
TdmReports::ReportFactory Rec(const char* name, bool fail = false)
{
    return [name, fail](TdmReports& r) { return std::make_unique<Recording>(r, QString::fromLatin1(name), fail); };
}

struct DebitCase {
    const char* name;
    // No value means the clerk cancelled. Otherwise 0 keeps the caller's destination, 1 means PDF
    // and 2 means Excel, as the expected destination numbers show.
    std::optional<int> choice;
    bool singleLine;
    TReportReturnStatus status;
    QStringList ran;
};

// ReportsTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class DebitSummary : public ReportsTest, public ::testing::WithParamInterface<DebitCase>
{
};

TEST_P(DebitSummary, TheInteractiveRunAsksForTheFormat)
{
    const DebitCase& c = GetParam();
    // The list is static and survives from one case to the next.
    Recording::ran.clear();
    reports->RegisterReport(rtpDebitSummary, Rec("TrptDebit"));
    reports->RegisterDebitOneLine(Rec("TrptDebitOneLine"));
    // Counts the questions over both runs: the interactive one asks once, and the count must still
    // be 1 after the run without a host.
    int asked = 0;
    reports->SetFormatChooser([&] {
        ++asked;
        return c.choice;
    });
    context->singleLine = c.singleLine;
    auto* host = reinterpret_cast<QWidget*>(quintptr(0x1000));
    EXPECT_EQ(reports->ExecuteReport(rtpDebitSummary, nullptr, nullptr, rdsWindow, 1, 1, 1, host), c.status);
    EXPECT_EQ(Recording::ran, c.ran);
    EXPECT_EQ(asked, 1);
    // the bundles' run has no host: no question, the normal report to the given destination
    Recording::ran.clear();
    EXPECT_EQ(reports->ExecuteReport(rtpDebitSummary, nullptr, nullptr, rdsXLS), rsSuccessful);
    EXPECT_EQ(Recording::ran, QStringList{QStringLiteral("TrptDebit:6")});
    EXPECT_EQ(asked, 1);
}

// The number after the colon is the destination: 1 for the window, 5 for PDF, 6 for Excel. The
// one-line class runs just when Excel is chosen and singleLine is set; with PDF the flag has no
// effect.
INSTANTIATE_TEST_SUITE_P(Choices, DebitSummary,
                         ::testing::Values(DebitCase{"cancel", std::nullopt, true, rsNone, {}},
                                           DebitCase{"default", 0, true, rsSuccessful, {"TrptDebit:1"}},
                                           DebitCase{"pdf_never_one_line", 1, true, rsSuccessful, {"TrptDebit:5"}},
                                           DebitCase{"excel_one_line", 2, true, rsSuccessful, {"TrptDebitOneLine:6"}},
                                           DebitCase{"excel_normal", 2, false, rsSuccessful, {"TrptDebit:6"}}),
                         [](const auto& suiteCase) { return std::string(suiteCase.param.name); });

TEST_F(ReportsTest, InquiriesRunOneReportForArchivedOnesInTheWindowElseTwo)
{
    // The printable report is made to fail, to show that the second one still runs and that its
    // status is returned.
    reports->RegisterInquiryReports(Rec("TrptInquiry"), Rec("TrptInquiryPrintable", true),
                                    Rec("TrptInquiryNonPrintable"));
    const QStringList keys{QStringLiteral("R1")};
    Recording::ran.clear();
    // From the archive, the window needs one report; with the current source, the same call runs
    // the printable and then the non-printable one.
    reports->SetReportSource(rscArchive);
    EXPECT_EQ(reports->ExecuteReport(rtpInquiry, &keys, nullptr, rdsWindow), rsSuccessful);
    EXPECT_EQ(Recording::ran, QStringList{QStringLiteral("TrptInquiry:1")});
    Recording::ran.clear();
    reports->SetReportSource(rscCurrent);
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("no rows of that kind"));
    // the first fails, the second's status is the answer
    EXPECT_EQ(reports->ExecuteReport(rtpInquiry, &keys, nullptr, rdsWindow), rsSuccessful);
    EXPECT_EQ(Recording::ran,
              (QStringList{QStringLiteral("TrptInquiryPrintable:1"), QStringLiteral("TrptInquiryNonPrintable:1")}));
}

} // namespace

namespace
{

// The certificate printer (kind 2) holds the state's forms: another printer is used only when the clerk says so.
TEST_F(Dispatcher, CertificateFormsGoToAnotherPrinterOnlyWhenTheClerkAgrees)
{
    // ListReport stands in here because the test needs real pages that reach the spooler, which
    // Recording does not produce.
    reports->RegisterReport(rtpCertificate, [](TdmReports& r) { return std::make_unique<ListReport>(r); });
    reports->Printers().KYXPrinter(2).SetPrinterName(QStringLiteral("\\\\OLDSERVER\\Forms"));
    const QStringList keys{QStringLiteral("C1")};
    // The first box is the question and the second the failure that follows the No. With Yes
    // further down, the same print goes to "Office" instead.
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("is not installed"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Exception occurred during report generation!"));
    EXPECT_EQ(reports->ExecuteReport(rtpCertificate, &keys, nullptr, rdsPrinter), rsFailed);
    EXPECT_TRUE(spooler->jobs.isEmpty());
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("is not installed"));
    EXPECT_EQ(reports->ExecuteReport(rtpCertificate, &keys, nullptr, rdsPrinter), rsSuccessful);
    ASSERT_EQ(spooler->jobs.size(), 1);
    EXPECT_EQ(spooler->jobs[0].job.printer, QStringLiteral("Office"));
    // With nobody to ask, the print fails and does not go to another printer; the job count stays
    // at 1.
    reports->SetUnattended(true);
    EXPECT_EQ(reports->ExecuteReport(rtpCertificate, &keys, nullptr, rdsPrinter), rsFailed);
    EXPECT_EQ(spooler->jobs.size(), 1);
    // a report saved to a file needs no printer at all
    EXPECT_EQ(reports->ExecuteReport(rtpCertificate, &keys, nullptr, rdsFile), rsSuccessful);
    // Two entries: the print the clerk refused and the unattended one. The agreed print and the
    // saved file add none.
    EXPECT_EQ(context->errors.size(), 2);
}

TEST_F(Dispatcher, AnEmptyPrinterNameIsSaidOncePerPrintAndLoggedWhenUnattended)
{
    // Kind 1 is less strict than the certificate forms: an empty name leads to the default printer
    // after a notice, and both prints succeed. The unattended one puts that notice in the log,
    // hence one error and two jobs.
    reports->Printers().KYXPrinter(1).SetPrinterName(QString());
    const QStringList keys{QStringLiteral("C1")};
    TDialogService::Instance().QueueAnswer(mrOk,
                                           QStringLiteral("Printer was not defined.  Selecting default printer."));
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsPrinter), rsSuccessful);
    reports->SetUnattended(true);
    EXPECT_EQ(reports->ExecuteReport(rtpListReport, &keys, nullptr, rdsPrinter), rsSuccessful);
    EXPECT_EQ(context->errors.size(), 1);
    EXPECT_EQ(spooler->jobs.size(), 2);
}

} // namespace

namespace
{

TEST_F(ReportsTest, TheDealerBlockIsTheCompanyOfTheCode)
{
    using kyx::db::ftString;
    kyx::db::FieldDefList fields;
    // The columns Address1, State, ZIP and Phone exist but stay unset in the row below.
    for (const char* name : {"XOQCode", "Name1", "Address1", "City", "State", "ZIP", "Phone", "CompL2", "DMVCode"})
        fields << kyx::db::FieldDef{QString::fromLatin1(name), ftString, 40, false};
    kyx::db::CreateTable(session, kyx::db::Session::dbData, QStringLiteral("Company"), fields, {});
    Insert(kyx::db::Session::dbData, QStringLiteral("Company"),
           {{QStringLiteral("XOQCode"), QStringLiteral("C123")},
            {QStringLiteral("Name1"), QStringLiteral("Keystone Motors")},
            {QStringLiteral("City"), QStringLiteral("Erie")},
            {QStringLiteral("CompL2"), QStringLiteral("clerk1")},
            {QStringLiteral("DMVCode"), QStringLiteral("D42")}});
    const TDealerInfo info = reports->dealerInfo();
    EXPECT_EQ(info.Name, QStringLiteral("Keystone Motors"));
    EXPECT_EQ(info.City, QStringLiteral("Erie"));
    // The struct's names differ from the columns: CMF is filled from XOQCode and UserName from
    // CompL2.
    EXPECT_EQ(info.CMF, QStringLiteral("C123"));
    EXPECT_EQ(info.UserName, QStringLiteral("clerk1"));
    EXPECT_EQ(info.DMVCode, QStringLiteral("D42"));
    EXPECT_TRUE(info.DealerNo.isEmpty());
    // The code is compared as a value, so this text finds no company and the result is an empty
    // block, not the first row.
    EXPECT_TRUE(reports->GetDealerInfo(QStringLiteral("C123' or '1'='1")).Name.isEmpty());
}

TEST_F(ReportsTest, PendingTransactionsAreTheUnfinishedStatusesInTheDateRange)
{
    const char* rows[][3] = {{"P1", "P", "2024-06-01"},
                             {"R1", "R", "2024-06-10"},
                             {"W1", "W", "2024-07-01"},
                             {"T1", "T", "2024-06-05"},
                             {"I1", "I", "2024-06-05"}};
    for (const auto& r : rows)
        InsertRegt({{QStringLiteral("Control"), QString::fromLatin1(r[0])},
                    {QStringLiteral("TransactionStatus"), QString::fromLatin1(r[1])},
                    {QStringLiteral("PlateIssueDate"), QString::fromLatin1(r[2])}});
    // Reads the module's shared query, which the call before it has opened. It goes back to the
    // first row itself, so it does not depend on where the query stands.
    auto controls = [this] {
        QStringList found;
        for (reports->Query().First(); !reports->Query().Eof(); reports->Query().Next())
            found << reports->Query().FieldByName(QStringLiteral("Control"))->AsString();
        return found;
    };
    // Empty dates mean no limit, so W1 of July is included.
    EXPECT_TRUE(reports->SetSQLForPendingTransactions(QString(), QString(), false));
    EXPECT_EQ(controls(), (QStringList{QStringLiteral("P1"), QStringLiteral("R1"), QStringLiteral("W1")}));
    EXPECT_TRUE(
        reports->SetSQLForPendingTransactions(QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), true));
    EXPECT_EQ(controls(), (QStringList{QStringLiteral("P1"), QStringLiteral("R1")}));
    // The return value tells whether rows were found: no transaction falls in 2025, so the answer
    // is false.
    EXPECT_FALSE(
        reports->SetSQLForPendingTransactions(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), false));
}

} // namespace

// A new reports module removes the debit exports older than a day, whatever the case of their names, and leaves
// newer ones and every other file.
TEST_F(Dispatcher, OldDebitExportsAreRemovedWhenTheModuleStarts)
{
    // The name has to begin with ~debit in either case. "~DEBIT_old.csv" is removed at 30 hours,
    // "~debit_today.pdf" stays at 2, and "x~debit.pdf" stays at 48 because the prefix is not at
    // its start.
    const struct {
        const char* name;
        int ageHours;
        bool kept;
    } cases[] = {
        {"~debit_20240101.pdf", 48, false}, {"~DEBIT_old.csv", 30, false}, {"~debit_today.pdf", 2, true},
        {"report_old.pdf", 48, true},       {"x~debit.pdf", 48, true},
    };
    QDir().mkpath(context->exports);
    for (const auto& c : cases) {
        const QString path = context->exports + QString::fromLatin1(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // before the time is set: a later flush would set it again
        // The age is turned into negative seconds: 48 hours set the file 172800 seconds back.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * c.ageHours),
                                     QFileDevice::FileModificationTime));
    }
    // The removal happens while a module is being created, so the files have to be in place first.
    // The old module is destroyed before the new one is made on the same session.
    reports.reset();
    reports = MakeScratchReports(session, scratch, context, spooler);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(context->exports + QString::fromLatin1(c.name)), c.kept) << c.name;
}
